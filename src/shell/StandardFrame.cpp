#include "shell/StandardFrame.h"

#include <string>

#include "shell/Palette.h"

namespace qelt {

void drawStandardFrame(Console& console, bool tall) {
  console.setMode(DisplayMode::menu);
  console.setColour(colour::white, colour::blue);
  console.setViewport({20, 15, 620, tall ? 335 : 325}, colour::lightGrey);
}

void printPanelLine(Console& console, int row, std::uint8_t colour, std::string_view text) {
  std::string line(text);
  if (line.size() < panelWidth) line.resize(panelWidth, ' ');
  console.setColour(colour);
  console.moveCursor(row, panelColumn);
  console.printText(line, Separator::tight);
}

void printTitleLines(Console& console, std::string_view title, std::string_view subtitle) {
  printBlankPanelLines(console, 4, 4);
  printPanelLine(console, 5, colour::white, title);
  printPanelLine(console, 6, colour::white, subtitle);
  printBlankPanelLines(console, 7, 7);
}

void printBlankPanelLines(Console& console, int firstRow, int lastRow, std::uint8_t colour) {
  for (int row = firstRow; row <= lastRow; ++row) printPanelLine(console, row, colour, "");
}

}  // namespace qelt
