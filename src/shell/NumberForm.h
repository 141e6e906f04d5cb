// The suite's one written form of numbers, shared by printing and by the data files.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace qelt {

// Sign position ("-" or one blank), the shortest decimal form with at most 7 significant digits
// (no zero before the point of a value below 1, no point in a whole value; exponent form
// "d.ddddddE+xx" where plain decimals would need more than 7 digits), then one trailing blank.
// 0.5 -> " .5 ", -0.25 -> "-.25 ", 3 -> " 3 ", 12345678 -> " 1.234568E+07 ".
std::string formatNumber(double value);

// The text a number-format pattern prints for the given values: runs of "#" with at most one
// "." are fields, "^^^^" after a field asks for exponent form, a "+" right before a field shows
// the sign there, "%" precedes a value too wide for its field, and the output ends before the
// first field left without a value. Every other character stands for itself.
std::string formatPattern(std::string_view pattern, std::span<const double> values);

}  // namespace qelt
