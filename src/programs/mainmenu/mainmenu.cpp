// The entry point of the suite: the splash screen, then the main menu, which starts one of five
// programs or ends the suite.
#include <array>
#include <string>

#include "programs/ProgramTable.h"
#include "shell/DataReader.h"
#include "shell/DataWriter.h"
#include "shell/FatalError.h"
#include "shell/Palette.h"
#include "shell/ProgramStart.h"
#include "shell/StandardFrame.h"
#include "shell/WorkDirs.h"

namespace qelt {

namespace {

// "menu" is 1 while a program the main menu started runs, 0 when the suite ended at a menu. The
// home is locked while it is written, and stays locked for a writer that is started next.
void writeMenuFlag(ProgramContext& context, const std::string& home, int value) {
  context.holdHome(home, HomeAccess::write);
  DataWriter menu(home + "menu");
  menu.writeNumber(value);
  menu.close();
}

// Returns false when the user typed "q" or "Q".
bool showSplashScreen(Console& console) {
  drawStandardFrame(console);
  printTitleLines(console, "             PERFORMANCE OF QELT RADIO NETWORK              ",
                  "        FOR COLLECTING REAL-TIME ROAD TRAFFIC DATA          ");
  printPanelLine(console, 8, colour::yellow,
                 "                        June, 1994                          ");
  printBlankPanelLines(console, 9, 9);
  printBlankPanelLines(console, 13, 13);
  printPanelLine(console, 14, colour::white,
                 "     qelt: performance of radio networks that collect      ");
  printPanelLine(console, 15, colour::white,
                 "     real-time traffic messages from probe vehicles         ");
  printPanelLine(console, 16, colour::white,
                 "     Free software under the MIT licence                    ");
  printBlankPanelLines(console, 17, 17);
  console.setColour(colour::yellow);
  console.moveCursor(22, 31);
  console.printText(" <enter> to continue ");
  console.setColour(colour::black);
  const std::string answer = console.askText("");
  console.setColour(colour::white);
  return answer != "q" && answer != "Q";
}

double askMenuOption(Console& console) {
  drawStandardFrame(console);
  console.setColour(colour::white);
  printTitleLines(console, "     PERFORMANCE OF QELT RADIO NETWORK                      ",
                  "     FOR COLLECTING REAL-TIME ROAD TRAFFIC DATA             ");
  printPanelLine(console, 8, colour::yellow,
                 "     M E N U                                                ");
  printBlankPanelLines(console, 9, 9, colour::yellow);
  printPanelLine(console, 10, colour::white,
                 "    [1]  SELECT ROAD NETWORK                                ");
  printPanelLine(console, 11, colour::white,
                 "    [2]  CALCULATE TRAFFIC-FLOWS                            ");
  printPanelLine(console, 12, colour::white,
                 "    [3]  CALCULATE TRANSMITTED MESSAGES                     ");
  printPanelLine(console, 13, colour::white,
                 "    [4]  CALCULATE THROUGHPUT (ALOHA)                       ");
  printPanelLine(console, 14, colour::white,
                 "    [5]  CALCULATE THROUGHPUT (Polling)                     ");
  printPanelLine(console, 15, colour::white,
                 "    [6]  QUIT                                               ");
  printBlankPanelLines(console, 16, 16);
  printPanelLine(console, 21, colour::yellow,
                 "    Input desired menu-option:                              ");
  console.setColour(colour::white);
  console.moveCursor(21, 41);
  return console.askNumber("");
}

}  // namespace

void mainmenu(ProgramContext& context) {
  Console& console = context.console;
  console.clearScreen();
  try {
    DataReader menu("menu");
    menu.readNumber();  // the flag of the last run; not used
  } catch (const FatalError& error) {
    // Started outside a home: say how to get one.
    if (error.problem() != "file not found") throw;
    throw FatalError(error.path(), error.problem() + "; run qelt init DIR or qelt demo first");
  }

  if (!showSplashScreen(console)) {
    writeMenuFlag(context, "", 0);
    console.clearScreen();
    return;
  }

  console.clearScreen();
  WorkDirs dirs;
  readSettings(dirs);
  readNetworkList(dirs.home + "variant");

  const double option = askMenuOption(console);
  static constexpr std::array<const char*, 5> programs{"netsel", "flowasg", "msgmenu", "thrmenu",
                                                       "pollthr"};
  for (int number = 1; number <= 5; ++number) {
    if (option == number) {
      writeMenuFlag(context, dirs.home, 1);
      startProgram(dirs.home, programs[number - 1]);
    }
  }
  writeMenuFlag(context, dirs.home, 0);
  console.clearScreen();
}

}  // namespace qelt
