// The one reader of the suite's data files: fields wherever they stand, in a fixed order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qelt {

// Reads a whole data file at open and hands out its fields. Every failure is a FatalError that
// names the path and, where it applies, the line and field: a missing file, one that is not a
// regular file (a device or a FIFO is refused at open, never read), a NUL byte in the name or
// the content, a read past the end, a field that is not a number, or a number too large for the
// integer read.
class DataReader {
 public:
  explicit DataReader(std::string path);

  float readNumber();
  std::int16_t readInteger();  // nearest integer, halves to even
  std::int32_t readLong();     // nearest integer, halves to even
  std::string readText();
  // True when no character of the file is left to read.
  bool atEnd() const;
  void close() {}

  const std::string& path() const { return path_; }
  // The line of the field read last (1 before the first read).
  int fieldLine() const { return fieldLine_ == 0 ? 1 : fieldLine_; }

 private:
  double readNumberField(std::string_view what);
  void skipToField();       // to the start of the next field; a read past the end fails
  void consumeLineEnd();    // CR LF, LF or a lone CR
  void consumeSeparator();  // blanks, then one comma or one line end
  void nextNumberText();    // sets fieldText_
  template <typename Number>
  bool parseNumberText(Number& value) const;  // false when out of Number's range
  bool isTinyField() const;
  [[noreturn]] void failField(const std::string& problem) const;
  std::string fieldPlace() const;

  std::string path_;
  std::string content_;
  std::size_t position_ = 0;
  int line_ = 1;         // line of position_
  int fieldOnLine_ = 0;  // fields read on line_ so far
  int fieldLine_ = 0;    // line and number on it of the field read last
  int fieldNumber_ = 0;
  std::string_view fieldText_;  // the number field read last, inside content_
};

}  // namespace qelt
