// Progress lines printed in place.
#include "messages/PrintInPlace.h"

#include <cmath>
#include <cstddef>
#include <span>

#include "shell/NumberForm.h"

namespace qelt {

// Repaints progress lines on a text screen by touching as few cells as it can. printInPlace
// compares a finished text with the cells on the screen, while ProgressCounter compares new
// counter digits with the ones it printed last and falls back on printInPlace for a whole line.
// wholeField forms the digits for ProgressCounter and progressText alike, and an empty result from
// it sends either one to formatPattern. A partial repaint leaves the cursor at the start of the
// row below, where a line end would have put it.
void printInPlace(Console& console, int row, int column, std::string_view text) {
  const Raster& screen = console.screen();
  const int length = static_cast<int>(text.size());
  bool plain = row >= 1 && row < screen.layout().rows && column >= 1 &&
               column + length - 1 < screen.layout().columns;
  // The cell comparison takes one byte as one cell, so a single byte from 0x80 up sends the whole
  // text to the full print.
  for (std::size_t k = 0; plain && k < text.size(); ++k)
    plain = static_cast<unsigned char>(text[k]) < 0x80;
  if (!plain) {
    console.moveCursor(row, column);
    console.printText(text);
    return;
  }
  const std::uint8_t colour = screen.foreground();
  int k = 0;
  while (k < length) {
    auto same = [&](int at) {
      const TextCell& cell = screen.cell(row, column + at);
      return cell.character == static_cast<char32_t>(text[static_cast<std::size_t>(at)]) &&
             cell.colour == colour;
    };
    if (same(k)) {
      ++k;
      continue;
    }
    // Cell k is known to differ, so the run starts there and grows to the next matching cell;
    // "count 19" over "count 18" paints one character.
    int end = k + 1;
    while (end < length && !same(end)) ++end;
    console.moveCursor(row, column + k);
    console.printText(text.substr(static_cast<std::size_t>(k), static_cast<std::size_t>(end - k)),
                      Separator::tight);
    k = end;
  }
  console.moveCursor(row + 1, 1);
}

namespace {

// The text of a value in a whole-number field of `width` positions, as formatPattern gives it;
// empty when the fast form does not apply.
std::string wholeField(double v, std::size_t width) {
  // Written as a negated test so that NaN fails it too. Below 10^15 the rounded value has at most
  // 16 digits, which fits both long long and the buffer.
  if (!(v >= 0 && v < 1e15)) return {};
  char digits[24];
  int count = 0;
  // Digits come out lowest first and are reversed below; the count == 0 test gives 0 its one
  // digit. In width 4, 2.5 becomes "   3" and 12345 becomes "%12345".
  for (long long whole = std::llround(v); whole > 0 || count == 0; whole /= 10)
    digits[count++] = static_cast<char>('0' + whole % 10);
  std::string text;
  if (static_cast<std::size_t>(count) > width)
    text += '%';
  else
    text.append(width - static_cast<std::size_t>(count), ' ');
  while (count > 0) text += digits[--count];
  return text;
}

}  // namespace

std::string progressText(std::string_view pattern, std::initializer_list<double> values) {
  auto general = [&] {
    return formatPattern(pattern, std::span<const double>(values.begin(), values.size()));
  };
  std::string text;
  text.reserve(pattern.size() + 8);
  const double* value = values.begin();
  std::size_t k = 0;
  while (k < pattern.size()) {
    if (pattern[k] != '#') {
      if (pattern[k] == '.' || pattern[k] == '+' || pattern[k] == '^') return general();
      text += pattern[k++];
      continue;
    }
    std::size_t end = k;
    while (end < pattern.size() && pattern[end] == '#') ++end;
    if (end < pattern.size() && (pattern[end] == '.' || pattern[end] == '^')) return general();
    if (value == values.end()) break;  // the text stops before a field without a value
    const std::string field = wholeField(*value++, end - k);
    // general() starts again from the first value, so the text built and the values taken up to
    // here do not matter.
    if (field.empty()) return general();
    text += field;
    k = end;
  }
  if (value != values.end()) return general();  // the pattern is used again for the rest
  return text;
}

ProgressCounter::ProgressCounter(Console& console, int row, int column, std::string_view pattern,
                                 std::initializer_list<double> others)
    : console_(console), row_(row), column_(column), pattern_(pattern) {
  // Slot 0 is held for the counter, which show() overwrites before each print.
  values_.push_back(0);
  values_.insert(values_.end(), others.begin(), others.end());
  fieldStart_ = pattern_.find('#');
  if (fieldStart_ == std::string::npos) fieldStart_ = pattern_.size();
  while (fieldStart_ + fieldWidth_ < pattern_.size() && pattern_[fieldStart_ + fieldWidth_] == '#')
    ++fieldWidth_;
}

void ProgressCounter::show(double count) {
  values_[0] = count;
  const std::string field = wholeField(count, fieldWidth_);
  // Only a field of unchanged length keeps the rest of the line in its place. A counter that
  // outgrows its field, or one wholeField refuses, takes the full print.
  const bool inPlace =
      !shownField_.empty() && !field.empty() && field.size() == shownField_.size() &&
      column_ + static_cast<int>(shownLength_) <= console_.screen().layout().columns;
  if (!inPlace) {
    // The first print, or one whose line moves: the whole line, through the pattern.
    const std::string line = formatPattern(pattern_, values_);
    printInPlace(console_, row_, column_, line);
    shownField_ = field;
    shownLength_ = line.size();
    return;
  }
  for (std::size_t k = 0; k < field.size(); ++k) {
    if (field[k] == shownField_[k]) continue;
    std::size_t end = k + 1;
    while (end < field.size() && field[end] != shownField_[end]) ++end;
    // The field's index in the pattern serves as its index in the line, because the text before
    // the first field is printed as it stands.
    console_.moveCursor(row_, column_ + static_cast<int>(fieldStart_ + k));
    console_.printText(std::string_view(field).substr(k, end - k), Separator::tight);
    // The loop's own ++k then lands on end. From " 1299" to " 1300" the last three digits go out
    // in one print.
    k = end - 1;
  }
  console_.moveCursor(row_ + 1, 1);
  shownField_ = field;
}

}  // namespace qelt
