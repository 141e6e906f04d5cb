// Network names and directory texts that the data files can hold.
#include "shell/NetworkName.h"

namespace qelt {

namespace {

constexpr std::size_t maxNameLength = 8;

}  // namespace

bool isPlainName(std::string_view name) {
  // Only trailing blanks go: "NET1  " is judged as "NET1", while a blank in front or in the middle
  // fails the character test below.
  const std::size_t end = name.find_last_not_of(' ');
  // A name of blanks alone gives npos and so an empty `bare`, which the next line refuses.
  const std::string_view bare = name.substr(0, end == std::string_view::npos ? 0 : end + 1);
  if (bare.empty() || bare.size() > maxNameLength) return false;
  for (char c : bare) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '-';
    if (!plain) return false;
  }
  return true;
}

std::optional<std::string> directoryTextProblem(std::string_view directory) {
  if (directory.empty()) return "is empty";
  if (directory.front() == ' ') return "begins with a blank, which a data file drops";
  for (char c : directory) {
    if (c == '\0') return "holds a NUL byte";
    if (c == '\r' || c == '\n') return "holds a line end";
    if (c == ',') return "holds a comma, which ends a field of a data file";
    if (c == '"') return "holds a double quote, which a data file cannot keep";
    // Without the cast, bytes from 0x80 up would be negative where char is signed and count as
    // control characters; with it, UTF-8 letters pass.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "holds a control character";
  }
  return std::nullopt;
}

}  // namespace qelt
