// Runs the programs of the suite one after another in this process, on one console.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shell/Console.h"

namespace qelt {

// What a program receives from the launcher: the console and how many threads it may use.
struct ProgramContext {
  Console& console;
  int threads = 1;
};

using ProgramMain = void (*)(ProgramContext&);

// One program of the suite: its name and its main flow.
struct ProgramEntry {
  std::string_view name;
  ProgramMain main;
};

const ProgramEntry* findProgram(std::span<const ProgramEntry> programs, std::string_view name);

// Runs `first` and every program it starts until one ends, and returns the exit status: 0 when
// the suite ended at a menu, 1 after a fatal error (reported on standard error as
// "PROGRAM: PATH: what went wrong" and on the console), 3 when a script ran out, 0 when the
// window was closed. The screen of the end is recorded.
int runPrograms(std::string_view first, std::span<const ProgramEntry> programs,
                ProgramContext& context);

}  // namespace qelt
