// The thranal program (being built).
#include "programs/ProgramTable.h"
#include "shell/FatalError.h"

namespace qelt {

void thranal(ProgramContext&) { throw FatalError({}, "this program is not built yet"); }

}  // namespace qelt
