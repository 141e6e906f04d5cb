// The suite's written number form and its number-format patterns.
#include "shell/NumberForm.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace qelt {

namespace {

constexpr int significantDigits = 7;

// Appends "E", the exponent's sign and at least two digits.
void appendExponent(std::string& out, int exponent) {
  out += 'E';
  out += exponent < 0 ? '-' : '+';
  unsigned magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
  if (magnitude >= 100) out += static_cast<char>('0' + magnitude / 100);
  out += static_cast<char>('0' + magnitude / 10 % 10);
  out += static_cast<char>('0' + magnitude % 10);
}

// Infinities and NaN are written so that no reader takes them for a number.
std::string nonFiniteText(double value) {
  if (std::isnan(value)) return "NaN";
  return value < 0 ? "-Inf" : "Inf";
}

// A decimal number: digits d1 d2 d3 ... without leading zeros, value 0.d1d2d3... *
// 10^pointPosition. Empty digits mean zero.
struct Decimal {
  std::string digits;
  int pointPosition = 0;
};

// An upper bound of the significant digits of the exact decimal expansion of a positive double:
// m x 2^-k with m odd has k digits after the point, and the integer part adds its own. Values
// from single precision need a few dozen, where the worst double needs 767.
int exactDigitCount(double value) {
  int exponent = 0;
  const double fraction = std::frexp(value, &exponent);  // value = fraction x 2^exponent
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  const int fractionBits = 53 - exponent - std::countr_zero(mantissa);
  const int integerDigits = exponent > 0 ? static_cast<int>(exponent * 0.30103) + 1 : 0;
  return std::clamp(integerDigits + std::max(fractionBits, 0) + 1, 1, 767);
}

// The exact decimal expansion of |value| (a double has at most 767 significant digits).
Decimal exactDecimal(double value) {
  Decimal result;
  value = std::fabs(value);
  if (value == 0) return result;
  char text[800];
  auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific,
                                    exactDigitCount(value) - 1);
  assert(error == std::errc());
  // text: d.ddd...e[+-]xx
  const char* exponentMark = end;
  while (*(exponentMark - 1) != 'e') --exponentMark;
  int exponent = 0;
  std::from_chars(*exponentMark == '+' ? exponentMark + 1 : exponentMark, end, exponent);
  result.digits += text[0];
  result.digits.append(text + 2, static_cast<std::size_t>(exponentMark - 1 - (text + 2)));
  while (!result.digits.empty() && result.digits.back() == '0') result.digits.pop_back();
  result.pointPosition = exponent + 1;
  return result;
}

// Keeps the digits of `number` before digit index `keep` (counted from its first digit, may be
// negative or beyond its digits) and rounds halves away from zero. Returns the kept digits
// (padded with zeros up to `keep`) and whether the rounding carried into a new leading digit.
struct Rounded {
  std::string digits;  // exactly max(keep, 0) digits, or one more after a carry
  bool carried = false;
};

Rounded roundAt(const Decimal& number, int keep) {
  Rounded result;
  int kept = keep < 0 ? 0 : keep;
  result.digits.assign(static_cast<std::size_t>(kept), '0');
  for (int i = 0; i < kept && i < static_cast<int>(number.digits.size()); ++i)
    result.digits[i] = number.digits[i];
  bool roundUp =
      keep >= 0 && keep < static_cast<int>(number.digits.size()) && number.digits[keep] >= '5';
  if (!roundUp) return result;
  int i = kept - 1;
  while (i >= 0 && result.digits[i] == '9') result.digits[i--] = '0';
  if (i >= 0) {
    ++result.digits[i];
  } else {
    result.digits.insert(result.digits.begin(), '1');
    result.carried = true;
  }
  return result;
}

// A numeric field of a pattern.
struct Field {
  int integerPositions = 0;   // "#" before the point (or all of them without a point)
  int fractionPositions = 0;  // "#" after the point
  bool hasPoint = false;
  bool exponentForm = false;  // "^^^^" followed the field
  bool signPosition = false;  // a "+" stood right before the field
};

// Plain field: rounded to the field's decimals, right-aligned, "%" before a value too wide.
std::string formatPlainField(const Field& field, double value) {
  Decimal exact = exactDecimal(value);
  Rounded rounded = roundAt(exact, exact.pointPosition + field.fractionPositions);
  std::string& all = rounded.digits;
  int integerDigitCount = static_cast<int>(all.size()) - field.fractionPositions;
  std::string integerDigits;
  std::string fractionDigits;
  if (integerDigitCount > 0) {
    integerDigits = all.substr(0, integerDigitCount);
    fractionDigits = all.substr(integerDigitCount);
  } else {
    fractionDigits.assign(static_cast<std::size_t>(-integerDigitCount), '0');
    fractionDigits += all;
  }
  std::size_t firstNonZero = integerDigits.find_first_not_of('0');
  integerDigits =
      firstNonZero == std::string::npos ? std::string() : integerDigits.substr(firstNonZero);
  bool isZero = integerDigits.empty() && fractionDigits.find_first_not_of('0') == std::string::npos;
  bool negative = value < 0 && !isZero;  // a value that rounds to zero shows no minus sign

  bool hasSign = field.signPosition || negative;
  int signTaken = !field.signPosition && negative ? 1 : 0;
  // A value below 1 shows its zero when a position is free for it; a field without a point
  // always shows at least one digit.
  if (integerDigits.empty() && (field.integerPositions - signTaken >= 1 || !field.hasPoint))
    integerDigits.assign(1, '0');

  int needed = signTaken + static_cast<int>(integerDigits.size());
  std::string text;
  if (needed > field.integerPositions)
    text += '%';
  else
    text.append(static_cast<std::size_t>(field.integerPositions - needed), ' ');
  if (hasSign) text += negative ? '-' : '+';
  text += integerDigits;
  if (field.hasPoint) {
    text += '.';
    text += fractionDigits;
  }
  return text;
}

// Exponent field: the mantissa's significant digits fill the digit positions (one position
// before the point holds the sign unless a "+" does), then "E", sign and two digits.
std::string formatExponentField(const Field& field, double value) {
  bool negative = std::signbit(value) && value != 0;
  int reserved = field.signPosition ? 0 : 1;
  int leadingDigits = field.integerPositions - reserved;
  bool tooNarrow = false;
  if (leadingDigits < 0) {
    leadingDigits = 0;
    tooNarrow = negative;  // no position for the minus sign
  }
  int digitCount = leadingDigits + field.fractionPositions;
  if (digitCount == 0) {
    leadingDigits = 1;
    digitCount = 1;
    tooNarrow = true;
  }

  Decimal exact = exactDecimal(value);
  std::string digits;
  int exponent = 0;
  if (exact.digits.empty()) {
    digits.assign(static_cast<std::size_t>(digitCount), '0');
  } else {
    Rounded rounded = roundAt(exact, digitCount);
    int pointPosition = exact.pointPosition + (rounded.carried ? 1 : 0);
    digits = rounded.digits.substr(0, static_cast<std::size_t>(digitCount));
    exponent = pointPosition - leadingDigits;
  }

  std::string text;
  if (field.signPosition)
    text += negative ? '-' : '+';
  else if (negative)
    text += '-';
  else if (reserved == 1 && field.integerPositions >= 1)
    text += ' ';
  text.append(digits, 0, static_cast<std::size_t>(leadingDigits));
  if (field.hasPoint) {
    text += '.';
    text.append(digits, static_cast<std::size_t>(leadingDigits));
  }
  appendExponent(text, exponent);
  return tooNarrow ? '%' + text : text;
}

std::string formatField(const Field& field, double value) {
  if (!std::isfinite(value)) return '%' + nonFiniteText(value);
  return field.exponentForm ? formatExponentField(field, value) : formatPlainField(field, value);
}

bool startsField(std::string_view pattern, std::size_t i) {
  return pattern[i] == '#' ||
         (pattern[i] == '.' && i + 1 < pattern.size() && pattern[i + 1] == '#');
}

// Reads the field starting at `i` and moves `i` past it.
Field readField(std::string_view pattern, std::size_t& i) {
  Field field;
  while (i < pattern.size()) {
    if (pattern[i] == '#') {
      ++(field.hasPoint ? field.fractionPositions : field.integerPositions);
    } else if (pattern[i] == '.' && !field.hasPoint && i + 1 < pattern.size() &&
               pattern[i + 1] == '#') {
      field.hasPoint = true;
    } else {
      break;
    }
    ++i;
  }
  if (pattern.substr(i, 4) == "^^^^") {
    field.exponentForm = true;
    i += 4;
  }
  return field;
}

// Writes the digits of a whole number below 10^7 behind `out`.
char* appendWhole(char* out, std::uint32_t whole) {
  char reversed[10];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  while (count > 0) *out++ = reversed[--count];
  return out;
}

}  // namespace

std::string formatNumber(double value) {
  if (!std::isfinite(value)) {
    std::string text = nonFiniteText(value);
    return (text[0] == '-' ? text : ' ' + text) + ' ';
  }
  char text[32];
  char* out = text;
  *out++ = value < 0 ? '-' : ' ';
  double magnitude = std::fabs(value);

  // Whole numbers of up to seven digits, the common case of counts and indexes.
  if (magnitude < 1e7 && magnitude == std::floor(magnitude)) {
    out = appendWhole(out, static_cast<std::uint32_t>(magnitude));
    if (magnitude == 0) text[0] = ' ';
    *out++ = ' ';
    return std::string(text, out);
  }

  // Seven significant digits, rounded to nearest: d.dddddde[+-]xx.
  char scientific[32];
  auto [end, error] = std::to_chars(scientific, scientific + sizeof scientific, magnitude,
                                    std::chars_format::scientific, significantDigits - 1);
  assert(error == std::errc());
  char digits[significantDigits];
  int digitCount = 0;
  digits[digitCount++] = scientific[0];
  const char* p = scientific + 2;
  while (*p != 'e') digits[digitCount++] = *p++;
  // The exponent: "e", sign, two or three digits.
  int exponent = 0;
  bool negativeExponent = p[1] == '-';
  for (p += 2; p != end; ++p) exponent = exponent * 10 + (*p - '0');
  if (negativeExponent) exponent = -exponent;
  while (digitCount > 1 && digits[digitCount - 1] == '0') --digitCount;

  bool plain = exponent >= 0 ? exponent + 1 <= significantDigits
                             : -exponent - 1 + digitCount <= significantDigits;
  if (plain && exponent >= 0) {
    for (int i = 0; i <= exponent; ++i) *out++ = i < digitCount ? digits[i] : '0';
    if (digitCount > exponent + 1) {
      *out++ = '.';
      for (int i = exponent + 1; i < digitCount; ++i) *out++ = digits[i];
    }
  } else if (plain) {
    *out++ = '.';
    for (int i = 0; i < -exponent - 1; ++i) *out++ = '0';
    for (int i = 0; i < digitCount; ++i) *out++ = digits[i];
  } else {
    std::string result(text, out);
    result += digits[0];
    if (digitCount > 1) {
      result += '.';
      result.append(digits + 1, digits + digitCount);
    }
    appendExponent(result, exponent);
    result += ' ';
    return result;
  }
  *out++ = ' ';
  return std::string(text, out);
}

std::string formatPattern(std::string_view pattern, std::span<const double> values) {
  std::string out;
  std::size_t next = 0;
  std::size_t i = 0;
  bool hasField = false;
  for (;;) {
    if (i == pattern.size()) {
      // Values left over start the pattern again.
      if (!hasField || next == values.size()) break;
      i = 0;
    }
    bool signPosition = pattern[i] == '+' && i + 1 < pattern.size() && startsField(pattern, i + 1);
    if (signPosition || startsField(pattern, i)) {
      if (next == values.size()) break;
      hasField = true;
      if (signPosition) ++i;
      Field field = readField(pattern, i);
      field.signPosition = signPosition;
      out += formatField(field, values[next++]);
    } else {
      out += pattern[i++];
    }
  }
  return out;
}

}  // namespace qelt
