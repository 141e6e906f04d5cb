// A short tour of the console: a menu frame with panel lines and an entry, then a map screen.
#include <cmath>

#include "programs/ProgramTable.h"
#include "shell/Palette.h"
#include "shell/StandardFrame.h"

namespace qelt {

namespace {

// Runs from the frame down to the entry: the panel lines are printed first, then a number is read
// on row 20 and echoed on row 21, and Enter leads on to the map screen.
void showMenuScreen(Console& console) {
  drawStandardFrame(console);
  printTitleLines(console, "             PERFORMANCE OF QELT RADIO NETWORK",
                  "        FOR COLLECTING REAL-TIME ROAD TRAFFIC DATA");
  printPanelLine(console, 8, colour::yellow, "     C O N S O L E   D E M O N S T R A T I O N");
  printBlankPanelLines(console, 9, 9, colour::yellow);
  printPanelLine(console, 10, colour::white, "     Text, panel lines, entries and a map screen");
  printBlankPanelLines(console, 11, 11);
  printPanelLine(console, 20, colour::yellow, "     Type a number (letters are refused):");
  console.setColour(colour::white);
  console.moveCursor(20, 52);
  // The prompt already stands on row 20 as a panel line, so the entry itself gets an empty one.
  const double value = console.askNumber("");
  console.setColour(colour::yellow);
  console.moveCursor(21, panelColumn);
  console.printFormatted("     You typed ######.## ", {value}, Separator::tight);
  console.moveCursor(23, 31);
  console.waitForEnter(" <enter> to continue ");
}

// Switches to map mode and sets the world window before drawing, since the coordinates below are
// meant for x 1 to 640 and y 1 to 320.
void showMapScreen(Console& console) {
  console.setMode(DisplayMode::map);
  console.setWorldWindow({1, 1, 640, 320});
  console.setColour(colour::white);
  // Eight verticals 70 apart run from x 100 to 100 + 7 * 70 = 590, the ends of the horizontals
  // below.
  for (int column = 0; column < 8; ++column) {
    const double x = 100 + column * 70;
    console.line({x, 20}, {x, 300}, colour::darkGrey);
  }
  // Five horizontals run from y 20 to 20 + 4 * 70 = 300, so they close the grid with the
  // verticals.
  for (int row = 0; row < 5; ++row) {
    const double y = 20 + row * 70;
    console.line({100, y}, {590, y}, colour::darkGrey);
  }
  console.line({100, 20}, {590, 300}, colour::lightGreen);
  // Only the end point is given: the line goes on from (590, 300), where the diagonal ended.
  console.lineTo({590, 20}, colour::lightGreen);
  console.circle({345, 160}, 60, colour::lightCyan);
  console.circle({345, 160}, 120, colour::cyan);
  console.line({400, 230}, {470, 280}, colour::white, true);
  // The point is the middle of the box just drawn, and white, its outline colour, is passed as the
  // border; the outline has to be there before the fill.
  console.fill({435, 255}, colour::lightRed, colour::white);
  for (int m = 1; m <= 4; ++m) {
    console.line({1, 34.0 + 21 * m}, {48, 44.0 + 21 * m}, colour::white, true);
    const std::uint8_t fills[] = {colour::red, colour::lightRed, colour::lightBlue,
                                  colour::darkGrey};
    // For m = 1 the box spans y 55 to 65 and the fill starts at y 60, its middle; m counts from 1,
    // hence the index m - 1.
    console.fill({24, 39.0 + 21 * m}, fills[m - 1], colour::white);
  }
  console.setColour(colour::lightGrey);
  console.moveCursor(1, 10);
  console.printText(" A map screen: lines, circles and a filled box ");
  console.setColour(colour::yellow);
  console.moveCursor(27, 1);
  console.waitForEnter("<enter> to continue ");
}

}  // namespace

void consoleDemo(ProgramContext& context) {
  showMenuScreen(context.console);
  showMapScreen(context.console);
  context.console.setMode(DisplayMode::menu);
}

}  // namespace qelt
