/*
 * Draws the menu screens' grey frame, prints text bars across it and wipes messages off it again.
 * Drawing and wiping take the frame's rectangle from the same helper, so a screen must pass the
 * same `tall` to both.
 */
#include "shell/StandardFrame.h"

#include <algorithm>
#include <string>

#include "shell/Palette.h"

namespace qelt {

namespace {

PixelRect frameCorners(bool tall) {
  return {20, 15, 620, tall ? 335 : 325};
}

}  // namespace

void drawStandardFrame(Console& console, bool tall) {
  // The raster's mode change resets colours and viewport, so both are set after it.
  console.setMode(DisplayMode::menu);
  console.setColour(colour::white, colour::blue);
  console.setViewport(frameCorners(tall), colour::lightGrey);
}

void printPanelLine(Console& console, int row, std::uint8_t colour, std::string_view text) {
  std::string line(text);
  // Shorter text is padded to fill columns 10 to 69; longer text is not cut.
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

void restoreFrameCells(Console& console, int row, int firstColumn, int lastColumn, bool tall) {
  const ModeLayout& cells = console.screen().layout();
  // Cells count from 1 and pixel corners are inclusive: with cells 8 pixels wide, columns 3 to 5
  // cover x 16 to 39.
  const PixelRect strip{(firstColumn - 1) * cells.cellWidth, (row - 1) * cells.cellHeight,
                        lastColumn * cells.cellWidth - 1, row * cells.cellHeight - 1};
  const PixelRect frame = frameCorners(tall);
  // The whole strip is blackened first; the grey fill must follow, or it would be painted over.
  console.setViewport(strip, colour::black);
  const PixelRect onFrame{std::max(strip.x1, frame.x1), std::max(strip.y1, frame.y1),
                          std::min(strip.x2, frame.x2), std::min(strip.y2, frame.y2)};
  // A strip wholly outside the frame gives crossed corners here, and no grey is painted.
  if (onFrame.x1 <= onFrame.x2 && onFrame.y1 <= onFrame.y2)
    console.setViewport(onFrame, colour::lightGrey);
  console.setViewport(frame);
}

}  // namespace qelt
