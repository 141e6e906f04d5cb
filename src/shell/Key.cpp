// The key-query text of a keystroke.
#include "shell/Key.h"

namespace qelt {

namespace {

std::string utf8Of(char32_t c) {
  std::string out;
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    out += '?';
  } else if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// An extended key: a zero character, then the letter of its scan code.
std::string extended(char scanCode) {
  return std::string{'\0', scanCode};
}

}  // namespace

std::string keyQueryText(const Key& key) {
  switch (key.kind) {
    case Key::Kind::character:
      return utf8Of(key.character);
    case Key::Kind::enter:
      return "\r";
    case Key::Kind::escape:
      return "\x1b";
    case Key::Kind::backspace:
      return "\b";
    case Key::Kind::up:
      return extended('H');
    case Key::Kind::down:
      return extended('P');
    case Key::Kind::left:
      return extended('K');
    case Key::Kind::right:
      return extended('M');
  }
  return {};
}

}  // namespace qelt
