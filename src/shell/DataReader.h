// The one reader of the suite's data files: fields wherever they stand, in a fixed order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qelt {

// Reads a whole data file at open and hands out its fields. Every failure is a FatalError that
// names the path and, where it applies, the line and field: a missing file, a read past the end,
// a field that is not a number, or a number too large for the integer read.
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

 private:
  double readNumberField(std::string_view what);

  std::string path_;
  std::string content_;
  std::size_t position_ = 0;
  int line_ = 1;         // line of position_
  int fieldOnLine_ = 0;  // fields read on line_ so far
};

}  // namespace qelt
