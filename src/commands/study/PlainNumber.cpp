/*
 * Prints numbers as fixed decimals without an exponent through one template, which spells out the
 * special values itself.
 */
#include "commands/study/PlainNumber.h"

#include <charconv>
#include <cmath>

namespace qelt::study {

namespace {

template <typename Real>
std::string plain(Real value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  if (value == 0) return "0";  // also -0
  // The longest fixed double, near the smallest magnitudes, takes fewer than 400 characters, so
  // the result of to_chars needs no check.
  char text[512];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  return std::string(text, result.ptr);
}

}  // namespace

std::string plainNumber(float value) {
  return plain(value);
}
std::string plainNumber(double value) {
  return plain(value);
}

std::string tomlNumber(float value) {
  std::string text = plain(value);
  // A whole number such as 25 becomes "25.0".
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

}  // namespace qelt::study
