// How Slurm left the tasks of a study's job array, and what study.csv says of the scenarios they
// did not finish: the task's state as Slurm reports it ("cancelled", "timeout", ...).
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "commands/study/SlurmSubmissionRecord.h"

namespace qelt::study {

// Slurm's state of each task it reports, by array index ("CANCELLED by 0", "PENDING"), from the
// one-line records of `scontrol show job -o` and from `sacct -X -n -P -o JobID,State`.
std::map<int, std::string> scontrolTaskStates(const std::string& text,
                                              const std::string& arrayJobId);
std::map<int, std::string> sacctTaskStates(const std::string& text, const std::string& arrayJobId);

// The states of the tasks Slurm still knows: scontrol for recent jobs, sacct (where accounting is
// kept) for the others. Empty where neither command is there.
std::map<int, std::string> queryTaskStates(const std::string& arrayJobId);

// Whether a task in `state` may still run: pending, running, suspended, requeued and the like.
bool isInQueue(const std::string& state);

struct RowStatus {
  std::string status;
  std::string message;
};

// The row status of a scenario left unfinished by a task in `state` (none: Slurm has no record).
RowStatus unfinishedRowStatus(const std::string& taskName, const std::optional<std::string>& state);

// The status of each unfinished scenario after the output directory's last submission: the
// state of the task of its shard, asked of Slurm once, when first needed. Without a submission
// every unfinished scenario is "not run".
class SlurmOutcomes {
 public:
  explicit SlurmOutcomes(std::filesystem::path outDir);

  // `scenario` is its index in the study's order.
  RowStatus unfinished(std::size_t scenario);

 private:
  std::filesystem::path outDir_;
  bool isAsked_ = false;
  std::optional<SlurmSubmission> submission_;
  std::map<int, std::string> states_;
};

}  // namespace qelt::study
