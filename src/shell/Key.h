// One keystroke as the console receives it from a backend.
#pragma once

#include <string>

namespace qelt {

struct Key {
  enum class Kind { character, enter, escape, up, down, left, right, backspace };
  Kind kind = Kind::character;
  char32_t character = 0;  // for Kind::character

  static Key of(char32_t c) { return Key{Kind::character, c}; }
  static Key named(Kind k) { return Key{k, 0}; }
  bool operator==(const Key&) const = default;
};

// The key-query form: one character, or a zero character followed by the scan code letter for
// the arrow keys ("H" up, "P" down, "K" left, "M" right); Esc is character 27, Enter 13,
// Backspace 8. Characters are UTF-8 encoded.
std::string keyQueryText(const Key& key);

}  // namespace qelt
