// The console backend of the tests and benchmarks: it draws nowhere and hands out keys typed in
// advance. Running out of keys ends the input as a finished script does; with none typed it is a
// console that shows nothing and asks for nothing.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "shell/ConsoleBackend.h"

namespace qelt::test {

class TypedKeys : public ConsoleBackend {
 public:
  explicit TypedKeys(std::string_view text = {}) { type(text); }

  // Adds the keys of `text`: "\n" is Enter, "\x1b" Esc, any other character itself.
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
  // Adds a named key (an arrow, Backspace) `times` times.
  TypedKeys& press(Key::Kind kind, int times = 1) {
    for (int n = 0; n < times; ++n) keys.push_back(Key::named(kind));
    return *this;
  }

  Key waitForKey(const Raster&, std::string_view waitingFor) override {
    if (keys.empty())
      throw InputEnded{3, "script ended while waiting for " + std::string(waitingFor)};
    Key key = keys.front();
    keys.pop_front();
    return key;
  }
  // As a script: the next key, since every caller of the key query waits for one.
  std::optional<Key> pollKey(const Raster& screen, std::string_view waitingFor) override {
    return waitForKey(screen, waitingFor);
  }
  void refresh(const Raster&) override {}
  void pause(const Raster&, long units) override { paused += units; }
  void showFatalReport(const Raster&, std::string_view) override {}
  bool isInteractive() const override { return false; }

  std::deque<Key> keys;  // the keys not yet handed out
  long paused = 0;       // the pause units asked for so far
};

}  // namespace qelt::test
