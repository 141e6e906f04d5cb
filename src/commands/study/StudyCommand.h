// `qelt study FILE.toml [--out DIR] [--threads N] [--shard I/N] [--collect]`: every scenario of a
// study file run in one reproducible, resumable run, with study.csv as its table; with `--slurm`,
// the unfinished ones submitted to Slurm as a job array.
#pragma once

#include <string>
#include <vector>

namespace qelt::study {

// Runs the command with its arguments (after "study"); returns the exit status: 0 when every
// scenario is complete, 1 when one failed or the study file is bad, 2 for a usage error.
int runStudy(const std::vector<std::string>& args);

}  // namespace qelt::study
