// Network selection: the known and importable networks, the import of a new one, the section
// length, and the sectioning of the chosen network.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "network/NetworkSelection.h"
#include "network/SelectionList.h"
#include "programs/ProgramTable.h"
#include "shell/FatalError.h"
#include "shell/Palette.h"
#include "shell/ProgramStart.h"
#include "shell/StandardFrame.h"
#include "shell/WorkDirs.h"

namespace qelt {

namespace {

// Three columns of seven names, as showPageEntry lays them out on rows 14 to 20. A change here
// needs a change there and in the rows that showPages blanks between pages.
constexpr int entriesPerPage = 21;

// A path that starts with the separator comes back unchanged, so it must already end in one:
// callers append file names directly. Any other path is resolved against the current directory and
// gets a closing separator, and an empty one stands for the current directory. This has to run
// before anything changes that directory.
std::string absoluteDirectory(const std::string& directory) {
  if (!directory.empty() && directory.front() == directorySeparator) return directory;
  std::string absolute = std::filesystem::absolute(directory.empty() ? "." : directory).string();
  if (absolute.back() != directorySeparator) absolute += directorySeparator;
  return absolute;
}

// The colour stays set after the call, so later output keeps it until another colour is chosen.
void printAt(Console& console, int row, int column, std::uint8_t colour, std::string_view text) {
  console.setColour(colour);
  console.printAt(row, column, text, Separator::tight);
}

// Row 12: the name in yellow at column 38, "(" right after it, the explanation one column on.
void showNetworkLine(Console& console, const std::string& name, const std::string& explanation) {
  // The columns follow from the lengths. A name of 3 characters and an explanation of 5 put "(" at
  // column 41, the explanation at 42 and ")" at 47. Trailing spaces in the name count too and push
  // the bracket to the right.
  printAt(console, 12, 38, colour::yellow, name);
  printAt(console, 12, 38 + static_cast<int>(name.size()), colour::white, "(");
  printAt(console, 12, 39 + static_cast<int>(name.size()), colour::yellow, explanation);
  printAt(console, 12, 39 + static_cast<int>(name.size() + explanation.size()), colour::white, ")");
}

void drawSelectionScreen(Console& console, const SelectionList& list) {
  drawStandardFrame(console);
  console.setColour(colour::white);
  printTitleLines(console, "     PERFORMANCE OF QELT RADIO NETWORK             10.05.94 ",
                  "     FOR COLLECTING REAL-TIME TRAFFIC DATA                  ");
  printPanelLine(console, 8, colour::yellow,
                 "     S E L E C T I O N   N E T W O R K   &                  ");
  printBlankPanelLines(console, 9, 9, colour::yellow);
  printPanelLine(console, 10, colour::yellow,
                 "     A D J U S T M E N T   S E C T I O N - L E N G T H      ");
  printBlankPanelLines(console, 11, 11, colour::yellow);
  // Blanks the rows of the list and row 12 itself, so it has to precede the network line printed
  // below.
  printBlankPanelLines(console, 12, 21);

  // The current entry is asked for only when there is a known network; candidates alone do not
  // give one.
  if (list.knownCount() > 0) {
    printAt(console, 12, panelColumn, colour::white, "     The present network is ");
    const NetworkEntry& current = list.currentEntry();
    showNetworkLine(console, current.name, current.explanation);
  } else {
    printAt(console, 12, panelColumn, colour::yellow, "     No network selected");
  }
  console.setColour(colour::white);
}

// Here k is the place on the page, from 1 to 21, and number the place in the whole list, which the
// user types. Places 1 to 7, 8 to 14 and 15 to 21 each fill rows 14 to 20 of their own column: k =
// 9 lands on row 15 at column 31, with its name at column 36, right behind the five characters of
// "[##] ".
void showPageEntry(Console& console, int k, int number, const std::string& name) {
  if (k <= 7) {
    console.moveCursor(13 + k, 10);
    console.printFormatted("     [##] ", {static_cast<double>(number)}, Separator::tight);
    console.moveCursor(13 + k, 20);
  } else if (k <= 14) {
    console.moveCursor(k + 6, 31);
    console.printFormatted("[##] ", {static_cast<double>(number)}, Separator::tight);
    console.moveCursor(k + 6, 36);
  } else {
    console.moveCursor(k - 1, 47);
    console.printFormatted("[##] ", {static_cast<double>(number)}, Separator::tight);
    console.moveCursor(k - 1, 52);
  }
  console.printText(name, Separator::tight);
}

// Shows the pages of the list; returns when the user asks for no further page or the last page
// is shown. Returns false when there is nothing to list.
bool showPages(Console& console, const SelectionList& list) {
  const int total = list.totalCount();
  // Rounds up: 45 entries give 65 / 21 = 3 pages, the last starting at entry 43, and an empty list
  // gives 20 / 21 = 0 pages, which makes the result false.
  const int pages = (total + entriesPerPage - 1) / entriesPerPage;
  for (int page = 1; page <= pages; ++page) {
    const int first = (page - 1) * entriesPerPage + 1;
    console.setColour(colour::white);
    for (int number = first; number <= total && number < first + entriesPerPage; ++number)
      showPageEntry(console, number - first + 1, number, list.entry(number).name);
    if (page == pages) break;
    printPanelLine(console, 23, colour::yellow,
                   "     <p> to see next page                                   ");
    console.setColour(colour::white);
    console.moveCursor(23, 36);
    const std::string answer = console.askText("");
    // Leaving early still returns true, and the caller accepts numbers up to the full count, so an
    // entry on a page not yet shown can be chosen.
    if (answer != "p" && answer != "P") break;
    // The next page may hold fewer names, so the old ones are wiped first.
    printBlankPanelLines(console, 14, 20);
  }
  return pages > 0;
}

// Row 24 holds the reason of a refusal until a value is taken.
constexpr int refusalRow = 24;

void showRefusal(Console& console, std::string_view reason) {
  printPanelLine(console, refusalRow, colour::yellow, reason);
}

// The last column is inclusive, hence the - 1; the cells get the look of the frame back instead of
// staying a blank panel line.
void clearRefusal(Console& console) {
  restoreFrameCells(console, refusalRow, panelColumn, panelColumn + panelWidth - 1);
}

// The explanation as typed; one with a comma is refused and asked again.
std::string askExplanation(Console& console) {
  bool refused = false;
  for (;;) {
    printPanelLine(console, 23, colour::yellow,
                   "     Give explanation + <enter>                             ");
    console.setColour(colour::white);
    console.moveCursor(23, 48);
    const std::string explanation = console.askText("");
    if (!explanationRefusal(explanation)) {
      if (refused) clearRefusal(console);
      return explanation;
    }
    showRefusal(console, "     An explanation cannot hold a comma                     ");
    refused = true;
  }
}

// The import of candidate S, and the current directory changed to home.
void importCandidate(Console& console, const WorkDirs& dirs, const SelectionList& list,
                     int number) {
  // The explanation is passed as a callback, so the import itself decides when the user is asked
  // for it.
  importCandidateNetwork(dirs.home, dirs.import, list.known, list.entry(number).name,
                         [&] { return askExplanation(console); });
  // The programs started after an import look for "instel" in the home directory.
  std::string home = dirs.home;
  // Drops the closing separator but leaves a path of one character alone, so the root directory
  // does not become an empty path. An empty home skips the change of directory.
  if (home.size() > 1 && home.back() == directorySeparator) home.pop_back();
  if (!home.empty() && ::chdir(home.c_str()) != 0)
    throw FatalError(home, "cannot change to the home directory");
}

// Returns the section length in km of the current entry after the prompt.
float askSectionLength(Console& console, float currentKm) {
  // Lengths are typed and shown in metres but passed and returned in km: a present length of 0.5
  // is shown as 500. A refused entry is asked again, and the present length stays on row 14
  // meanwhile.
  printBlankPanelLines(console, 14, 20);
  printAt(console, 14, panelColumn, colour::white,
          "     Present section-length is       m.                     ");
  console.setColour(colour::yellow);
  console.moveCursor(14, 41);
  console.printFormatted("#####", {currentKm * 1000.0}, Separator::tight);
  bool refused = false;
  for (;;) {
    printPanelLine(console, 23, colour::yellow,
                   "     Input new section-length                               ");
    console.setColour(colour::white);
    console.moveCursor(23, 40);
    const std::int32_t metres = console.askLong("");
    if (!sectionLengthRefusal(metres)) {
      if (refused) clearRefusal(console);
      const float km = sectionLengthKmFromEntry(metres, currentKm);
      // With the entry that keeps the length, the number on row 14 is already right and is not
      // printed again.
      if (metres == keepSectionLengthEntry) return km;
      console.setColour(colour::yellow);
      console.moveCursor(14, 41);
      console.printFormatted("#####", {km * 1000.0}, Separator::tight);
      return km;
    }
    showRefusal(console, "     A section length cannot be negative                    ");
    refused = true;
  }
}

// The adjustment screen over the sectioning of the current network.
class AdjustmentScreen : public SectionAdjustmentObserver {
 public:
  explicit AdjustmentScreen(Console& console) : console_(console) {}

  // Prints the labels before the numbers, since a whole panel line would overwrite a number at
  // column 47. Rows 5 and 6 are filled once here; the number on row 7 is left to linkStarted.
  void adjustmentStarted(float sectionLengthKm, int linkCount) override {
    console_.clearScreen();
    console_.setMode(DisplayMode::menu);
    console_.setColour(colour::yellow, colour::blue);
    console_.setViewport({20, 15, 620, 325}, colour::lightGrey);
    printPanelLine(console_, 3, colour::yellow,
                   "     ADJUSTMENT SECTION-LENGTH                              ");
    printPanelLine(console_, 5, colour::yellow,
                   "     Theoretical section-length   :         m               ");
    printPanelLine(console_, 6, colour::yellow,
                   "     Total links to adjust        :                         ");
    printPanelLine(console_, 7, colour::yellow,
                   "     Adjusting link               :                         ");
    console_.setColour(colour::white);
    console_.moveCursor(5, 47);
    console_.printFormatted("######", {sectionLengthKm * 1000.0}, Separator::tight);
    console_.moveCursor(6, 47);
    console_.printFormatted("  ####", {static_cast<double>(linkCount)}, Separator::tight);
  }

  // Overwrites the previous link number in place, so it relies on the label that adjustmentStarted
  // put on row 7 and on the white it left set.
  void linkStarted(int link) override {
    console_.moveCursor(7, 47);
    console_.printFormatted("  ####", {static_cast<double>(link)}, Separator::tight);
  }

  void linksAdjusted() override {
    printPanelLine(console_, 7, colour::white,
                   "     All links adjusted                                     ");
    printPanelLine(console_, 10, colour::yellow,
                   "    Creating new file with section-data                     ");
  }

 private:
  Console& console_;
};

}  // namespace

// Runs in a fixed order: make the paths absolute, lock the home, let the user choose, import or
// select the choice, then read the list again and section the network that is current by then.
void netsel(ProgramContext& context) {
  Console& console = context.console;
  console.clearScreen();
  WorkDirs dirs;
  readSettings(dirs);
  // An import changes the current directory to home, so the paths of this run are absolute.
  dirs.home = absoluteDirectory(dirs.home);
  dirs.import = absoluteDirectory(dirs.import);
  context.holdHome(dirs.home, HomeAccess::write);
  const std::string variantPath = dirs.home + "variant";
  // "filebib" has no directory and is looked up in the current one, so the list must be built
  // before an import moves to home.
  SelectionList list = buildNetworkList(variantPath, "filebib");

  // Numbers count from 1, known networks first and candidates after them; 0 means that nothing was
  // chosen.
  int chosen = 0;
  std::string refusal;  // why the last choice was refused, shown on the selection screen
  for (;;) {
    drawSelectionScreen(console, list);
    if (!refusal.empty()) showRefusal(console, refusal);
    if (!showPages(console, list)) {
      chosen = 0;  // nothing to choose from: the empty current entry
      break;
    }
    printPanelLine(console, 23, colour::yellow,
                   "     Input number of desired network:                       ");
    console.setColour(colour::white);
    console.moveCursor(23, 48);
    const double selection = console.askNumber("");
    if (list.knownCount() > 0) {
      const NetworkEntry& current = list.currentEntry();
      console.setColour(colour::lightBlue);
      // Wipes the explanation and its closing bracket but keeps the name and "(". With a name of 3
      // and an explanation of 5 characters, six spaces cover columns 42 to 47. The chosen network
      // is written over this row later.
      console.moveCursor(12, 39 + static_cast<int>(current.name.size()));
      console.printText(std::string(current.explanation.size() + 1, ' '), Separator::tight);
    }
    // An entry of 0 takes the current network. If the number that results is outside 1 to the
    // total, the screen is drawn again from the first page.
    const double s = selection == 0 ? list.known.currentIndex : selection;
    chosen = selectedEntryNumber(static_cast<float>(s));
    if (s < 0 || chosen < 1 || chosen > list.totalCount()) continue;
    // A candidate's name becomes a directory name; one that cannot is refused, not fatal.
    const std::string name = list.entry(chosen).name;
    // Only numbers beyond the known networks are checked: with 4 known, that is 5 and up.
    const std::optional<std::string> unusable =
        chosen > list.knownCount() ? candidateRefusal(name) : std::nullopt;
    if (!unusable) break;
    // Cuts the trailing spaces off the name: "AB  " has its last other character at index 1, so 2
    // characters are kept. For a name of spaces only, npos + 1 wraps to 0 and the quotes stay
    // empty.
    refusal = "     \"" + name.substr(0, name.find_last_not_of(' ') + 1) + "\" " + *unusable;
  }
  if (!refusal.empty()) clearRefusal(console);

  if (chosen > 0) {
    const NetworkEntry& entry = list.entry(chosen);
    showNetworkLine(console, entry.name,
                    chosen > list.knownCount() ? "no explanation" : entry.explanation);
  }
  // A candidate is imported and a known network is made the current one; with 0 neither happens
  // and the list stays as it was.
  if (chosen > list.knownCount())
    importCandidate(console, dirs, list, chosen);
  else if (chosen > 0)
    chooseKnownNetwork(dirs.home, list.known, chosen);

  // From here on the list comes from "variant" as it stands after the import or choice, not from
  // the one shown on screen. The path is absolute, so the change of directory does not affect it.
  NetworkList known = readNetworkList(variantPath);
  padNetworkNames(known);
  const int current = selectedEntryNumber(known.currentIndex);
  // The index counts from 1 while entries count from 0. An index outside the list means no current
  // network, and the present length is then shown as 0.
  const bool hasCurrent = current >= 1 && current <= known.count();
  const float presentKm = hasCurrent ? known.entries[current - 1].sectionLengthKm : 0.0f;
  const float sectionLengthKm = askSectionLength(console, presentKm);
  AdjustmentScreen screen(console);
  adjustCurrentNetwork(dirs.home, known, sectionLengthKm, &screen);
  console.clearScreen();
  startProgram(dirs.home, "mainmenu");
}

}  // namespace qelt
