// The programs of the suite by name, for the launcher.
#pragma once

#include <span>

#include "shell/Launcher.h"

namespace qelt {

// The twelve programs.
std::span<const ProgramEntry> suitePrograms();

// The main flows of the programs.
void mainmenu(ProgramContext& context);
void setdirs(ProgramContext& context);
void netsel(ProgramContext& context);
void flowasg(ProgramContext& context);
void msgmenu(ProgramContext& context);
void msganal(ProgramContext& context);
void msgsim(ProgramContext& context);
void msgsort(ProgramContext& context);
void thrmenu(ProgramContext& context);
void thranal(ProgramContext& context);
void thrsim(ProgramContext& context);
void pollthr(ProgramContext& context);

// The console demonstration, run as `qelt console-demo`.
void consoleDemo(ProgramContext& context);

}  // namespace qelt
