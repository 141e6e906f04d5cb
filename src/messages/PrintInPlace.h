// Printing a progress line over its previous version, repainting only the characters that change.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "shell/Console.h"

namespace qelt {

// The same screen as moving the cursor to (row, column) and printing `text` with a line end,
// on a text screen: the cells that already show the character in the current colour are left
// as they stand, so a counter printed for every record costs a cell or two instead of a line.
// For a plain ASCII text on one row where no graphics are drawn over the text; any other text
// is printed in full.
void printInPlace(Console& console, int row, int column, std::string_view text);

// The text formatPattern gives for `pattern` and `values`, formed quickly where every field is a
// run of "#" alone (no point, exponent or sign) and every value a number from 0 below 10^15: such
// a value is rounded to a whole number, halves away from zero, and right-aligned in its field,
// "%" in front when it is too wide. Anything else (more values than fields too) is handed to
// formatPattern. For counters printed once per record.
std::string progressText(std::string_view pattern, std::initializer_list<double> values);

}  // namespace qelt
