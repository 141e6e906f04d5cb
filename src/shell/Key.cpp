// The key-query text of a keystroke.
#include "shell/Key.h"

#include "shell/Utf8.h"

namespace qelt {

namespace {

// An extended key: a zero character, then the letter of its scan code.
std::string extended(char scanCode) {
  return std::string{'\0', scanCode};
}

}  // namespace

std::string keyQueryText(const Key& key) {
  switch (key.kind) {
    case Key::Kind::character: {
      std::string text;
      appendUtf8(text, key.character);
      return text;
    }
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
