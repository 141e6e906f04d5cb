// Runs the programs of the suite one after another in this process, on one console.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shell/Console.h"
#include "shell/HomeLock.h"

namespace qelt {

// What a program receives from the launcher: the console, how many threads it may use, and the
// lock on the home it works in.
struct ProgramContext {
  explicit ProgramContext(Console& onConsole, int threadCount = 1)
      : console(onConsole), threads(threadCount) {}

  Console& console;
  int threads = 1;
  HomeLock homeLock;

  // Takes `access` on `home` for the running program (HomeLock::hold): a writer from its start,
  // a reader while it reads, a menu only while it writes "menu".
  void holdHome(const std::string& home, HomeAccess access) {
    homeLock.hold(home, access, console.programName());
  }
};

using ProgramMain = void (*)(ProgramContext&);

// One program of the suite: its name, its main flow, and what it does in its home. The lock a
// program holds when it starts another is passed on to a writer, which keeps it when it holds it
// on its own home (so msgsim and the msgsort it starts are one writer); any other program starts
// without one.
struct ProgramEntry {
  std::string_view name;
  ProgramMain main;
  HomeAccess access = HomeAccess::none;
};

const ProgramEntry* findProgram(std::span<const ProgramEntry> programs, std::string_view name);

// Runs `first` and every program it starts until one ends, and returns the exit status: 0 when
// the suite ended at a menu, 1 after a fatal error (reported on standard error as
// "PROGRAM: PATH: what went wrong" and on the console), 3 when a script ran out, 0 when the
// window was closed, 128 + the signal's number when a stop signal ended it (one line
// "PROGRAM: stopped by SIGNAL", no wait for a key). The screen of the end is recorded.
int runPrograms(std::string_view first, std::span<const ProgramEntry> programs,
                ProgramContext& context);

}  // namespace qelt
