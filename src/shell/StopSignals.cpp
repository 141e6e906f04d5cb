// The stop signals: a handler that only records the signal, looked at where the program waits
// or draws.
#include "shell/StopSignals.h"

#include <signal.h>

#include <atomic>
#include <string>

namespace qelt {

namespace {

// The one state a signal handler may share with the program: lock-free and set once.
std::atomic<int> pendingSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void onStopSignal(int signal) {
  int none = 0;
  if (pendingSignal.compare_exchange_strong(none, signal)) return;
  // Asked twice: the program did not stop in time, so the signal takes its default course.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

void installStopHandlers() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // the reads and writes under way go on; the program stops after
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

int pendingStopSignal() {
  return pendingSignal.load();
}

void throwIfStopped() {
  if (const int signal = pendingSignal.load()) throw StopRequest{signal};
}

std::string signalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "signal " + std::to_string(signal);
  }
}

}  // namespace qelt
