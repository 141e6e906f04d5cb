// Temporary directories, whole-file helpers and a keyboard of typed keys for the tests of the
// message model.
#pragma once

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/ConsoleBackend.h"
#include "shell/FatalError.h"
#include "support/TestDirectory.h"

namespace qelt::test {

using ModelTempDir = TestDirectory;

inline std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

inline void writeWholeFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// The FatalError `action` throws; fails the test when it throws none.
template <typename Action>
FatalError fatalErrorOf(Action action) {
  try {
    action();
  } catch (const FatalError& error) {
    return error;
  }
  throw std::runtime_error("no FatalError was thrown");
}

// Keys typed in advance; a line end is Enter. Running out of keys ends the input.
class TypedKeys : public ConsoleBackend {
 public:
  explicit TypedKeys(std::string_view text = {}) { type(text); }
  void type(std::string_view text) {
    for (char c : text) keys_.push_back(c == '\n' ? Key::named(Key::Kind::enter) : Key::of(c));
  }
  Key waitForKey(const Raster&, std::string_view waitingFor) override {
    if (keys_.empty())
      throw InputEnded{3, "no key left while waiting for " + std::string(waitingFor)};
    Key key = keys_.front();
    keys_.pop_front();
    return key;
  }
  std::optional<Key> pollKey(const Raster& screen, std::string_view waitingFor) override {
    return waitForKey(screen, waitingFor);
  }
  void refresh(const Raster&) override {}
  void pause(const Raster&, long) override {}
  void showFatalReport(const Raster&, std::string_view) override {}
  bool isInteractive() const override { return false; }
  std::size_t keysLeft() const { return keys_.size(); }

 private:
  std::deque<Key> keys_;
};

}  // namespace qelt::test
