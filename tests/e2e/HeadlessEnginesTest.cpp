// The engines under the programs, called without a screen, against the programs driven by key
// script: for the same typed values after the same earlier steps every file comes out byte for
// byte the same, for any number of threads.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "RunQelt.h"
#include "messages/MessageFileSort.h"
#include "messages/MessageModelFiles.h"
#include "messages/MessageSimulation.h"
#include "network/NetworkSelection.h"
#include "network/SelectionList.h"
#include "traffic/AssignmentParameterChecks.h"
#include "traffic/AssignmentRun.h"

namespace qelt::e2e {
namespace {

namespace fs = std::filesystem;

// Every file of a home by its relative path, but the test's own and "instel", which names the
// home.
std::map<std::string, std::string> filesOf(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(entry.path(), dir).string();
    if (name == "keys.script" || name == "instel" || name.starts_with("shots") ||
        !entry.is_regular_file())
      continue;
    files[name] = readFile(entry.path());
  }
  return files;
}

void expectSameFiles(const fs::path& typed, const fs::path& headless, const std::string& stage) {
  const auto expected = filesOf(typed);
  const auto got = filesOf(headless);
  for (const auto& [name, bytes] : expected) {
    const auto found = got.find(name);
    if (found == got.end())
      ADD_FAILURE() << stage << ": " << name << " is missing";
    else
      EXPECT_TRUE(found->second == bytes) << stage << ": " << name << " differs";
  }
  for (const auto& [name, bytes] : got)
    if (!expected.count(name)) ADD_FAILURE() << stage << ": " << name << " is extra";
}

std::string dirText(const fs::path& dir) {
  return dir.string() + "/";
}

// One pipeline on the sample network with values other than the defaults, typed into the
// programs in one home and handed to the engines in another, stage by stage.
void runPipelineBothWays(int threads) {
  const fs::path typed = initHome("engines-typed-" + std::to_string(threads));
  const fs::path headless = initHome("engines-headless-" + std::to_string(threads));
  const std::string home = dirText(headless);
  const std::string work = dirText(headless / "sample");

  // netsel: the import with an explanation and a section length of 750 m.
  ASSERT_EQ(runScript(typed, "mainmenu", "\n1\n1\nMy town\n750\nq\n").status, 0);
  {
    const SelectionList list = buildNetworkList(home + "variant", home + "filebib");
    ASSERT_FALSE(list.candidates.empty());
    importCandidateNetwork(home, home + "import/", list.known, list.candidates.front(), "My town");
    selectNetwork(home, "sample", sectionLengthKmFromEntry(750, 0.5f));
  }
  expectSameFiles(typed, headless, "netsel");

  // flowasg: delay A 1.5, B 3, random cost A 0.3; the three maps.
  ASSERT_EQ(runScript(typed, "mainmenu", "\n2\n1.5\n3\n0.3\n\n\n\nq\n").status, 0);
  assignTraffic(work, assignmentParametersFromEntries(1.5f, 3, 0.3f), threads);
  expectSameFiles(typed, headless, "flowasg");

  // msganal: 5 %, 90 s, the default slot rate; back through the message menu.
  ASSERT_EQ(runScript(typed, "msganal", "5\n90\n0\n\n3\nq\n").status, 0);
  prepareMessageModel(work);
  saveTransmissionParams(work, transmissionParamsFromEntries(5, 90, 0));
  expectSameFiles(typed, headless, "msganal");

  // msgsim with 20 %, 60 s and the default length, then msgsort.
  ASSERT_EQ(runScript(typed, "msgsim", "x20\n60\n0\n\n3\nq\n").status, 0);
  const MessageSimulationSummary summary =
      simulateMessages(work, probePercentageFromEntry(20), messageIntervalFromEntry(60),
                       messageLengthFromEntry(0), threads);
  EXPECT_GT(summary.messageCount, 14) << "enough messages for more than one chunk of the sort";
  sortMessages(work, threads);
  expectSameFiles(typed, headless, "msgsim and msgsort");
}

TEST(HeadlessEngines, WriteWhatTheProgramsWriteOnOneThread) {
  runPipelineBothWays(1);
}

TEST(HeadlessEngines, WriteWhatTheProgramsWriteOnFourThreads) {
  runPipelineBothWays(4);
}

}  // namespace
}  // namespace qelt::e2e
