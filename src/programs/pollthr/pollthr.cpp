// The pollthr program (being built).
#include "programs/ProgramTable.h"
#include "shell/FatalError.h"

namespace qelt {

void pollthr(ProgramContext&) { throw FatalError({}, "this program is not built yet"); }

}  // namespace qelt
