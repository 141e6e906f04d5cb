// The flowasg program (being built).
#include "programs/ProgramTable.h"
#include "shell/FatalError.h"

namespace qelt {

void flowasg(ProgramContext&) { throw FatalError({}, "this program is not built yet"); }

}  // namespace qelt
