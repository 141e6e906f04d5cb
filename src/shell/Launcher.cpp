#include "shell/Launcher.h"

#include <cstdio>
#include <exception>
#include <new>

#include "shell/FatalError.h"
#include "shell/ProgramStart.h"
#include "shell/StopSignals.h"
#include "shell/WorkDirs.h"

namespace qelt {

const ProgramEntry* findProgram(std::span<const ProgramEntry> programs, std::string_view name) {
  const std::string lower = toLowerCase(name);
  for (const ProgramEntry& entry : programs)
    if (entry.name == lower) return &entry;
  return nullptr;
}

namespace {

// The last shot of a run that ends with a report of its own (a fatal error, a stop, a script run
// out): a shot that cannot be written then, on a full disk say, must neither hide that report nor
// end the process on a second error.
void recordLastScreen(Console& console) {
  try {
    console.recordFinalScreen();
  } catch (const FatalError&) {
  }
}

int reportFatal(Console& console, const std::string& report) {
  std::fprintf(stderr, "%s\n", report.c_str());
  std::fflush(stderr);
  recordLastScreen(console);
  console.backend().showFatalReport(console.screen(), report);
  return 1;
}

}  // namespace

int runPrograms(std::string_view first, std::span<const ProgramEntry> programs,
                ProgramContext& context) {
  Console& console = context.console;
  std::string name = toLowerCase(first);
  for (;;) {
    console.setProgramName(name);
    try {
      const ProgramEntry* program = findProgram(programs, name);
      if (!program) throw FatalError({}, "not a program of the suite");
      if (program->access != HomeAccess::write) context.homeLock.release();
      program->main(context);
      console.recordFinalScreen();
      return 0;
    } catch (const ProgramStartRequest& request) {
      name = request.name;
    } catch (const StopRequest& stop) {
      std::fprintf(stderr, "%s: stopped by %s\n", name.c_str(), signalName(stop.signal).c_str());
      std::fflush(stderr);
      recordLastScreen(console);
      return 128 + stop.signal;
    } catch (const InputEnded& ended) {
      if (!ended.message.empty())
        std::fprintf(stderr, "%s: %s\n", name.c_str(), ended.message.c_str());
      recordLastScreen(console);
      return ended.exitStatus;
    } catch (const FatalError& error) {
      return reportFatal(console, name + ": " + error.what() + whatToRunFirst(name, error));
    } catch (const std::bad_alloc&) {
      return reportFatal(console, name + ": out of memory");
    } catch (const std::exception& error) {
      return reportFatal(console, name + ": " + error.what());
    }
  }
}

}  // namespace qelt
