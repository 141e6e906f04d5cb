// The texts a study on Slurm reads and writes: array indexes, the --sbatch words and quoted
// paths, scontrol's and sacct's records of a job array's tasks, and the row status they give.
#include <gtest/gtest.h>

#include "commands/study/ShellWords.h"
#include "commands/study/SlurmJobScripts.h"
#include "commands/study/SlurmTaskStates.h"

namespace qelt::study {
namespace {

TEST(ArrayIndexes, RunsBecomeRangesAndReadBackAsTheSameIndexes) {
  // Neighbouring indexes join into first-last and a lone one stands by itself: 1, 3, 4, 5, 9
  // becomes "1,3-5,9".
  const std::vector<std::pair<std::vector<int>, std::string>> cases = {
      {{1}, "1"}, {{1, 2, 3, 4}, "1-4"}, {{2, 4}, "2,4"}, {{1, 3, 4, 5, 9}, "1,3-5,9"}};
  for (const auto& [indexes, text] : cases) {
    EXPECT_EQ(arrayIndexesText(indexes), text);
    EXPECT_EQ(parseArrayIndexes(text), indexes) << text;
  }
  EXPECT_EQ(parseArrayIndexes("1-3%2"), (std::vector<int>{1, 2, 3})) << "a limit is no index";
  // Malformed text gives no list at all, not the part that could be read: "1," lacks an index
  // after the comma, and "3-1" runs backwards.
  for (const char* bad : {"", "1,", "a", "3-1", "1-", "-2", "1-2-3"})
    EXPECT_EQ(parseArrayIndexes(bad), std::nullopt) << bad;
}

TEST(ShellWords, SplitAsAShellWouldAndQuoteBackToOneWord) {
  // Blanks and tabs separate words, but an escaped blank stays inside one. A pair of quotes
  // standing alone is an empty word, while quotes touching text join it, so x''y is xy.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"", {}},
      {"  -p short\t--time=10 ", {"-p", "short", "--time=10"}},
      {"-J 'my study' --comment=\"a \\\"b\\\" c\"", {"-J", "my study", "--comment=a \"b\" c"}},
      {"a\\ b '' x''y", {"a b", "", "xy"}},
  };
  for (const auto& [text, words] : cases) {
    EXPECT_EQ(shellWords(text), words) << text;
    // Quoted words joined by blanks must split into the same list. An empty word survives this
    // only if its quoted form is not empty too.
    std::string quoted;
    for (const std::string& word : words) quoted += shellQuoted(word) + " ";
    EXPECT_EQ(shellWords(quoted), words) << quoted;
  }
  // A quote left open or a backslash at the end gives no words, not a guess at where the word
  // ends.
  for (const char* open : {"'a", "\"a", "a\\"}) EXPECT_EQ(shellWords(open), std::nullopt) << open;
  EXPECT_EQ(shellQuoted("/home/a/qelt"), "/home/a/qelt");
  // A single quote cannot stand inside single quotes, so the quoting closes, adds an escaped quote
  // and opens again.
  EXPECT_EQ(shellQuoted("it's"), "'it'\\''s'");
}

TEST(SlurmTaskStates, EachTaskOfTheArrayHasItsLastReportedState) {
  // "4-6%2" stands for the three tasks 4, 5 and 6. Array 70 begins with the same digit as 7 but
  // must not match, and the blank in "a b" must not hide the JobState after it.
  const std::string scontrol =
      "JobId=7 ArrayJobId=7 ArrayTaskId=4-6%2 JobName=x JobState=PENDING Reason=None\n"
      "JobId=9 ArrayJobId=7 ArrayTaskId=2 JobName=a b JobState=CANCELLED Reason=None\n"
      "JobId=8 ArrayJobId=70 ArrayTaskId=1 JobState=FAILED\n";
  EXPECT_EQ(scontrolTaskStates(scontrol, "7"),
            (std::map<int, std::string>{
                {2, "CANCELLED"}, {4, "PENDING"}, {5, "PENDING"}, {6, "PENDING"}}));
  // The bracketed "7_[3-4]" gives both tasks the state PENDING, and the words after CANCELLED are
  // kept as part of the state.
  const std::string sacct = "7_1|COMPLETED\n7_2|CANCELLED by 0\n7_[3-4]|PENDING\n70_5|FAILED\n";
  EXPECT_EQ(sacctTaskStates(sacct, "7"),
            (std::map<int, std::string>{
                {1, "COMPLETED"}, {2, "CANCELLED by 0"}, {3, "PENDING"}, {4, "PENDING"}}));
}

TEST(SlurmTaskStates, AnUnfinishedScenarioTakesItsTasksStateAsItsStatus) {
  struct Case {
    std::optional<std::string> state;
    std::string status;
    std::string message;
  };
  // A task can be COMPLETED while its scenario has no finished result; the row is then "not run",
  // as it is without any record, and only the message tells the two apart.
  const std::vector<Case> cases = {
      {"CANCELLED by 0", "cancelled", "Slurm task 7_2: CANCELLED by 0"},
      {"OUT_OF_MEMORY", "out of memory", "Slurm task 7_2: OUT_OF_MEMORY"},
      {"TIMEOUT", "timeout", "Slurm task 7_2: TIMEOUT"},
      {"COMPLETED", "not run", "Slurm task 7_2: COMPLETED"},
      {std::nullopt, "not run", "Slurm has no record of task 7_2"},
  };
  for (const Case& c : cases) {
    const RowStatus row = unfinishedRowStatus("7_2", c.state);
    EXPECT_EQ(row.status, c.status) << c.state.value_or("none");
    EXPECT_EQ(row.message, c.message);
  }
  // A requeued task still counts as queued, so its scenario is not yet to be given up.
  EXPECT_TRUE(isInQueue("PENDING") && isInQueue("RUNNING") && isInQueue("REQUEUED"));
  EXPECT_FALSE(isInQueue("CANCELLED by 0") || isInQueue("COMPLETED") || isInQueue("FAILED"));
}

}  // namespace
}  // namespace qelt::study
