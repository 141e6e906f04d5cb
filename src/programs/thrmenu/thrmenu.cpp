// The menu of the ALOHA throughput calculations. It reads no file: its home stays empty, so the
// programs it starts are looked up in the current directory.
#include "programs/ProgramTable.h"
#include "programs/submenu/SubMenu.h"
#include "shell/ProgramStart.h"

namespace qelt {

void thrmenu(ProgramContext& context) {
  Console& console = context.console;
  const double option =
      askSubMenuOption(console, {"     CALCULATION OF THROUGHPUT (ALOHA/supply)               ",
                                 "     [1]  ANALYTICAL MODEL                                  ",
                                 "     [2]  SIMULATION MODEL                                  "});
  const std::string home;  // never filled
  if (option == 1) startProgram(home, "thranal");
  if (option == 2) startProgram(home, "thrsim");
  console.clearScreen();
  startProgram(home, "mainmenu");
}

}  // namespace qelt
