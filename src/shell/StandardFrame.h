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

}  // namespace qelt
