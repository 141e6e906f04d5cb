/*
 * Turns the unfinished scenarios of a study into two sbatch calls, first the job array and then
 * the collect job that depends on it. The scenarios are mapped to task indexes, the output
 * directory is checked, and a dry run stops there after printing. A real run first asks Slurm
 * about the recorded submission, then writes and submits each script in turn. The record is
 * written after each successful submission, so it names the array even when the collect job fails.
 */
#include "commands/study/SlurmSubmit.h"

#include <algorithm>
#include <cstdio>

#include "commands/study/ExternalCommand.h"
#include "commands/study/ShellWords.h"
#include "commands/study/SlurmJobScripts.h"
#include "commands/study/SlurmSubmissionRecord.h"
#include "commands/study/SlurmTaskStates.h"
#include "commands/study/StepCache.h"
#include "shell/FatalError.h"

namespace qelt::study {

namespace fs = std::filesystem;

namespace {

// The options go before the script, since sbatch passes whatever follows the script's name to the
// script. On the command line they also override the script's #SBATCH lines. Both jobs get the
// same options.
std::vector<std::string> sbatchCommand(const SlurmRequest& request, const fs::path& script) {
  std::vector<std::string> argv = {"sbatch", "--parsable"};
  argv.insert(argv.end(), request.sbatchOptions.begin(), request.sbatchOptions.end());
  argv.push_back(script.string());
  return argv;
}

std::string commandText(const std::vector<std::string>& argv) {
  std::string text;
  for (const std::string& arg : argv) text += (text.empty() ? "" : " ") + shellQuoted(arg);
  return text;
}

// The job id sbatch --parsable printed ("ID" or "ID;CLUSTER"), or an empty text with the one line
// that says why there is none.
std::string submit(const std::vector<std::string>& argv, const std::string& what,
                   std::string& problem) {
  // An id counts only when sbatch exits with 0 and the text before ";" or the line end is all
  // digits: "123;east" gives "123". Otherwise the reason is the last message on stderr, then on
  // stdout, then the exit status.
  const CommandOutput sbatch = runExternalCommand(argv);
  if (!sbatch.isFound) {
    problem = "sbatch is not on PATH; submitting a study needs Slurm's commands";
    return "";
  }
  std::string id = sbatch.out.substr(0, sbatch.out.find_first_of(";\n"));
  const bool isId = !id.empty() && id.find_first_not_of("0123456789") == std::string::npos;
  if (sbatch.status == 0 && isId) return id;
  std::string reason = lastMessageLine(sbatch.err);
  if (reason.empty()) reason = lastMessageLine(sbatch.out);
  if (reason.empty()) reason = "exit status " + std::to_string(sbatch.status);
  problem = "sbatch refused " + what + ": " + reason;
  return "";
}

// The link gives the absolute path of the running program, however it was started, so the job does
// not depend on PATH.
fs::path executablePath() {
  std::error_code error;
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (error) throw FatalError("/proc/self/exe", "cannot find the qelt executable");
  return executable;
}

}  // namespace

int submitStudyToSlurm(const SlurmRequest& request, const fs::path& studyFile,
                       const fs::path& outDir, const std::vector<bool>& isComplete) {
  const int scenarios = static_cast<int>(isComplete.size());
  SlurmStudyJob job;
  job.executable = executablePath();
  job.studyFile = fs::absolute(studyFile).lexically_normal();
  job.outDir = fs::absolute(outDir).lexically_normal();
  // Never more tasks than scenarios, and at least 1. With no count requested, 10 scenarios give 10
  // tasks and 2500 give 1000.
  job.tasks = std::max(1, std::min(request.tasks > 0 ? request.tasks : maxSlurmTasks, scenarios));
  int unfinished = 0;
  for (int k = 0; k < scenarios; ++k) {
    if (isComplete[static_cast<std::size_t>(k)]) continue;
    ++unfinished;
    // Scenarios are dealt out in turn, and SlurmOutcomes::unfinished repeats this formula, so the
    // two must change together. With 4 tasks, scenarios 1, 5 and 9 (from 0) belong to task 2; if 1
    // and 5 are unfinished, that index is still listed once.
    const int index = k % job.tasks + 1;
    if (std::find(job.taskIndexes.begin(), job.taskIndexes.end(), index) == job.taskIndexes.end())
      job.taskIndexes.push_back(index);
  }
  // Indexes are found in scenario order, which can wrap: with 4 tasks, unfinished scenarios 3 and
  // 4 give 4, then 1. arrayIndexesText needs them rising.
  std::sort(job.taskIndexes.begin(), job.taskIndexes.end());
  // Checked ahead of the dry run, so a dry run refuses the same directories as a real one.
  if (const auto problem = sbatchLineProblem(job.outDir))
    throw FatalError(job.outDir.string(), *problem);
  const fs::path tasksScript = slurmDir(job.outDir) / "tasks.sh";
  const fs::path collectJobScript = slurmDir(job.outDir) / "collect.sh";

  if (request.isDryRun) {
    std::printf("# %s\n%s", commandText(sbatchCommand(request, tasksScript)).c_str(),
                taskArrayScript(job).c_str());
    std::printf("# %s, ARRAY_JOB_ID the job id sbatch gives the array\n%s",
                commandText(sbatchCommand(request, collectJobScript)).c_str(),
                collectScript(job, "ARRAY_JOB_ID").c_str());
    return 0;
  }

  // A second array would work in the same output directory as the first, so one queued or running
  // task is enough to stop. With no readable record, or no states from Slurm, the submission goes
  // ahead.
  if (const auto last = readSlurmSubmission(job.outDir)) {
    for (const auto& [index, state] : queryTaskStates(last->arrayJobId)) {
      if (!isInQueue(state)) continue;
      std::fprintf(stderr,
                   "qelt study: %s: job array %s of this output directory is still in the queue "
                   "(task %d %s); wait for it or scancel %s\n",
                   job.outDir.c_str(), last->arrayJobId.c_str(), index, state.c_str(),
                   last->arrayJobId.c_str());
      return 1;
    }
  }

  // The directory must exist before the jobs start, because Slurm opens their log files in it.
  fs::create_directories(slurmDir(job.outDir));
  writeTextFile(tasksScript, taskArrayScript(job));
  std::string problem;
  SlurmSubmission submission{"", job.tasks, job.taskIndexes, ""};
  submission.arrayJobId = submit(sbatchCommand(request, tasksScript), "the job array", problem);
  if (submission.arrayJobId.empty()) {
    std::fprintf(stderr, "qelt study: %s\n", problem.c_str());
    return 1;
  }
  // Kept before the collect job is submitted: it may start at once, and reads it.
  writeSlurmSubmission(job.outDir, submission);
  std::printf(
      "qelt study: job array %s submitted: tasks %s of %d for the %d unfinished of %d scenarios, "
      "logs in %s\n",
      submission.arrayJobId.c_str(), arrayIndexesText(job.taskIndexes).c_str(), job.tasks,
      unfinished, scenarios, slurmDir(job.outDir).c_str());

  // Written only now because its dependency line needs the array's id.
  writeTextFile(collectJobScript, collectScript(job, submission.arrayJobId));
  submission.collectJobId =
      submit(sbatchCommand(request, collectJobScript), "the collect job", problem);
  // The array stays submitted and recorded here; only the collecting is left to be done by hand,
  // with the printed command.
  if (submission.collectJobId.empty()) {
    std::fprintf(stderr, "qelt study: %s; qelt study %s --out %s --collect writes study.csv\n",
                 problem.c_str(), shellQuoted(job.studyFile.string()).c_str(),
                 shellQuoted(job.outDir.string()).c_str());
    return 1;
  }
  writeSlurmSubmission(job.outDir, submission);
  std::printf("qelt study: collect job %s writes %s when every task has ended\n",
              submission.collectJobId.c_str(), (job.outDir / "study.csv").c_str());
  return 0;
}

}  // namespace qelt::study
