/*
 * Builds the texts of the two job scripts and converts array index lists to text and back. Both
 * scripts share the command of studyCommand and differ in what follows it. Paths in that command
 * are shell-quoted, but the #SBATCH lines hold the output directory bare, so it has to pass
 * sbatchLineProblem before a script is built from it. The functions only return texts and values;
 * writing and submitting them is the caller's work.
 */
#include "commands/study/SlurmJobScripts.h"

#include <algorithm>
#include <cstdlib>

#include "commands/study/ShellWords.h"

namespace qelt::study {

namespace fs = std::filesystem;

namespace {

// A job name from the study file's name: characters other than these become "_".
std::string jobName(const std::string& kind, const SlurmStudyJob& job) {
  std::string name = job.studyFile.stem().string();
  for (char& c : name) {
    const bool isPlain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    if (!isPlain) c = '_';
  }
  return "qelt-" + kind + "-" + name;
}

// The common start of both commands, with no line end so that each script can append its own
// options. With exec the program replaces the shell, so signals reach it directly and its exit
// status is the job's.
std::string studyCommand(const SlurmStudyJob& job) {
  return "exec " + shellQuoted(job.executable.string()) + " study " +
         shellQuoted(job.studyFile.string()) + " --out " + shellQuoted(job.outDir.string());
}

}  // namespace

fs::path slurmDir(const fs::path& outDir) {
  return outDir / "slurm";
}

// The #SBATCH lines stand before the command because sbatch stops looking for them at the first
// command. In the log name Slurm puts the array's job id for %A and the task index for %a. The
// shard index and the thread count are shell variables, read when the task runs; threads fall back
// from the CPUs per task to those on the node, then to 1.
std::string taskArrayScript(const SlurmStudyJob& job) {
  const std::string tasks = std::to_string(job.tasks);
  return "#!/bin/sh\n"
         "# The scenarios of " +
         job.studyFile.filename().string() + " as a Slurm job array: task I runs shard I/" + tasks +
         " into the shared\n"
         "# output directory on the CPUs Slurm gives it. Written by qelt study --slurm.\n"
         "#SBATCH --job-name=" +
         jobName("study", job) + "\n#SBATCH --array=" + arrayIndexesText(job.taskIndexes) +
         "\n#SBATCH --chdir=" + job.outDir.string() +
         "\n#SBATCH --output=" + slurmDir(job.outDir).string() + "/task-%A_%a.out\n" +
         studyCommand(job) + " \\\n  --shard \"$SLURM_ARRAY_TASK_ID/" + tasks +
         "\" --threads \"${SLURM_CPUS_PER_TASK:-${SLURM_CPUS_ON_NODE:-1}}\"\n";
}

// The afterany dependency lets this job start however the tasks ended, so failed or cancelled ones
// do not hold back study.csv.
std::string collectScript(const SlurmStudyJob& job, const std::string& arrayJobId) {
  return "#!/bin/sh\n"
         "# study.csv of " +
         job.studyFile.filename().string() +
         " once every task of its job array has ended, with the status Slurm\n"
         "# gave each unfinished scenario's task. Written by qelt study --slurm.\n"
         "#SBATCH --job-name=" +
         jobName("collect", job) + "\n#SBATCH --dependency=afterany:" + arrayJobId +
         "\n#SBATCH --chdir=" + job.outDir.string() +
         "\n#SBATCH --output=" + slurmDir(job.outDir).string() + "/collect-%j.out\n" +
         studyCommand(job) + " --collect\n";
}

// Joins each run of consecutive indexes, which needs them rising and without duplicates: 2, 5, 6,
// 7 gives "2", then ",5-7". An empty list gives an empty text, which parseArrayIndexes rejects.
std::string arrayIndexesText(const std::vector<int>& indexes) {
  std::string text;
  for (std::size_t k = 0; k < indexes.size();) {
    std::size_t last = k;
    while (last + 1 < indexes.size() && indexes[last + 1] == indexes[last] + 1) ++last;
    if (!text.empty()) text += ",";
    text += std::to_string(indexes[k]);
    if (last > k) text += "-" + std::to_string(indexes[last]);
    k = last + 1;
  }
  return text;
}

std::optional<std::vector<int>> parseArrayIndexes(const std::string& text) {
  const std::string list = text.substr(0, text.find('%'));
  std::vector<int> indexes;
  std::size_t start = 0;
  // The bound includes the end of the list, so an empty text or a trailing comma still yields an
  // empty range, which is refused below.
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string range = list.substr(start, comma - start);
    char* end = nullptr;
    const long first = std::strtol(range.c_str(), &end, 10);
    if (range.empty() || end == range.c_str()) return std::nullopt;
    long last = first;
    if (*end == '-') {
      const char* from = end + 1;
      last = std::strtol(from, &end, 10);
      if (end == from) return std::nullopt;
    }
    // Refuses trailing characters, negative indexes and falling ranges; the cap on the span keeps
    // a damaged text from filling memory with indexes.
    if (*end != '\0' || first < 0 || last < first || last - first > 1000000) return std::nullopt;
    for (long index = first; index <= last; ++index) indexes.push_back(static_cast<int>(index));
    start = comma + 1;
  }
  return indexes;
}

std::optional<std::string> sbatchLineProblem(const fs::path& path) {
  const std::string text = path.string();
  if (text.find_first_of(" \t\n\"'\\%") == std::string::npos) return std::nullopt;
  return "a Slurm job script cannot name this directory: it holds a blank, a quote, a "
         "backslash or \"%\"";
}

}  // namespace qelt::study
