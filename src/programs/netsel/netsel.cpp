// Network selection: the known and importable networks, the import of a new one, the section
// length, and the sectioning of the chosen network.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "network/AdjustSections.h"
#include "network/ImportNetwork.h"
#include "network/RoadNetwork.h"
#include "network/SelectionList.h"
#include "programs/ProgramTable.h"
#include "shell/FatalError.h"
#include "shell/Palette.h"
#include "shell/ProgramStart.h"
#include "shell/StandardFrame.h"
#include "shell/WorkDirs.h"

namespace qelt {

namespace {

constexpr int entriesPerPage = 21;

std::string absoluteDirectory(const std::string& directory) {
  if (!directory.empty() && directory.front() == directorySeparator) return directory;
  std::string absolute = std::filesystem::absolute(directory.empty() ? "." : directory).string();
  if (absolute.back() != directorySeparator) absolute += directorySeparator;
  return absolute;
}

void printAt(Console& console, int row, int column, std::uint8_t colour, std::string_view text) {
  console.setColour(colour);
  console.printAt(row, column, text, Separator::tight);
}

// Row 12: the name in yellow at column 38, "(" right after it, the explanation one column on.
void showNetworkLine(Console& console, const std::string& name, const std::string& explanation) {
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
  printBlankPanelLines(console, 12, 21);

  if (list.knownCount() > 0) {
    printAt(console, 12, panelColumn, colour::white, "     The present network is ");
    const NetworkEntry& current = list.currentEntry();
    showNetworkLine(console, current.name, current.explanation);
  } else {
    printAt(console, 12, panelColumn, colour::yellow, "     No network selected");
  }
  console.setColour(colour::white);
}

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
    if (answer != "p" && answer != "P") break;
    printBlankPanelLines(console, 14, 20);
  }
  return pages > 0;
}

std::string askExplanation(Console& console) {
  for (;;) {
    printPanelLine(console, 23, colour::yellow,
                   "     Give explanation + <enter>                             ");
    console.setColour(colour::white);
    console.moveCursor(23, 48);
    const std::string explanation = console.askText("");
    if (explanation.find(',') == std::string::npos) {
      printBlankPanelLines(console, 24, 24);
      return explanation.empty() ? "no explanation" : explanation;
    }
    printPanelLine(console, 24, colour::yellow,
                   "     An explanation cannot hold a comma                     ");
  }
}

// The import of candidate S: the files, the explanation, and the new current entry in
// "variant". An import that does not end in "variant" leaves no directory behind.
void importCandidate(Console& console, const WorkDirs& dirs, SelectionList& list, int number) {
  const std::string name = list.entry(number).name;
  const ImportedNetwork imported = importNetwork(dirs.home, dirs.import, name);
  try {
    const std::string explanation = askExplanation(console);
    NetworkList known = list.known;
    known.entries.push_back({name, 0.5f, explanation});
    known.currentIndex = static_cast<float>(known.count());
    writeNetworkList(dirs.home + "variant", known);
    finishImport(imported.workDir);
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove_all(imported.workDir, ignored);
    throw;
  }
  // The programs started after an import look for "instel" in the home directory.
  std::string home = dirs.home;
  if (home.size() > 1 && home.back() == directorySeparator) home.pop_back();
  if (!home.empty() && ::chdir(home.c_str()) != 0)
    throw FatalError(home, "cannot change to the home directory");
}

// Returns the section length in km of the current entry after the prompt.
float askSectionLength(Console& console, float currentKm) {
  printBlankPanelLines(console, 14, 20);
  printAt(console, 14, panelColumn, colour::white,
          "     Present section-length is       m.                     ");
  console.setColour(colour::yellow);
  console.moveCursor(14, 41);
  console.printFormatted("#####", {currentKm * 1000.0}, Separator::tight);
  for (;;) {
    printPanelLine(console, 23, colour::yellow,
                   "     Input new section-length                               ");
    console.setColour(colour::white);
    console.moveCursor(23, 40);
    const std::int32_t metres = console.askLong("");
    if (metres >= 0) {
      printBlankPanelLines(console, 24, 24);
      if (metres == 0) return currentKm;
      const float km = static_cast<float>(metres) / 1000.0f;
      console.setColour(colour::yellow);
      console.moveCursor(14, 41);
      console.printFormatted("#####", {km * 1000.0}, Separator::tight);
      return km;
    }
    printPanelLine(console, 24, colour::yellow,
                   "     A section length cannot be negative                    ");
  }
}

void showAdjustment(Console& console, const std::string& workDir, float sectionLengthKm) {
  SectionAdjustment adjustment(workDir, sectionLengthKm);
  console.clearScreen();
  console.setMode(DisplayMode::menu);
  console.setColour(colour::yellow, colour::blue);
  console.setViewport({20, 15, 620, 325}, colour::lightGrey);
  printPanelLine(console, 3, colour::yellow,
                 "     ADJUSTMENT SECTION-LENGTH                              ");
  printPanelLine(console, 5, colour::yellow,
                 "     Theoretical section-length   :         m               ");
  printPanelLine(console, 6, colour::yellow,
                 "     Total links to adjust        :                         ");
  printPanelLine(console, 7, colour::yellow,
                 "     Adjusting link               :                         ");
  console.setColour(colour::white);
  console.moveCursor(5, 47);
  console.printFormatted("######", {sectionLengthKm * 1000.0}, Separator::tight);
  console.moveCursor(6, 47);
  console.printFormatted("  ####", {static_cast<double>(adjustment.linkCount())}, Separator::tight);
  while (!adjustment.isDone()) {
    console.moveCursor(7, 47);
    console.printFormatted("  ####", {static_cast<double>(adjustment.nextLink())},
                           Separator::tight);
    adjustment.adjustNextLink();
  }
  printPanelLine(console, 7, colour::white,
                 "     All links adjusted                                     ");
  printPanelLine(console, 10, colour::yellow,
                 "    Creating new file with section-data                     ");
  adjustment.finish();
}

}  // namespace

void netsel(ProgramContext& context) {
  Console& console = context.console;
  console.clearScreen();
  WorkDirs dirs;
  readSettings(dirs);
  // An import changes the current directory to home, so the paths of this run are absolute.
  dirs.home = absoluteDirectory(dirs.home);
  dirs.import = absoluteDirectory(dirs.import);
  const std::string variantPath = dirs.home + "variant";
  SelectionList list = buildNetworkList(variantPath, "filebib");

  int chosen = 0;
  for (;;) {
    drawSelectionScreen(console, list);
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
      console.moveCursor(12, 39 + static_cast<int>(current.name.size()));
      console.printText(std::string(current.explanation.size() + 1, ' '), Separator::tight);
    }
    const double s = selection == 0 ? list.known.currentIndex : selection;
    chosen = selectedEntryNumber(static_cast<float>(s));
    if (s >= 0 && chosen >= 1 && chosen <= list.totalCount()) break;
  }

  if (chosen > 0) {
    const NetworkEntry& entry = list.entry(chosen);
    showNetworkLine(console, entry.name,
                    chosen > list.knownCount() ? "no explanation" : entry.explanation);
  }
  dirs.netName = chosen > 0 ? list.entry(chosen).name : std::string();
  dirs.workDir = networkDirectory(dirs.home, dirs.netName);
  if (chosen > list.knownCount()) {
    importCandidate(console, dirs, list, chosen);
  } else if (chosen > 0) {
    // The chosen network's files are read before "variant" names it current, so that broken
    // ones stop netsel with every file as it was; the sectioning reads them again.
    loadRoadNetwork(dirs.workDir, ValueForm::real);
    NetworkList known = list.known;
    known.currentIndex = static_cast<float>(chosen);
    writeNetworkList(variantPath, known);
  }

  NetworkList known = readNetworkList(variantPath);
  padNetworkNames(known);
  const int current = selectedEntryNumber(known.currentIndex);
  const bool hasCurrent = current >= 1 && current <= known.count();
  const float presentKm = hasCurrent ? known.entries[current - 1].sectionLengthKm : 0.0f;
  const float sectionLengthKm = askSectionLength(console, presentKm);
  if (hasCurrent) known.entries[current - 1].sectionLengthKm = sectionLengthKm;

  // The section length goes to "variant" once the sectioned files are written, so that a run
  // stopped in between leaves the length that the files on disk were cut to.
  showAdjustment(console, dirs.workDir, sectionLengthKm);
  writeNetworkList(variantPath, known);
  // The current network is listed now, also one whose import was killed before its marker went.
  if (hasCurrent) finishImport(dirs.workDir);
  console.clearScreen();
  startProgram(dirs.home, "mainmenu");
}

}  // namespace qelt
