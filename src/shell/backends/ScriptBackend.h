// The headless console backend: keys come from a key script, nothing is shown.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "shell/ConsoleBackend.h"

namespace qelt {

// Hands out the keys of a script in order. When the program waits for a key and none is left,
// the run ends with status 3 and "script ended while waiting for <what>". Pauses take no time.
class ScriptBackend : public ConsoleBackend {
 public:
  explicit ScriptBackend(std::vector<Key> keys) : keys_(std::move(keys)) {}

  Key waitForKey(const Raster& screen, std::string_view waitingFor) override;
  std::optional<Key> pollKey(const Raster& screen, std::string_view waitingFor) override;
  void refresh(const Raster&) override {}
  void pause(const Raster&, long) override {}
  void showFatalReport(const Raster&, std::string_view) override {}
  bool isInteractive() const override { return false; }

  // Keys not yet handed out.
  std::size_t keysLeft() const { return keys_.size() - next_; }

 private:
  std::vector<Key> keys_;
  std::size_t next_ = 0;
};

}  // namespace qelt
