// SIGINT, SIGTERM and SIGHUP end a program of the suite as a fatal error does: it unwinds, so
// its writers remove their temporary files and every file stays old or new.
#pragma once

#include <string_view>

namespace qelt {

// Thrown through the running program when a signal asks it to stop; the launcher reports
// "PROGRAM: stopped by SIGNAL" and the run ends with status 128 + the signal's number.
struct StopRequest {
  int signal;
};

// Installs the handlers of the three signals. The first signal asks the program to stop at its
// next look at the console (throwIfStopped); a second one before it has stopped ends the process
// at once, as the signal does by default.
void installStopHandlers();

// The signal that asked to stop, or 0.
int pendingStopSignal();

// Throws StopRequest when a signal has asked to stop. Called on the program's own thread.
void throwIfStopped();

// "SIGINT", "SIGTERM" or "SIGHUP" (or "signal N").
std::string signalName(int signal);

}  // namespace qelt
