/*
 * Keeps a submission as a small text file in the Slurm directory, one "name value" line per field.
 * Reading looks fields up by name, so their order does not matter, and the index list goes through
 * the same text form as sbatch's --array.
 */
#include "commands/study/SlurmSubmissionRecord.h"

#include <fstream>
#include <map>
#include <sstream>

#include "commands/study/SlurmJobScripts.h"
#include "commands/study/StepCache.h"

namespace qelt::study {

namespace fs = std::filesystem;

namespace {

fs::path recordPath(const fs::path& outDir) {
  return slurmDir(outDir) / "submission";
}

}  // namespace

void writeSlurmSubmission(const fs::path& outDir, const SlurmSubmission& submission) {
  writeTextFile(recordPath(outDir), "array_job " + submission.arrayJobId + "\ntasks " +
                                        std::to_string(submission.tasks) + "\nindexes " +
                                        arrayIndexesText(submission.taskIndexes) +
                                        "\ncollect_job " + submission.collectJobId + "\n");
}

std::optional<SlurmSubmission> readSlurmSubmission(const fs::path& outDir) {
  std::ifstream file(recordPath(outDir));
  if (!file) return std::nullopt;
  std::map<std::string, std::string> fields;
  std::string line;
  while (std::getline(file, line)) {
    // Cuts at the first blank only. An empty collect job id leaves "collect_job " with nothing
    // after the blank, which reads back as an empty value.
    const auto blank = line.find(' ');
    if (blank != std::string::npos) fields[line.substr(0, blank)] = line.substr(blank + 1);
  }
  SlurmSubmission submission;
  // A missing name reads as an empty text. That is accepted for the collect job, which may not be
  // submitted yet, but rejected below for the other fields.
  submission.arrayJobId = fields["array_job"];
  submission.collectJobId = fields["collect_job"];
  const auto indexes = parseArrayIndexes(fields["indexes"]);
  std::istringstream tasks(fields["tasks"]);
  // The task count must be at least 1 because SlurmOutcomes divides by it to find a scenario's
  // task.
  if (submission.arrayJobId.empty() || !indexes || !(tasks >> submission.tasks) ||
      submission.tasks < 1)
    return std::nullopt;
  submission.taskIndexes = *indexes;
  return submission;
}

}  // namespace qelt::study
