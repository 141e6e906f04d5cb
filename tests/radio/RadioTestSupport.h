// The radio library's screens read back for its tests, driven by the shared typed keys.
#pragma once

#include <string>

#include "shell/Console.h"
#include "support/TypedKeys.h"

namespace qelt::test {

// The text of a screen row from one column to another (blank where nothing is printed).
inline std::string rowText(const Raster& screen, int row, int fromColumn, int toColumn) {
  std::string text;
  for (int column = fromColumn; column <= toColumn; ++column) {
    const char32_t c = screen.cell(row, column).character;
    text += c == 0 ? ' ' : static_cast<char>(c);
  }
  return text;
}

}  // namespace qelt::test
