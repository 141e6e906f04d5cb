#include "programs/ProgramTable.h"

#include <array>

namespace qelt {

std::span<const ProgramEntry> suitePrograms() {
  static constexpr std::array<ProgramEntry, 12> programs{{
      {"mainmenu", mainmenu},
      {"setdirs", setdirs},
      {"netsel", netsel},
      {"flowasg", flowasg},
      {"msgmenu", msgmenu},
      {"msganal", msganal},
      {"msgsim", msgsim},
      {"msgsort", msgsort},
      {"thrmenu", thrmenu},
      {"thranal", thranal},
      {"thrsim", thrsim},
      {"pollthr", pollthr},
  }};
  return programs;
}

}  // namespace qelt
