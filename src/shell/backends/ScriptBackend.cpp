// Handing out the keys of a script.
#include "shell/backends/ScriptBackend.h"

#include <string>

namespace qelt {

Key ScriptBackend::waitForKey(const Raster&, std::string_view waitingFor) {
  if (next_ == keys_.size()) {
    throw InputEnded{3, "script ended while waiting for " + std::string(waitingFor)};
  }
  return keys_[next_++];
}

std::optional<Key> ScriptBackend::pollKey(const Raster& screen, std::string_view waitingFor) {
  return waitForKey(screen, waitingFor);
}

}  // namespace qelt
