// A temporary directory and a console without a display for the tests of the message
// simulation and the sort.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/ConsoleBackend.h"
#include "support/TestDirectory.h"

namespace qelt::test {

using SimulationTempDir = TestDirectory;

inline std::string wholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// A console backend that draws nowhere and has no keys.
class SilentBackend : public ConsoleBackend {
 public:
  Key waitForKey(const Raster&, std::string_view waitingFor) override {
    throw InputEnded{3, "no keys while waiting for " + std::string(waitingFor)};
  }
  std::optional<Key> pollKey(const Raster& screen, std::string_view waitingFor) override {
    return waitForKey(screen, waitingFor);
  }
  void refresh(const Raster&) override {}
  void pause(const Raster&, long) override {}
  void showFatalReport(const Raster&, std::string_view) override {}
  bool isInteractive() const override { return false; }
};

}  // namespace qelt::test
