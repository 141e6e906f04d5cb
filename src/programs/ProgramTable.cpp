#include "programs/ProgramTable.h"

#include <array>

namespace qelt {

std::span<const ProgramEntry> suitePrograms() {
  static constexpr std::array<ProgramEntry, 12> programs{{
      {"mainmenu", mainmenu},
      {"setdirs", setdirs},
      {"netsel", netsel},
      {"flowasg", nullptr},
      {"msgmenu", nullptr},
      {"msganal", nullptr},
      {"msgsim", nullptr},
      {"msgsort", nullptr},
      {"thrmenu", nullptr},
      {"thranal", nullptr},
      {"thrsim", nullptr},
      {"pollthr", nullptr},
  }};
  return programs;
}

}  // namespace qelt
