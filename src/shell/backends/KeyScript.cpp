// Parsing key scripts into keystrokes.
#include "shell/backends/KeyScript.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <utility>

#include "shell/Utf8.h"

namespace qelt {

namespace {

constexpr std::array<std::pair<std::u32string_view, Key::Kind>, 8> namedKeys{{
    {U"Up", Key::Kind::up},
    {U"Down", Key::Kind::down},
    {U"Left", Key::Kind::left},
    {U"Right", Key::Kind::right},
    {U"Esc", Key::Kind::escape},
    {U"Enter", Key::Kind::enter},
    {U"Space", Key::Kind::character},
    {U"Backspace", Key::Kind::backspace},
}};

std::string utf8Of(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) appendUtf8(out, c);
  return out;
}

// Parses one line and appends to the caller's vector. It holds a reference to that vector and a
// view of the name, so it must not outlive either; parseKeyScript makes a new one for each line it
// parses.
class LineParser {
 public:
  LineParser(std::string_view name, int lineNumber, std::vector<Key>& keys)
      : name_(name), lineNumber_(lineNumber), keys_(keys) {}

  // Appends the keys of one line, without its line end.
  void parse(std::string_view line) {
    // The whole line is decoded first, so a byte that is not UTF-8 is reported before any mistake
    // in the braces, and keys are cut by character, not by byte.
    const std::u32string characters = decode(line);
    for (std::size_t i = 0; i < characters.size(); ++i) {
      if (characters[i] != U'{') {
        keys_.push_back(Key::of(characters[i]));
      } else if (i + 1 < characters.size() && characters[i + 1] == U'{') {
        keys_.push_back(Key::of(U'{'));
        ++i;
      } else {
        const std::size_t close = characters.find(U'}', i + 1);
        if (close == std::u32string::npos) fail("\"{\" without a closing \"}\"");
        // In "a{Up}b" the brace is at 1 and the closing one at 4, so the two characters from 2 on
        // are the name; i then moves to 4 and the loop goes on with "b". "{}" is an unknown key
        // with an empty name.
        keys_.push_back(named(std::u32string_view(characters).substr(i + 1, close - i - 1)));
        i = close;
      }
    }
  }

 private:
  std::u32string decode(std::string_view line) const {
    std::u32string out;
    std::size_t at = 0;
    while (at < line.size()) {
      const auto c = decodeUtf8(line, at);
      if (!c) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(line[at]));
        fail(std::string("byte ") + byte + " is not UTF-8 text");
      }
      out += *c;
    }
    return out;
  }

  Key named(std::u32string_view name) const {
    for (const auto& [text, kind] : namedKeys) {
      // The table marks Space with the kind character, which does not say which character is
      // meant, so the blank is supplied here.
      if (text == name) return kind == Key::Kind::character ? Key::of(U' ') : Key::named(kind);
    }
    fail("unknown key {" + utf8Of(name) + "}");
  }

  [[noreturn]] void fail(const std::string& problem) const {
    throw ScriptError{std::string(name_) + ": line " + std::to_string(lineNumber_) + ": " +
                      problem};
  }

  std::string_view name_;
  int lineNumber_;
  std::vector<Key>& keys_;
};

}  // namespace

std::vector<Key> parseKeyScript(std::string_view text, std::string_view name) {
  constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
  // Left in place, the mark would be typed as a key and would hide a "#" at the start of the first
  // line.
  if (text.starts_with(byteOrderMark)) text.remove_prefix(byteOrderMark.size());

  std::vector<Key> keys;
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    std::size_t next = text.size();
    if (end != std::string_view::npos) {
      // CR LF is one line end; taken as two it would type Enter twice.
      next = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    }
    // Comment lines count in the line numbers but are not decoded. A last line without a line end
    // types no Enter.
    if (!line.starts_with('#')) {
      LineParser(name, lineNumber, keys).parse(line);
      if (end != std::string_view::npos) keys.push_back(Key::named(Key::Kind::enter));
    }
    text.remove_prefix(next);
  }
  return keys;
}

std::vector<Key> readKeyScript(const std::string& path) {
  if (path == "-") {
    std::ostringstream text;
    text << std::cin.rdbuf();
    if (std::cin.bad()) throw ScriptError{"standard input: cannot read the script"};
    return parseKeyScript(text.str(), "standard input");
  }
  std::error_code error;
  // Opening a directory as a file can succeed on some systems, so it is ruled out first. A missing
  // path is no directory and is left for the open below to report.
  if (std::filesystem::is_directory(path, error)) {
    throw ScriptError{path + ": cannot read the script (it is a directory)"};
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw ScriptError{path + ": cannot read the script (" + std::strerror(errno) + ")"};
  }
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) throw ScriptError{path + ": cannot read the script"};
  return parseKeyScript(text, path);
}

}  // namespace qelt
