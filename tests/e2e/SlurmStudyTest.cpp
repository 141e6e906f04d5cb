// qelt study --slurm on a one-node Slurm of the test's own: the example study as a job array of
// four tasks gives the bytes of a local run; a task cancelled while it runs leaves its unfinished
// scenarios marked with Slurm's state, and the same command again submits only their shard.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(out)) {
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
  return text.substr(start, text.find_first_not_of("0123456789", start) - start);
}

// The fields of study.csv's rows (no field of the example is quoted).
std::vector<std::vector<std::string>> tableRows(const fs::path& csv) {
  std::istringstream lines(readFile(csv));
  std::vector<std::vector<std::string>> rows;
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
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

ino_t inodeOf(const fs::path& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

class SlurmConcurrentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string whyNot;
    slurm_ = LocalSlurm::start(whyNot);
    if (!slurm_) GTEST_SKIP() << "no Slurm of the test's own: " << whyNot;
    home_ = initHome(::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::copy_file(QELT_EXAMPLES "/sample-study.toml", home_ / "sample-study.toml");
    const RunResult local =
        run(qeltExecutable(), {"study", "sample-study.toml", "--out", "local"}, home_);
    ASSERT_EQ(local.status, 0) << local.err;
  }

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

  EXPECT_EQ(slurm_->waitForEnd(collect), "COMPLETED");
  for (int task = 1; task <= 4; ++task) {
    EXPECT_EQ(slurm_->jobState(array + "_" + std::to_string(task)), "COMPLETED") << task;
  }
  ASSERT_TRUE(fs::exists(home_ / "cluster" / "study.csv"));
  EXPECT_EQ(readFile(home_ / "cluster" / "study.csv"), readFile(home_ / "local" / "study.csv"));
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
  fs::create_directories(out / "scenarios");
  const int lock = open((out / "scenarios" / (localRows[5][0] + ".lock")).c_str(),
                        O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);

  const RunResult first = submit("cluster");
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string array = idAfter(first.out, "job array ");
  const fs::path taskLog = out / "slurm" / ("task-" + array + "_2.out");
  bool isWaiting = false;
  for (int k = 0; k < 1200 && !isWaiting; ++k) {
    isWaiting = readFile(taskLog).find("being written by another run") != std::string::npos;
    if (!isWaiting) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(isWaiting) << "task 2 never reached the held scenario: " << readFile(taskLog);
  EXPECT_EQ(slurm_->command("scancel", {array + "_2"}).status, 0);
  EXPECT_EQ(slurm_->waitForEnd(array + "_2"), "CANCELLED");
  close(lock);
  // The collect job ends as failed: not every scenario is complete.
  EXPECT_EQ(slurm_->waitForEnd(idAfter(first.out, "collect job ")), "FAILED");

  const std::vector<std::vector<std::string>> rows = tableRows(out / "study.csv");
  ASSERT_EQ(rows.size(), 12u);
  std::map<std::size_t, ino_t> completeMarks;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(k);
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
  EXPECT_NE(again.out.find("tasks 2 of 4 for the 2 unfinished of 12 scenarios"), std::string::npos)
      << again.out;
  const std::string rerun = idAfter(again.out, "job array ");
  EXPECT_EQ(slurm_->waitForEnd(idAfter(again.out, "collect job ")), "COMPLETED");
  EXPECT_EQ(slurm_->jobState(rerun + "_2"), "COMPLETED");
  for (int task : {1, 3, 4}) {
    EXPECT_FALSE(
        fs::exists(out / "slurm" / ("task-" + rerun + "_" + std::to_string(task) + ".out")))
        << "task " << task << " was submitted again";
  }
  for (const auto& [k, inode] : completeMarks) {
    EXPECT_EQ(inodeOf(out / "scenarios" / rows[k][0] / ".complete"), inode)
        << "scenario " << k << " was run again";
  }
  EXPECT_EQ(readFile(out / "study.csv"), readFile(home_ / "local" / "study.csv"));
  EXPECT_TRUE(resultsOf(out) == resultsOf(home_ / "local"));
}

}  // namespace
}  // namespace qelt::e2e
