// qelt study --slurm. Against stand-ins for sbatch and scontrol: the scripts, the shards submitted,
// the options passed, the refusals and the states in study.csv. On a one-node Slurm of the test's
// own: the example study as a job array of four tasks gives the bytes of a local run; a task
// cancelled while it runs leaves its unfinished scenarios marked with Slurm's state, and the same
// command again submits only their shard.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <thread>

#include "LocalSlurm.h"
#include "RunQelt.h"

namespace qelt::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Every file of an output directory but the Slurm scripts and logs and the lock files, with its
// contents, by relative path.
std::map<std::string, std::string> resultsOf(const fs::path& out) {
  // A map orders the files by relative path, so two trees compare with == whatever order the
  // directories were walked in.
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(out)) {
    // Paths relative to `out` make output directories of different names comparable. The rfind
    // below tests for a prefix, and its slash limits it to the contents of the slurm folder.
    const std::string name = fs::relative(entry.path(), out).string();
    if (!entry.is_regular_file() || entry.path().extension() == ".lock" ||
        name.rfind("slurm/", 0) == 0)
      continue;
    tree[name] = readFile(entry.path());
  }
  return tree;
}

// The number printed after `label` ("job array 12" -> "12"), or empty.
std::string idAfter(const std::string& text, const std::string& label) {
  const auto at = text.find(label);
  if (at == std::string::npos) return "";
  const auto start = at + label.size();
  // In "collect job 102 writes" with the label "collect job ", start is 12 and the next non-digit
  // is at 15, which gives "102". The label must include the space, or the result is empty. An id
  // at the end of the text works too, since the length is then cut to what is left.
  return text.substr(start, text.find_first_not_of("0123456789", start) - start);
}

// The fields of study.csv's rows (no field of the example is quoted).
std::vector<std::vector<std::string>> tableRows(const fs::path& csv) {
  std::istringstream lines(readFile(csv));
  std::vector<std::vector<std::string>> rows;
  std::string line;
  // Drops the header line, so row 0 is the first scenario.
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    // Starting with one empty field keeps empty columns: "a,,b," gives four fields, the last one
    // empty. The tests depend on that, as the last column is empty for a finished scenario.
    std::vector<std::string> fields(1);
    for (char c : line) {
      if (c == ',') {
        fields.emplace_back();
      } else {
        fields.back() += c;
      }
    }
    rows.push_back(fields);
  }
  return rows;
}

// Tells a file that was left alone from one made anew with the same bytes, which comparing
// contents would miss. A file that cannot be examined gives 0.
ino_t inodeOf(const fs::path& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Stand-ins for Slurm's commands in a directory that is the whole PATH: sbatch keeps its
// arguments in "calls", a line per call, and answers with job ids from 101 as --parsable does, or
// with $FAKE_SBATCH_ERROR; scontrol prints $FAKE_SCONTROL; sacct knows nothing.
class StudyOnSlurm : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = initHome(::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::copy_file(QELT_EXAMPLES "/sample-study.toml", home_ / "sample-study.toml");
    fake_ = home_ / "fake-slurm";
    fs::create_directories(fake_);
    // The id is 101 plus the number of lines already in "calls", so the first call answers 101 and
    // the second 102. The line is added before the error check, so a refused call is recorded as
    // well. The script keeps to commands built into the shell, because PATH holds nothing but
    // these three files.
    writeFile(fake_ / "sbatch",
              "#!/bin/sh\nn=101\n[ -f \"$FAKE_SLURM/calls\" ] && while read -r line; do "
              "n=$((n + 1)); done < \"$FAKE_SLURM/calls\"\necho \"$*\" >> \"$FAKE_SLURM/calls\"\n"
              "if [ -n \"$FAKE_SBATCH_ERROR\" ]; then echo \"sbatch: error: $FAKE_SBATCH_ERROR\" "
              ">&2; exit 1; fi\necho \"$n\"\n");
    // The answer is the same whatever the arguments. An empty or unset FAKE_SCONTROL makes the
    // command fail, as when Slurm has no such job.
    writeFile(
        fake_ / "scontrol",
        "#!/bin/sh\n[ -n \"$FAKE_SCONTROL\" ] || exit 1\nprintf '%s\\n' \"$FAKE_SCONTROL\"\n");
    writeFile(fake_ / "sacct", "#!/bin/sh\nexit 1\n");
    // writeFile creates plain files, and without the execute permission they could not be run from
    // PATH.
    for (const char* name : {"sbatch", "scontrol", "sacct"})
      fs::permissions(fake_ / name, fs::perms(0755));
  }

  RunResult study(const std::vector<std::string>& args,
                  std::vector<std::pair<std::string, std::string>> environment = {}) {
    std::vector<std::string> all = {"study", "sample-study.toml"};
    all.insert(all.end(), args.begin(), args.end());
    // Set in this order, so that a PATH of `environment` wins.
    environment.insert(environment.begin(),
                       {{"PATH", fake_.string()}, {"FAKE_SLURM", fake_.string()}});
    // The FAKE_ variables are meant for the scripts, which get them through the environment that
    // qelt passes on to its own children.
    return run(qeltExecutable(), all, home_, 60, environment);
  }

  std::string calls() const { return readFile(fake_ / "calls"); }

  fs::path home_;
  fs::path fake_;
};

TEST_F(StudyOnSlurm, ADryRunPrintsBothScriptsAndTheirCommandsAndWritesNothing) {
  const RunResult dry = study({"--slurm", "--tasks", "4", "--dry-run", "--sbatch", "-p short"});
  ASSERT_EQ(dry.status, 0) << dry.err;
  const std::string out = (home_ / "sample-study").string();
  const std::string qelt = qeltExecutable().string();
  // Each piece must occur somewhere in the output. In the job, a task id of 2 turns the shard into
  // "2/4", and the thread count falls back from the CPUs per task to the CPUs on the node and then
  // to 1. The array's id is not known in a dry run, so the collect script shows ARRAY_JOB_ID. One
  // literal is wrapped in std::string because the elements of the list must have one type.
  for (const std::string& line :
       {"# sbatch --parsable -p short " + out + "/slurm/tasks.sh\n#!/bin/sh\n",
        "#SBATCH --array=1-4\n#SBATCH --chdir=" + out + "\n#SBATCH --output=" + out +
            "/slurm/task-%A_%a.out\n",
        "exec " + qelt + " study " + (home_ / "sample-study.toml").string() + " --out " + out +
            " \\\n  --shard \"$SLURM_ARRAY_TASK_ID/4\" --threads "
            "\"${SLURM_CPUS_PER_TASK:-${SLURM_CPUS_ON_NODE:-1}}\"\n",
        "# sbatch --parsable -p short " + out + "/slurm/collect.sh, ARRAY_JOB_ID",
        std::string("#SBATCH --dependency=afterany:ARRAY_JOB_ID\n"),
        "--out " + out + " --collect\n"}) {
    EXPECT_NE(dry.out.find(line), std::string::npos) << line << "\nnot in\n" << dry.out;
  }
  // Neither the output directory nor a record of a call exists, so the dry run wrote no results
  // and did not reach sbatch.
  EXPECT_FALSE(fs::exists(home_ / "sample-study"));
  EXPECT_FALSE(fs::exists(fake_ / "calls"));
}

TEST_F(StudyOnSlurm, OnlyTheShardsWithUnfinishedScenariosAreSubmittedAndTheirStatesCollected) {
  // Shard i of 4 takes the scenarios i, i+4 and i+8 of the 12. Running 1 and 3 here finishes six
  // and leaves the six of shards 2 and 4.
  for (const char* shard : {"1/4", "3/4"})
    ASSERT_EQ(study({"--shard", shard, "--out", "part"}).status, 0);
  // The value of --sbatch is one argument with quotes inside, so qelt itself has to split it. The
  // same vector is used again below to repeat the command exactly.
  const std::vector<std::string> submit = {"--slurm",
                                           "--tasks",
                                           "4",
                                           "--out",
                                           "part",
                                           "--sbatch",
                                           "--partition=short --time='0:10:00' -J \"my study\""};
  const RunResult submitted = study(submit);
  ASSERT_EQ(submitted.status, 0) << submitted.err;
  const std::string slurm = (home_ / "part" / "slurm").string();
  EXPECT_EQ(submitted.out,
            "qelt study: job array 101 submitted: tasks 2,4 of 4 for the 6 unfinished of 12 "
            "scenarios, logs in " +
                slurm + "\nqelt study: collect job 102 writes " + (home_ / "part").string() +
                "/study.csv when every task has ended\n");
  // The options reach sbatch as the shell splits them, for both jobs.
  EXPECT_EQ(calls(), "--parsable --partition=short --time=0:10:00 -J my study " + slurm +
                         "/tasks.sh\n--parsable --partition=short --time=0:10:00 -J my study " +
                         slurm + "/collect.sh\n");
  EXPECT_NE(readFile(slurm + "/tasks.sh").find("#SBATCH --array=2,4\n"), std::string::npos);
  // With afterany the collect job starts once the tasks have ended, whether or not they succeeded,
  // so failed tasks get into the table too.
  EXPECT_NE(readFile(slurm + "/collect.sh").find("#SBATCH --dependency=afterany:101\n"),
            std::string::npos);

  // While a task of the array is in the queue, the same command submits nothing.
  const RunResult queued = study(
      submit, {{"FAKE_SCONTROL", "JobId=101 ArrayJobId=101 ArrayTaskId=2,4 JobState=PENDING"}});
  EXPECT_EQ(queued.status, 1);
  EXPECT_EQ(queued.err, "qelt study: " + (home_ / "part").string() +
                            ": job array 101 of this output directory is still in the queue (task "
                            "2 PENDING); wait for it or scancel 101\n");
  const std::string callsSoFar = calls();
  // Still the two lines of the first submission: the refusal came before any call of sbatch.
  EXPECT_EQ(std::count(callsSoFar.begin(), callsSoFar.end(), '\n'), 2) << callsSoFar;

  // Task 2 ran out of time; task 4's record is gone (cancelled before it started).
  const RunResult collect =
      study({"--out", "part", "--collect"},
            {{"FAKE_SCONTROL",
              "JobId=103 ArrayJobId=101 ArrayTaskId=2 JobState=TIMEOUT Reason=TimeLimit\n"
              "JobId=101 ArrayJobId=101 ArrayTaskId=3 JobState=COMPLETED Reason=None"}});
  // The table is written although the status is 1, which says that some scenarios are unfinished.
  EXPECT_EQ(collect.status, 1);
  const auto rows = tableRows(home_ / "part" / "study.csv");
  ASSERT_EQ(rows.size(), 12u);
  // Indexed by k % 4, because row k belongs to task k % 4 + 1: row 5 gives index 1, hence task 2
  // and its timeout. Task 2's record has the job id 103, yet the message names it 101_2, after its
  // array job and task ids. Task 4 is in no record, and sacct fails here.
  const std::vector<std::string> expected[] = {{"done", ""},
                                               {"timeout", "Slurm task 101_2: TIMEOUT"},
                                               {"done", ""},
                                               {"not run", "Slurm has no record of task 101_4"}};
  for (std::size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(k);
    // The last two columns are the status and the reason.
    EXPECT_EQ(rows[k][rows[k].size() - 2], expected[k % 4][0]);
    EXPECT_EQ(rows[k].back(), expected[k % 4][1]);
  }
}

TEST_F(StudyOnSlurm, ACompleteStudyIsNotSubmittedAgain) {
  ASSERT_EQ(study({}).status, 0);
  // Kept to show below that a submission with nothing to do leaves the table as it was.
  const std::string table = readFile(home_ / "sample-study" / "study.csv");
  const RunResult again = study({"--slurm"});
  EXPECT_EQ(again.status, 0) << again.err;
  // Just the first line is compared; if there is no line break, substr takes the whole text.
  EXPECT_EQ(again.out.substr(0, again.out.find('\n')),
            "qelt study: every scenario of sample-study.toml is complete; nothing to submit");
  EXPECT_FALSE(fs::exists(fake_ / "calls"));
  EXPECT_EQ(readFile(home_ / "sample-study" / "study.csv"), table);
}

TEST_F(StudyOnSlurm, AMissingOrRefusingSbatchAndBadOptionsGetOneLine) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> environment;
    // 1 when Slurm's command is missing or refuses, 2 when the command line itself is not
    // accepted.
    int status;
    std::string firstLine;
  };
  const std::vector<Case> cases = {
      {"no sbatch",
       {"--slurm"},
       {{"PATH", "/nonexistent"}},
       1,
       "qelt study: sbatch is not on PATH; submitting a study needs Slurm's commands"},
      {"sbatch refuses",
       {"--slurm"},
       {{"FAKE_SBATCH_ERROR", "Batch job submission failed: Invalid partition name specified"}},
       1,
       "qelt study: sbatch refused the job array: Batch job submission failed: Invalid partition "
       "name specified"},
      {"--tasks alone",
       {"--tasks", "4"},
       {},
       2,
       "qelt study: --tasks, --sbatch and --dry-run go with --slurm"},
      {"--slurm with --shard",
       {"--slurm", "--shard", "1/2"},
       {},
       2,
       "qelt study: --slurm sets the shards and threads of its tasks itself; leave out "
       "--collect, --shard and --threads"},
      {"no tasks",
       {"--slurm", "--tasks", "0"},
       {},
       2,
       "qelt study: --tasks needs a whole number from 1 to 1000, not \"0\""},
      {"open quote",
       {"--slurm", "--sbatch", "-p 'short"},
       {},
       2,
       "qelt study: --sbatch has a quote left open: -p 'short"},
  };
  for (const Case& bad : cases) {
    SCOPED_TRACE(bad.what);
    const RunResult result = study(bad.args, bad.environment);
    EXPECT_EQ(result.status, bad.status);
    EXPECT_EQ(result.err.substr(0, result.err.find('\n')), bad.firstLine);
    // The cases share one home, so a submission recorded by one of them could change what the next
    // one gets.
    EXPECT_FALSE(fs::exists(home_ / "sample-study" / "slurm" / "submission"));
  }
}

class SlurmConcurrentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string whyNot;
    slurm_ = LocalSlurm::start(whyNot);
    // GTEST_SKIP leaves SetUp at once and the test body does not run, so slurm_ can be used there
    // without a check.
    if (!slurm_) GTEST_SKIP() << "no Slurm of the test's own: " << whyNot;
    home_ = initHome(::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::copy_file(QELT_EXAMPLES "/sample-study.toml", home_ / "sample-study.toml");
    // This local run is the reference whose files both tests compare with the cluster's.
    const RunResult local =
        run(qeltExecutable(), {"study", "sample-study.toml", "--out", "local"}, home_);
    ASSERT_EQ(local.status, 0) << local.err;
  }

  // Calling this twice with the same `out` repeats the same command, which is how a study is
  // resumed.
  RunResult submit(const std::string& out) {
    return run(qeltExecutable(),
               {"study", "sample-study.toml", "--slurm", "--tasks", "4", "--out", out}, home_, 60,
               slurm_->environment());
  }

  std::unique_ptr<LocalSlurm> slurm_;
  fs::path home_;
};

TEST_F(SlurmConcurrentTest, TheExampleAsFourTasksGivesTheBytesOfALocalRun) {
  const RunResult submitted = submit("cluster");
  ASSERT_EQ(submitted.status, 0) << submitted.err;
  const std::string array = idAfter(submitted.out, "job array ");
  const std::string collect = idAfter(submitted.out, "collect job ");
  ASSERT_FALSE(array.empty() || collect.empty()) << submitted.out;
  EXPECT_NE(submitted.out.find("tasks 1-4 of 4 for the 12 unfinished of 12 scenarios"),
            std::string::npos)
      << submitted.out;

  // Waiting for the collect job is enough: it depends on the whole array, so the tasks have ended
  // before it starts.
  EXPECT_EQ(slurm_->waitForEnd(collect), "COMPLETED");
  for (int task = 1; task <= 4; ++task) {
    EXPECT_EQ(slurm_->jobState(array + "_" + std::to_string(task)), "COMPLETED") << task;
  }
  ASSERT_TRUE(fs::exists(home_ / "cluster" / "study.csv"));
  EXPECT_EQ(readFile(home_ / "cluster" / "study.csv"), readFile(home_ / "local" / "study.csv"));
  // EXPECT_TRUE rather than EXPECT_EQ, which would print the contents of every file when the trees
  // differ.
  EXPECT_TRUE(resultsOf(home_ / "cluster") == resultsOf(home_ / "local"))
      << "the scenarios' and steps' files differ from the local run's";
}

TEST_F(SlurmConcurrentTest, ACancelledTaskIsMarkedAndTheSameCommandFinishesOnlyWhatItLeft) {
  // Task 2 of 4 runs the scenarios 2, 6 and 10 of the table, one after the other on its one CPU.
  // Holding the lock of scenario 6 keeps the task waiting there, after scenario 2, until the
  // test cancels it.
  const std::vector<std::vector<std::string>> localRows = tableRows(home_ / "local" / "study.csv");
  ASSERT_EQ(localRows.size(), 12u);
  const fs::path out = home_ / "cluster";
  // qelt has not run for this output directory yet, so the folder for the lock file has to be made
  // here.
  fs::create_directories(out / "scenarios");
  // Row index 5 is scenario 6, and its first field names the lock file. O_CLOEXEC matters because
  // a flock lock belongs to the open file that a forked child shares: a program started later
  // would otherwise keep the lock held after the close below.
  const int lock = open((out / "scenarios" / (localRows[5][0] + ".lock")).c_str(),
                        O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);

  const RunResult first = submit("cluster");
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string array = idAfter(first.out, "job array ");
  const fs::path taskLog = out / "slurm" / ("task-" + array + "_2.out");
  bool isWaiting = false;
  // At most 1200 rounds of 50 ms, about a minute. Until the task starts its log does not exist and
  // reads as empty, so the loop goes on.
  for (int k = 0; k < 1200 && !isWaiting; ++k) {
    isWaiting = readFile(taskLog).find("being written by another run") != std::string::npos;
    if (!isWaiting) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(isWaiting) << "task 2 never reached the held scenario: " << readFile(taskLog);
  EXPECT_EQ(slurm_->command("scancel", {array + "_2"}).status, 0);
  EXPECT_EQ(slurm_->waitForEnd(array + "_2"), "CANCELLED");
  // Released only after the task has ended; earlier, the task could take the lock and finish
  // scenario 6. The second submission needs it free.
  close(lock);
  // The collect job ends as failed: not every scenario is complete.
  EXPECT_EQ(slurm_->waitForEnd(idAfter(first.out, "collect job ")), "FAILED");

  const std::vector<std::vector<std::string>> rows = tableRows(out / "study.csv");
  ASSERT_EQ(rows.size(), 12u);
  // The inode of each finished scenario's ".complete" file by row index, compared after the second
  // submission.
  std::map<std::size_t, ino_t> completeMarks;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(k);
    // Rows 5 and 9 are scenario 6, where the task was waiting, and scenario 10, which it had not
    // reached. Scenario 2, row 1, was finished before the cancellation and counts as done.
    const bool isLeft = k == 5 || k == 9;
    const std::string& status = rows[k][rows[k].size() - 2];
    EXPECT_EQ(status, isLeft ? "cancelled" : "done");
    EXPECT_EQ(rows[k].back(), isLeft ? "Slurm task " + array + "_2: CANCELLED" : "");
    if (!isLeft) {
      EXPECT_EQ(rows[k], localRows[k]);
      completeMarks[k] = inodeOf(out / "scenarios" / rows[k][0] / ".complete");
    }
  }

  const RunResult again = submit("cluster");
  ASSERT_EQ(again.status, 0) << again.err;
  // Ten of the twelve are complete, and the two left both belong to shard 2, so the array has that
  // single task.
  EXPECT_NE(again.out.find("tasks 2 of 4 for the 2 unfinished of 12 scenarios"), std::string::npos)
      << again.out;
  const std::string rerun = idAfter(again.out, "job array ");
  EXPECT_EQ(slurm_->waitForEnd(idAfter(again.out, "collect job ")), "COMPLETED");
  EXPECT_EQ(slurm_->jobState(rerun + "_2"), "COMPLETED");
  // A task that starts gets a log named after its array and number, so a missing log shows that
  // the task was not part of the new array.
  for (int task : {1, 3, 4}) {
    EXPECT_FALSE(
        fs::exists(out / "slurm" / ("task-" + rerun + "_" + std::to_string(task) + ".out")))
        << "task " << task << " was submitted again";
  }
  for (const auto& [k, inode] : completeMarks) {
    // The same inode means the file was not replaced, so the finished scenario was left alone.
    EXPECT_EQ(inodeOf(out / "scenarios" / rows[k][0] / ".complete"), inode)
        << "scenario " << k << " was run again";
  }
  // The resumed study ends with the table of an uninterrupted run, with no trace of the
  // cancellation.
  EXPECT_EQ(readFile(out / "study.csv"), readFile(home_ / "local" / "study.csv"));
  EXPECT_TRUE(resultsOf(out) == resultsOf(home_ / "local"));
}

}  // namespace
}  // namespace qelt::e2e
