// The menu screens' frame and their panel lines.
#pragma once

#include <cstdint>
#include <string_view>

#include "shell/Console.h"

namespace qelt {

inline constexpr int panelColumn = 10;
inline constexpr int panelWidth = 60;

// Menu mode, white on blue, and the grey viewport (20, 15)-(620, 325); the tall form reaches
// down to 335.
void drawStandardFrame(Console& console, bool tall = false);

// A panel line: the text padded with blanks to 60 characters at column 10 of the row, in the
// colour given (which stays the foreground), so that the row shows as a bar across the frame.
void printPanelLine(Console& console, int row, std::uint8_t colour, std::string_view text);

// The title block of the menu screens: a blank bar on row 4, the two white title lines on rows 5
// and 6, a blank bar on row 7.
void printTitleLines(Console& console, std::string_view title, std::string_view subtitle);

// Panel lines of 60 blanks on each row from `firstRow` to `lastRow`.
void printBlankPanelLines(Console& console, int firstRow, int lastRow, std::uint8_t colour = 15);

// Gives the cells of a menu-mode row from `firstColumn` to `lastColumn` back to the bare frame
// (grey inside the frame's rectangle, the background outside it), where a message stood that
// is to go: blanks would leave a bar in the background colour. The viewport is the frame's
// again afterwards.
void restoreFrameCells(Console& console, int row, int firstColumn, int lastColumn,
                       bool tall = false);

}  // namespace qelt
