// Test helper: keys printed readably in assertion messages.
#pragma once

#include <ostream>

#include "shell/Key.h"

namespace qelt {

// Lets GoogleTest print a character key as its hexadecimal code and any other by name; `names` is
// indexed by kind, so it must follow the order of Key::Kind.
inline void PrintTo(const Key& key, std::ostream* os) {
  static const char* const names[] = {"character", "Enter", "Esc",   "Up",
                                      "Down",      "Left",  "Right", "Backspace"};
  if (key.kind == Key::Kind::character) {
    *os << "Key U+" << std::hex << static_cast<unsigned long>(key.character) << std::dec;
  } else {
    *os << "Key {" << names[static_cast<int>(key.kind)] << "}";
  }
}

}  // namespace qelt
