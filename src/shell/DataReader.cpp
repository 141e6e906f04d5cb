// Reading the suite's data files field by field.
#include "shell/DataReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "shell/FatalError.h"

namespace qelt {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}
bool isLineEnd(char c) {
  return c == '\r' || c == '\n';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string readWholeFile(const std::string& path) {
  if (path.find('\0') != std::string::npos)
    throw FatalError(path.substr(0, path.find('\0')), "the file name holds a NUL byte");
  // Not blocking, so that a FIFO is refused at once instead of waiting for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    int error = errno;
    throw FatalError(path, error == ENOENT ? std::string("file not found")
                                           : std::string("cannot read: ") + std::strerror(error));
  }
  std::string content;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    const bool directory = S_ISDIR(status.st_mode);
    ::close(fd);
    throw FatalError(path, directory ? "cannot read: it is a directory"
                                     : "cannot read: it is not a regular file (a device, a FIFO "
                                       "or a socket)");
  }
  if (status.st_size > 0) content.reserve(static_cast<std::size_t>(status.st_size));
  char chunk[1 << 16];
  for (;;) {
    ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      int error = errno;
      ::close(fd);
      throw FatalError(path, std::string("cannot read: ") + std::strerror(error));
    }
    if (got == 0) break;
    content.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (const std::size_t nul = content.find('\0'); nul != std::string::npos) {
    const auto line =
        1 + std::count(content.begin(), content.begin() + static_cast<long>(nul), '\n');
    throw FatalError(path,
                     "line " + std::to_string(line) + ": a NUL byte; this is not a text data file");
  }
  return content;
}

// Whether `text` is a number field: optional sign, digits with an optional point (at least one
// digit), an optional exponent "E" or "D" with optional sign and digits. Sets `hasD` when the
// exponent letter is a "D", which the parser below does not know.
bool isNumberText(std::string_view text, bool& hasD) {
  std::size_t at = 0;
  std::size_t size = text.size();
  if (at < size && (text[at] == '+' || text[at] == '-')) ++at;
  std::size_t digits = 0;
  while (at < size && isDigit(text[at])) ++at, ++digits;
  if (at < size && text[at] == '.') {
    ++at;
    while (at < size && isDigit(text[at])) ++at, ++digits;
  }
  if (digits == 0) return false;
  hasD = false;
  if (at < size) {
    char mark = text[at];
    if (mark != 'E' && mark != 'e' && mark != 'D' && mark != 'd') return false;
    hasD = mark == 'D' || mark == 'd';
    ++at;
    if (at < size && (text[at] == '+' || text[at] == '-')) ++at;
    std::size_t exponentDigits = 0;
    while (at < size && isDigit(text[at])) ++at, ++exponentDigits;
    if (exponentDigits == 0 || at != size) return false;
  }
  return true;
}

// Nearest integer, halves to the even neighbour, independent of the floating-point mode.
double roundHalfEven(double value) {
  double below = std::floor(value);
  double fraction = value - below;
  if (fraction < 0.5) return below;
  if (fraction > 0.5) return below + 1;
  return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

}  // namespace

DataReader::DataReader(std::string path) : path_(std::move(path)), content_(readWholeFile(path_)) {}

bool DataReader::atEnd() const {
  return position_ >= content_.size();
}

void DataReader::skipToField() {
  const std::size_t size = content_.size();
  while (position_ < size) {
    char c = content_[position_];
    if (isBlank(c)) {
      ++position_;
    } else if (isLineEnd(c)) {
      consumeLineEnd();
    } else {
      break;
    }
  }
  if (position_ >= size) {
    if (size == 0) throw FatalError(path_, "read past the end of the data (the file is empty)");
    // The last line counts as a line only when something stands on it.
    int lastLine = isLineEnd(content_[size - 1]) ? line_ - 1 : line_;
    throw FatalError(path_,
                     "read past the end of the data (after line " + std::to_string(lastLine) + ")");
  }
  fieldLine_ = line_;
  fieldNumber_ = ++fieldOnLine_;
}

void DataReader::consumeLineEnd() {
  if (content_[position_] == '\r' && position_ + 1 < content_.size() &&
      content_[position_ + 1] == '\n')
    ++position_;
  ++position_;
  ++line_;
  fieldOnLine_ = 0;
}

void DataReader::consumeSeparator() {
  const std::size_t size = content_.size();
  while (position_ < size && isBlank(content_[position_])) ++position_;
  if (position_ >= size) return;
  if (content_[position_] == ',') {
    ++position_;
  } else if (isLineEnd(content_[position_])) {
    consumeLineEnd();
  }
}

std::string DataReader::fieldPlace() const {
  return "line " + std::to_string(fieldLine_) + ", field " + std::to_string(fieldNumber_);
}

void DataReader::nextNumberText() {
  skipToField();
  const std::size_t size = content_.size();
  const std::size_t start = position_;
  while (position_ < size) {
    char c = content_[position_];
    if (isBlank(c) || c == ',' || isLineEnd(c)) break;
    ++position_;
  }
  fieldText_ = std::string_view(content_.data() + start, position_ - start);
  consumeSeparator();
}

void DataReader::failField(const std::string& problem) const {
  // The field as it stands, shortened and with control characters shown as "?", so that a
  // binary file still gives a one-line report.
  constexpr std::size_t longestQuote = 40;
  std::string quoted(fieldText_.substr(0, longestQuote));
  for (char& c : quoted) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  if (fieldText_.size() > longestQuote) quoted += "...";
  throw FatalError(path_, fieldPlace() + ": \"" + quoted + "\" " + problem);
}

template <typename Number>
bool DataReader::parseNumberText(Number& value) const {
  std::string_view text = fieldText_;
  if (text.empty()) {  // an empty field between commas
    value = 0;
    return true;
  }
  bool hasD = false;
  if (!isNumberText(text, hasD)) failField("is not a number");
  if (text[0] == '+') text.remove_prefix(1);
  std::string withE;
  if (hasD) {
    withE.assign(text);
    for (char& c : withE) {
      if (c == 'D' || c == 'd') c = 'E';
    }
    text = withE;
  }
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool DataReader::isTinyField() const {
  // A well-formed number out of range lies below it when its first significant digit stands
  // after the point once the exponent is applied: 1E-50 and .001E-40 do, but sixty digits and
  // E-10 (about 1E49) do not, whatever the sign of the exponent.
  const std::size_t mark = fieldText_.find_first_of("EeDd");
  const std::string_view mantissa = fieldText_.substr(0, mark);
  long long order = 0;  // the power of ten of the first significant digit, before the exponent
  bool significant = false;
  bool afterPoint = false;
  for (char c : mantissa) {
    if (c == '.') {
      afterPoint = true;
    } else if (isDigit(c)) {
      if (!significant && c == '0') {
        if (afterPoint) --order;
      } else if (!significant) {
        significant = true;
        order = afterPoint ? order - 1 : 0;
      } else if (!afterPoint) {
        ++order;
      }
    }
  }
  long long exponent = 0;
  if (mark != std::string_view::npos) {
    bool negative = false;
    for (char c : fieldText_.substr(mark + 1)) {
      if (c == '-') negative = true;
      // Capped: beyond a billion either way only the sign decides.
      if (isDigit(c) && exponent < 1'000'000'000) exponent = exponent * 10 + (c - '0');
    }
    if (negative) exponent = -exponent;
  }
  return !significant || order + exponent < 0;
}

double DataReader::readNumberField(std::string_view what) {
  nextNumberText();
  double value = 0;
  if (!parseNumberText(value)) {
    if (!isTinyField()) failField("is too large for " + std::string(what));
    value = 0;
  }
  return value;
}

float DataReader::readNumber() {
  nextNumberText();
  float value = 0;
  if (parseNumberText(value)) return value;
  if (!isTinyField()) failField("is too large for a single-precision number");
  // Below the smallest float: the float nearest to the value (zero or a tiny one).
  double wide = 0;
  parseNumberText(wide);
  return static_cast<float>(wide);
}

std::int16_t DataReader::readInteger() {
  double value = roundHalfEven(readNumberField("a 16-bit field"));
  if (value < std::numeric_limits<std::int16_t>::min() ||
      value > std::numeric_limits<std::int16_t>::max()) {
    failField("is too large for a 16-bit field");
  }
  return static_cast<std::int16_t>(value);
}

std::int32_t DataReader::readLong() {
  double value = roundHalfEven(readNumberField("a 32-bit field"));
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    failField("is too large for a 32-bit field");
  }
  return static_cast<std::int32_t>(value);
}

std::string DataReader::readText() {
  skipToField();
  const std::size_t size = content_.size();
  if (content_[position_] == '"') {
    const std::size_t start = ++position_;
    while (position_ < size && content_[position_] != '"' && !isLineEnd(content_[position_]))
      ++position_;
    std::string text(content_, start, position_ - start);
    if (position_ < size && content_[position_] == '"') ++position_;
    consumeSeparator();
    return text;
  }
  const std::size_t start = position_;
  while (position_ < size && content_[position_] != ',' && !isLineEnd(content_[position_]))
    ++position_;
  std::string text(content_, start, position_ - start);
  if (position_ < size) {
    if (content_[position_] == ',')
      ++position_;
    else
      consumeLineEnd();
  }
  return text;
}

}  // namespace qelt
