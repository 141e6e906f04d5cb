// The last submission of a study to Slurm, kept in its output directory: the job array, how many
// shards it was cut into and which of them it ran, and the collect job after it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qelt::study {

struct SlurmSubmission {
  std::string arrayJobId;
  int tasks = 1;                 // N of --shard I/N
  std::vector<int> taskIndexes;  // the shards the array ran
  std::string collectJobId;      // empty until the collect job is submitted
};

void writeSlurmSubmission(const std::filesystem::path& outDir, const SlurmSubmission& submission);

// The submission the output directory holds; none when it holds none or one that cannot be read.
std::optional<SlurmSubmission> readSlurmSubmission(const std::filesystem::path& outDir);

}  // namespace qelt::study
