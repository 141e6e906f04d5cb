/*
 * Paints one menu panel from the three texts of the caller plus a fixed title and a fixed third
 * option, then returns the number typed without checking it, so the caller decides what an answer
 * outside the menu does.
 */
#include "programs/submenu/SubMenu.h"

#include "shell/Palette.h"
#include "shell/StandardFrame.h"

namespace qelt {

double askSubMenuOption(Console& console, const SubMenuTexts& texts) {
  console.clearScreen();
  drawStandardFrame(console);
  printTitleLines(console, "     PERFORMANCE OF QELT RADIO NETWORK                      ",
                  "     FOR COLLECTING REAL-TIME TRAFFIC DATA                  ");
  printPanelLine(console, 8, colour::yellow, texts.heading);
  printBlankPanelLines(console, 9, 9, colour::yellow);
  printPanelLine(console, 10, colour::white, texts.analytical);
  printPanelLine(console, 11, colour::white, texts.simulation);
  printPanelLine(console, 12, colour::white,
                 "     [3]  MAIN MENU                                         ");
  printBlankPanelLines(console, 13, 14);
  printBlankPanelLines(console, 15, 16, colour::yellow);
  printBlankPanelLines(console, 17, 20);
  console.setColour(colour::yellow);
  // Row 22 lies below the last panel row, 20, so the prompt overwrites no option.
  console.moveCursor(22, 31);
  return console.askNumber(" Input menu-option");
}

}  // namespace qelt
