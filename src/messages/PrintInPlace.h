// Printing a progress line over its previous version, repainting only the characters that change.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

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

// A progress line whose first field is a counter printed for every record: the same screen as
// printing the whole line each time, but after the first print only the counter's digits that
// change are painted. For a line that nothing else prints over while the counter runs.
class ProgressCounter {
 public:
  // The pattern's first field is the counter; `others` are the values of its further fields.
  ProgressCounter(Console& console, int row, int column, std::string_view pattern,
                  std::initializer_list<double> others);

  void show(double count);

 private:
  Console& console_;
  int row_;
  int column_;
  std::string pattern_;
  std::vector<double> values_;  // the counter first, then the others
  std::size_t fieldStart_ = 0;  // where the counter stands in the line
  std::size_t fieldWidth_ = 0;
  std::string shownField_;       // the counter as last printed; empty before the first print
  std::size_t shownLength_ = 0;  // the length of the line as last printed
};

}  // namespace qelt
