/*
 * Holds the fixed table that pairs each program name with its main flow and the access to the home
 * declared for it, so the launcher can look programs up by name.
 */
#include "programs/ProgramTable.h"

#include <array>

namespace qelt {

std::span<const ProgramEntry> suitePrograms() {
  static constexpr std::array<ProgramEntry, 12> programs{{
      {"mainmenu", mainmenu, HomeAccess::none},
      {"setdirs", setdirs, HomeAccess::write},
      {"netsel", netsel, HomeAccess::write},
      {"flowasg", flowasg, HomeAccess::write},
      {"msgmenu", msgmenu, HomeAccess::read},
      {"msganal", msganal, HomeAccess::write},
      {"msgsim", msgsim, HomeAccess::write},
      {"msgsort", msgsort, HomeAccess::write},
      {"thrmenu", thrmenu, HomeAccess::none},
      {"thranal", thranal, HomeAccess::write},
      {"thrsim", thrsim, HomeAccess::read},
      {"pollthr", pollthr, HomeAccess::write},
  }};
  // The span only points into the array, which is static and so outlives the call.
  return programs;
}

}  // namespace qelt
