/*
 * Asks Slurm how the tasks of a job array stand and turns the answer into row statuses. The output
 * of scontrol and of sacct is parsed into the same map from array index to state, with index
 * ranges spread over their single indexes. SlurmOutcomes reads the recorded submission, queries
 * the states once and finds each scenario's task from its position in the study. isInQueue serves
 * the submission side, which must not start a second array over a live one.
 */
#include "commands/study/SlurmTaskStates.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "commands/study/ExternalCommand.h"
#include "commands/study/SlurmJobScripts.h"
#include "commands/study/StudyTable.h"

namespace qelt::study {

namespace {

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) result.push_back(line);
  return result;
}

// The value of the field NAME=VALUE of a blank-separated record, or empty.
std::string fieldOf(const std::string& record, const std::string& name) {
  std::istringstream words(record);
  for (std::string word; words >> word;) {
    // The name must start the word and be followed by "=", so asking for JobId does not match
    // ArrayJobId=7. A value ends at the first blank.
    if (word.compare(0, name.size() + 1, name + "=") == 0) return word.substr(name.size() + 1);
  }
  return "";
}

// Gives every index in the list the same state, replacing an earlier one. A text that is not an
// index list changes nothing.
void setStates(std::map<int, std::string>& states, const std::string& indexes,
               const std::string& state) {
  if (const auto list = parseArrayIndexes(indexes)) {
    for (int index : *list) states[index] = state;
  }
}

}  // namespace

std::map<int, std::string> scontrolTaskStates(const std::string& text,
                                              const std::string& arrayJobId) {
  std::map<int, std::string> states;
  for (const std::string& record : lines(text)) {
    // Records of other jobs, and those without the field, are passed over.
    if (fieldOf(record, "ArrayJobId") != arrayJobId) continue;
    setStates(states, fieldOf(record, "ArrayTaskId"), fieldOf(record, "JobState"));
  }
  return states;
}

std::map<int, std::string> sacctTaskStates(const std::string& text, const std::string& arrayJobId) {
  std::map<int, std::string> states;
  // The underscore belongs to the prefix so that job 123 does not take the lines of job 1234. For
  // job 123, "123_[2-4]|PENDING" sets tasks 2, 3 and 4 to PENDING.
  const std::string prefix = arrayJobId + "_";
  for (const std::string& line : lines(text)) {
    const auto bar = line.find('|');
    if (bar == std::string::npos || line.compare(0, prefix.size(), prefix) != 0) continue;
    std::string indexes = line.substr(prefix.size(), bar - prefix.size());
    // A range not yet started is written "[2-4]".
    if (!indexes.empty() && indexes.front() == '[' && indexes.back() == ']')
      indexes = indexes.substr(1, indexes.size() - 2);
    std::string state = line.substr(bar + 1);
    while (!state.empty() && (state.back() == ' ' || state.back() == '\r')) state.pop_back();
    setStates(states, indexes, state);
  }
  return states;
}

std::map<int, std::string> queryTaskStates(const std::string& arrayJobId) {
  const CommandOutput scontrol = runExternalCommand({"scontrol", "show", "job", arrayJobId, "-o"});
  std::map<int, std::string> states;
  if (scontrol.status == 0) states = scontrolTaskStates(scontrol.out, arrayJobId);
  const CommandOutput sacct =
      runExternalCommand({"sacct", "-j", arrayJobId, "-X", "-n", "-P", "-o", "JobID,State"});
  // merge keeps the entries already there, so scontrol's state wins and sacct only adds tasks that
  // scontrol did not report.
  if (sacct.status == 0) states.merge(sacctTaskStates(sacct.out, arrayJobId));
  return states;
}

bool isInQueue(const std::string& state) {
  // Only the first word counts: "CANCELLED by 0" is compared as "CANCELLED" and is not in the
  // queue. An unknown or empty state is not either.
  const std::string word = state.substr(0, state.find(' '));
  for (const char* queued :
       {"PENDING", "RUNNING", "SUSPENDED", "CONFIGURING", "COMPLETING", "REQUEUED", "REQUEUE_HOLD",
        "REQUEUE_FED", "RESIZING", "SIGNALING", "STAGE_OUT", "STOPPED"}) {
    if (word == queued) return true;
  }
  return false;
}

RowStatus unfinishedRowStatus(const std::string& taskName,
                              const std::optional<std::string>& state) {
  if (!state) return {statusMissing, "Slurm has no record of task " + taskName};
  std::string status = state->substr(0, state->find(' '));
  // A task that completed did not run this scenario to its end: "not run", with Slurm's word.
  if (status == "COMPLETED" || status.empty())
    return {statusMissing, "Slurm task " + taskName + ": " + *state};
  // Lower case with blanks for underscores: "NODE_FAIL" becomes "node fail". The message keeps
  // Slurm's full text, such as who cancelled the task.
  std::transform(status.begin(), status.end(), status.begin(), [](char c) {
    return c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  return {status, "Slurm task " + taskName + ": " + *state};
}

SlurmOutcomes::SlurmOutcomes(std::filesystem::path outDir) : outDir_(std::move(outDir)) {}

RowStatus SlurmOutcomes::unfinished(std::size_t scenario) {
  if (!isAsked_) {
    // Set before asking, so a missing record or an empty answer is not asked for again at every
    // row.
    isAsked_ = true;
    submission_ = readSlurmSubmission(outDir_);
    if (submission_) states_ = queryTaskStates(submission_->arrayJobId);
  }
  if (!submission_) return {statusMissing, ""};
  // The same dealing as in submitStudyToSlurm: with 4 tasks, scenario 5 belongs to task 2.
  const int index = static_cast<int>(scenario % static_cast<std::size_t>(submission_->tasks)) + 1;
  const auto& submitted = submission_->taskIndexes;
  // The last array did not run this shard, so Slurm has nothing to say of it and the message stays
  // empty.
  if (std::find(submitted.begin(), submitted.end(), index) == submitted.end())
    return {statusMissing, ""};
  const auto state = states_.find(index);
  // A submitted task missing from the map is passed on as no state, which gives the message that
  // Slurm has no record of it.
  return unfinishedRowStatus(
      submission_->arrayJobId + "_" + std::to_string(index),
      state == states_.end() ? std::nullopt : std::optional<std::string>(state->second));
}

}  // namespace qelt::study
