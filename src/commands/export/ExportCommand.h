// The `qelt export` command: the results of a network's working directory as CSV tables and
// maps that a researcher can take elsewhere.
#pragma once

#include <string>
#include <vector>

namespace qelt {

// Runs `qelt export` with the arguments that follow the command name: DIR [--out OUT]
// [--format LIST]. Prints a line per file written and per result left out on standard output,
// or one line on standard error. Returns the exit status: 0 exported, 1 bad input (a file of the
// network missing or broken, an output that cannot be written), 2 a usage error.
int runExport(const std::vector<std::string>& args);

}  // namespace qelt
