// The programs of the suite by name, for the launcher.
#pragma once

#include <span>

#include "shell/Launcher.h"

namespace qelt {

// The twelve programs; those not built yet have no main.
std::span<const ProgramEntry> suitePrograms();

// The main flows of the programs.
void mainmenu(ProgramContext& context);
void setdirs(ProgramContext& context);
void netsel(ProgramContext& context);

// The console demonstration, run as `qelt console-demo`.
void consoleDemo(ProgramContext& context);

}  // namespace qelt
