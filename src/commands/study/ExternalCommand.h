// Runs another program (Slurm's sbatch, scontrol, sacct) and keeps what it printed.
#pragma once

#include <string>
#include <vector>

namespace qelt::study {

struct CommandOutput {
  bool isFound = true;  // false when the program is not on PATH
  int status = -1;      // its exit status; -1 when a signal ended it
  std::string out;
  std::string err;
};

// Runs `argv` (argv[0] looked up on PATH) with standard input empty and waits for it.
CommandOutput runExternalCommand(const std::vector<std::string>& argv);

// The last line of `text` that is not blank, without a leading "PROGRAM: error: ".
std::string lastMessageLine(const std::string& text);

}  // namespace qelt::study
