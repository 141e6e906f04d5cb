// The `qelt import-tntp` command: a TNTP network made ready for netsel in a home directory.
#pragma once

#include <string>
#include <vector>

namespace qelt {

// Runs `qelt import-tntp` with the arguments that follow the command name: HOME --net FILE
// --trips FILE [--nodes FILE] --name NAME and the unit options. Prints a short summary on
// standard output, or one line on standard error. Returns the exit status: 0 imported, 1 bad
// input (nothing written), 2 a usage error.
int runImportTntp(const std::vector<std::string>& args);

}  // namespace qelt
