// A keyboard of typed keys and a temporary directory for the tests of the radio library.
#pragma once

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "shell/Console.h"
#include "shell/ConsoleBackend.h"
#include "support/TestDirectory.h"

namespace qelt::test {

// Hands out the keys typed into it; "\n" is Enter, "\x1b" Esc, and arrow keys are added by
// name. Running out of keys ends the input as a finished script does.
class TypedKeys : public ConsoleBackend {
 public:
  TypedKeys& type(std::string_view text) {
    for (char c : text) {
      if (c == '\n') {
        keys.push_back(Key::named(Key::Kind::enter));
      } else if (c == '\x1b') {
        keys.push_back(Key::named(Key::Kind::escape));
      } else {
        keys.push_back(Key::of(static_cast<unsigned char>(c)));
      }
    }
    return *this;
  }
  TypedKeys& press(Key::Kind kind, int times = 1) {
    for (int n = 0; n < times; ++n) keys.push_back(Key::named(kind));
    return *this;
  }
  Key waitForKey(const Raster&, std::string_view waitingFor) override {
    if (keys.empty()) {
      throw InputEnded{3, "script ended while waiting for " + std::string(waitingFor)};
    }
    Key key = keys.front();
    keys.pop_front();
    return key;
  }
  std::optional<Key> pollKey(const Raster& screen, std::string_view waitingFor) override {
    return waitForKey(screen, waitingFor);
  }
  void refresh(const Raster&) override {}
  void pause(const Raster&, long) override {}
  void showFatalReport(const Raster&, std::string_view) override {}
  bool isInteractive() const override { return false; }

  std::deque<Key> keys;
};

// The text of a screen row from one column to another (blank where nothing is printed).
inline std::string rowText(const Raster& screen, int row, int fromColumn, int toColumn) {
  std::string text;
  for (int column = fromColumn; column <= toColumn; ++column) {
    const char32_t c = screen.cell(row, column).character;
    text += c == 0 ? ' ' : static_cast<char>(c);
  }
  return text;
}

using RadioTempDir = TestDirectory;

}  // namespace qelt::test
