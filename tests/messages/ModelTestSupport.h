// The fatal error of a step of the message model, for its tests.
#pragma once

#include <stdexcept>

#include "shell/FatalError.h"

namespace qelt::test {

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

}  // namespace qelt::test
