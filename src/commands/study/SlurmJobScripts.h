// The two job scripts of a study on Slurm: the job array whose task I of N runs shard I/N of the
// study into the shared output directory, and the job that writes study.csv once every task has
// ended. Their #SBATCH lines name the array, the directories and the logs; whatever the user adds
// with --sbatch goes on sbatch's command line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qelt::study {

struct SlurmStudyJob {
  std::filesystem::path executable;  // the qelt the nodes run, absolute
  std::filesystem::path studyFile;   // absolute
  std::filesystem::path outDir;      // absolute, on a file system every node shares
  int tasks = 1;                     // N of --shard I/N
  std::vector<int> taskIndexes;      // the array's indexes, rising, each from 1 to tasks
};

// The directory of the output directory that holds the scripts, the logs and the submission.
std::filesystem::path slurmDir(const std::filesystem::path& outDir);

std::string taskArrayScript(const SlurmStudyJob& job);

// The collect job's script, after the job array `arrayJobId` (any text, for a dry run).
std::string collectScript(const SlurmStudyJob& job, const std::string& arrayJobId);

// Indexes as sbatch's --array takes them: "1-4", "2,5-7".
std::string arrayIndexesText(const std::vector<int>& indexes);

// The indexes of such a text (a "%LIMIT" suffix ignored); none when it is not one.
std::optional<std::vector<int>> parseArrayIndexes(const std::string& text);

// Why `path` cannot stand in an #SBATCH line (sbatch splits them at blanks, and takes "%" in a
// log name as a pattern); none when it can.
std::optional<std::string> sbatchLineProblem(const std::filesystem::path& path);

}  // namespace qelt::study
