// The settings program: the home directory ("QELT") and the import directory ("TFTP") of
// "instel", on Dutch screens.
#include <string>

#include "programs/ProgramTable.h"
#include "shell/DataWriter.h"
#include "shell/NetworkName.h"
#include "shell/Palette.h"
#include "shell/ProgramStart.h"
#include "shell/StandardFrame.h"
#include "shell/WorkDirs.h"

namespace qelt {

namespace {

// The two strings are padded to a fixed width like the other panel texts, so a new title should
// keep their length.
void printSettingsTitle(Console& console) {
  printTitleLines(console, "     PERFORMANCE OF QELT RADIO NETWORK                      ",
                  "     FOR COLLECTING REAL-TIME TRAFFIC DATA                  ");
}

// The answer comes back as typed, even with a fraction or outside 1 to 9; the loop in setdirs
// decides what each number does.
double askSettingsOption(Console& console) {
  drawStandardFrame(console);
  console.setColour(colour::white);
  printSettingsTitle(console);
  printPanelLine(console, 8, colour::yellow,
                 "     I N S T E L L I N G E N                                ");
  printBlankPanelLines(console, 9, 9, colour::yellow);
  printPanelLine(console, 10, colour::white,
                 "     [1] Directorie QELT                                    ");
  printPanelLine(console, 11, colour::white,
                 "     [2] Directorie TFTP                                    ");
  // Options without a text still show their numbers: option 3 goes on row 9 + 3 = 12 and option 8
  // on row 17, just above the fixed row 18 of [9].
  for (int option = 3; option <= 8; ++option)
    printPanelLine(console, 9 + option, colour::white, "     [" + std::to_string(option) + "]");
  printPanelLine(console, 18, colour::white,
                 "     [9] Terug naar het hoofdmenu                           ");
  printBlankPanelLines(console, 19, 19);
  printPanelLine(console, 20, colour::yellow,
                 "<Geef het nummer van de gewenste menu-optie>                ");
  console.setColour(colour::white);
  console.moveCursor(20, 56);
  // The question already stands on row 20, so the prompt is empty and the cursor waits beside it.
  return console.askNumber("");
}

// Directories serve as prefixes, as in dirs.home + "instel", and so end in a separator; the
// screens show the name without it. An empty string stays empty.
std::string withoutLastCharacter(const std::string& directory) {
  return directory.empty() ? directory : directory.substr(0, directory.size() - 1);
}

// The directory screen; `label` is "QELT" or "TFTP". Returns the directory, changed or not.
std::string editDirectory(Console& console, const std::string& label, std::string directory) {
  const bool isHome = label == "QELT";
  drawStandardFrame(console);
  console.setColour(colour::white);
  printSettingsTitle(console);
  printPanelLine(console, 8, colour::yellow,
                 "     I N S T E L L I N G E N                                ");
  printBlankPanelLines(console, 9, 9, colour::yellow);
  printPanelLine(console, 10, colour::yellow, "     Directorie " + label);
  printBlankPanelLines(console, 11, 13);
  console.moveCursor(13, panelColumn);
  console.printText(isHome ? "     De huidige QELT-directorie is: "
                           : "     De huidige TFTP-directorie is:                         ");
  printBlankPanelLines(console, 14, 14);
  console.setColour(colour::yellow);
  console.moveCursor(14, panelColumn);
  console.printText("     " + withoutLastCharacter(directory));
  console.setColour(colour::white);
  printBlankPanelLines(console, 15, 15);
  printPanelLine(console, 16, colour::white,
                 "     Geef de naam van de nieuwe " + label + "-directorie:            ");
  printBlankPanelLines(console, 17, 21);
  console.moveCursor(17, panelColumn);
  const std::string entry = console.askText("     ");
  // "instel" must read the directory back as it was typed; one it cannot hold is not taken.
  const auto problem =
      entry.empty() ? std::nullopt : directoryTextProblem(entry + directorySeparator);
  // An empty entry keeps the old directory. The check sees the name with its separator, the same
  // text that is stored here and later written.
  if (!entry.empty() && !problem) directory = entry + directorySeparator;
  console.moveCursor(19, panelColumn);
  console.printText(problem ? "     Not taken: the name "
                            : "     De nieuwe " + label + "-directorie is: ");
  console.setColour(colour::yellow);
  console.moveCursor(20, panelColumn);
  // Shows the reason for a refusal, or else the directory now in force, which after an empty entry
  // is still the old one.
  console.printText("     " + (problem ? *problem : withoutLastCharacter(directory)));
  console.moveCursor(23, panelColumn);
  console.waitForEnter("     <enter> to continue", true);
  console.setColour(colour::white);
  return directory;
}

}  // namespace

void setdirs(ProgramContext& context) {
  Console& console = context.console;
  // Set once a directory screen has been visited, even if the entry was empty or refused, so
  // "instel" can be written again with the same values.
  bool changed = false;
  WorkDirs dirs;
  readSettings(dirs);
  context.holdHome(dirs.home, HomeAccess::write);

  for (;;) {
    const double option = askSettingsOption(console);
    if (option == 1) {
      dirs.home = editDirectory(console, "QELT", dirs.home);
      changed = true;
    } else if (option == 2) {
      dirs.import = editDirectory(console, "TFTP", dirs.import);
      changed = true;
    } else if (option >= 3 && option <= 8 && option == static_cast<int>(option)) {
      // A whole number from 3 to 8 only draws the menu again. The cast catches fractions: 3.5
      // becomes 3, differs, and leaves the menu, as 0, 9 and 10 do.
      continue;
    } else {
      break;
    }
  }
  if (changed) {
    context.holdHome(dirs.home, HomeAccess::write);  // "instel" goes to the home set now
    DataWriter instel(dirs.home + "instel");
    // The order is the layout of the file, home first and import second, and reading it back
    // depends on that.
    instel.writeText(dirs.home);
    instel.writeText(dirs.import);
    // Closed before mainmenu is started, so that the next program finds the complete file.
    instel.close();
  }
  console.clearScreen();
  startProgram(dirs.home, "mainmenu");
}

}  // namespace qelt
