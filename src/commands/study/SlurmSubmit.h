// `qelt study FILE --slurm`: the unfinished scenarios of a study submitted as a Slurm job array
// with a dependent job that collects study.csv.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qelt::study {

struct SlurmRequest {
  int tasks = 0;  // 0: one per scenario, at most maxSlurmTasks
  std::vector<std::string> sbatchOptions;
  bool isDryRun = false;
};

// Slurm's default MaxArraySize allows indexes up to 1000.
inline constexpr int maxSlurmTasks = 1000;

// Cuts the study's scenarios into shards as the request says and submits, as one job array, the
// shards that hold a scenario not complete (`isComplete` in the study's order, some false), then
// the collect job; prints the job ids and where the results will be. A dry run prints the
// scripts and the sbatch commands and writes nothing. Returns the exit status: 1 when sbatch is
// missing or refuses, or the last submission of `outDir` is still in the queue. Throws a
// FatalError when a file cannot be written.
int submitStudyToSlurm(const SlurmRequest& request, const std::filesystem::path& studyFile,
                       const std::filesystem::path& outDir, const std::vector<bool>& isComplete);

}  // namespace qelt::study
