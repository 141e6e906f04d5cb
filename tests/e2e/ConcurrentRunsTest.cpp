// Programs and commands run at the same time on one home, as real processes: each either does
// its whole work or is refused at once with one line naming the run that holds the home, and no
// success loses what another wrote.
#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <regex>
#include <thread>

#include "RunQelt.h"

namespace qelt::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path tntpFixtures = fs::path(QELT_TEST_DATA) / "tntp";

// Starts every run at once and returns their results in order.
std::vector<RunResult> runTogether(const std::vector<std::function<RunResult()>>& runs) {
  std::vector<RunResult> results(runs.size());
  std::latch start(static_cast<std::ptrdiff_t>(runs.size()));
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < runs.size(); ++i)
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      results[i] = runs[i]();
    });
  for (std::thread& thread : threads) thread.join();
  return results;
}

// Whether a run was refused with the one line of a home in use: "PROGRAM: HOME: in use by PID
// (program); wait for it or close it".
bool isRefusal(const RunResult& result, const std::string& program, const fs::path& home) {
  const std::regex line(program + ": " + home.string() +
                        "/: in use by [0-9]+ \\([a-z-]+\\); wait for it or close it\n");
  return result.status == 1 && std::regex_match(result.err, line);
}

// The paths below `home` that writers leave only when they are killed.
std::vector<std::string> temporariesIn(const fs::path& home) {
  static const std::regex temporary(R"(\..+\.tmp[A-Za-z0-9]{6}|\.import-.+|\.unfinished-.+)");
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(home))
    if (std::regex_match(entry.path().filename().string(), temporary))
      found.push_back(entry.path().string());
  return found;
}

// Runs `attempt` up to five times until one of its rounds saw a refusal: the processes of a round
// start together, but a busy machine may still let one finish before the other starts.
void untilOneIsRefused(const std::function<bool(int round)>& attempt) {
  bool refused = false;
  for (int round = 1; round <= 5 && !refused && !::testing::Test::HasFailure(); ++round)
    refused = attempt(round);
  EXPECT_TRUE(refused) << "no round ran its processes at the same time";
}

TEST(ConcurrentRuns, TwoImportsIntoOneHomeListEveryNetworkThatWasImported) {
  // A large network keeps its import running long enough for the other run to meet it.
  if (!test::hasSharedNetwork("chicagsk")) GTEST_SKIP() << test::absentSharedNetwork("chicagsk");
  untilOneIsRefused([&](int round) {
    const fs::path home = initHome("concurrent-imports-" + std::to_string(round));
    test::addSharedNetwork(home, "chicagsk");
    writeFile(home / "filebib", "sample   net\r\nchicagsk net\r\n");
    // Each imports entry 2: "chicagsk" while nothing is listed, "sample" once "chicagsk" is.
    writeFile(home / "keys.script", "\n1\n2\nsecond\n\nq\n");
    const auto import = [&] { return run(home / "mainmenu", {"--script", "keys.script"}, home); };
    const std::vector<RunResult> results = runTogether({import, import});

    bool refused = false;
    int imports = 0;
    for (const RunResult& result : results) {
      const bool inUse = isRefusal(result, "mainmenu", home) || isRefusal(result, "netsel", home);
      EXPECT_TRUE(result.status == 0 || inUse) << result.status << ": " << result.err;
      imports += result.status == 0;
      refused = refused || inUse;
    }
    const std::string variant = readFile(home / "variant");
    EXPECT_EQ(variant.substr(0, 5), " " + std::to_string(imports) + " \r\n") << variant;
    for (const std::string name : {"sample", "chicagsk"}) {
      std::string padded = name;
      padded.resize(8, ' ');
      const bool listed = variant.find("\n" + padded + "\r\n") != std::string::npos;
      EXPECT_EQ(fs::exists(home / name), listed) << name;
      EXPECT_EQ(fs::exists(home / name / "schakels.sec"), listed) << name;
    }
    EXPECT_EQ(temporariesIn(home), std::vector<std::string>{});
    // A refused import never began, so it can be done now.
    if (imports < 2) {
      const RunResult again = run(home / "mainmenu", {"--script", "keys.script"}, home);
      EXPECT_EQ(again.status, 0) << again.err;
      EXPECT_EQ(readFile(home / "variant").substr(0, 5), " 2 \r\n");
    }
    return refused;
  });
}

TEST(ConcurrentRuns, SixTntpImportsEachListTheirNetworkOrAreRefused) {
  untilOneIsRefused([](int round) {
    const fs::path home = initHome("concurrent-tntp-" + std::to_string(round));
    std::vector<std::function<RunResult()>> runs;
    for (int i = 1; i <= 6; ++i)
      runs.push_back([&home, i] {
        return run(qeltExecutable(),
                   {"import-tntp", home.string(), "--net", (tntpFixtures / "square_net.txt"),
                    "--trips", (tntpFixtures / "square_trips.txt"), "--nodes",
                    (tntpFixtures / "square_node.txt"), "--name", "sq" + std::to_string(i)},
                   home);
      });
    const std::vector<RunResult> results = runTogether(runs);
    bool refused = false;
    const std::string filebib = readFile(home / "filebib");
    for (int i = 1; i <= 6; ++i) {
      const RunResult& result = results[static_cast<std::size_t>(i - 1)];
      const std::string name = "sq" + std::to_string(i);
      const bool inUse = isRefusal(result, "qelt import-tntp", home);
      EXPECT_TRUE(result.status == 0 || inUse) << name << ": " << result.err;
      EXPECT_EQ(filebib.find(name + " ") != std::string::npos, result.status == 0) << filebib;
      EXPECT_EQ(fs::exists(home / "import/file" / (name + ".net")), result.status == 0) << name;
      refused = refused || inUse;
    }
    EXPECT_EQ(temporariesIn(home), std::vector<std::string>{});
    return refused;
  });
}

TEST(ConcurrentRuns, TwoAssignmentsOfOneNetworkLeaveTheFilesOfOneWholeRun) {
  const fs::path single = initHome("concurrent-assignment-single");
  ASSERT_EQ(runScript(single, "mainmenu", importSampleKeys + std::string("q\n")).status, 0);
  const fs::path start = freshDirectory("concurrent-assignment-start");
  copyHome(single, start);
  ASSERT_EQ(runScript(single, "flowasg", "\n\n\n\n\n\nq\n").status, 0);
  untilOneIsRefused([&](int round) {
    const fs::path home = freshDirectory("concurrent-assignment-" + std::to_string(round));
    copyHome(start, home);
    writeFile(home / "keys.script", "\n\n\n\n\n\nq\n");
    const auto assign = [&] { return run(home / "flowasg", {"--script", "keys.script"}, home); };
    const std::vector<RunResult> results = runTogether({assign, assign});
    bool refused = false;
    for (const RunResult& result : results) {
      const bool inUse = isRefusal(result, "flowasg", home);
      EXPECT_TRUE(result.status == 0 || inUse) << result.err;
      refused = refused || inUse;
    }
    for (const char* file : {"flows", "bn.1", "bn.20", "delay", "tijdflow"})
      EXPECT_EQ(readFile(home / "sample" / file), readFile(single / "sample" / file)) << file;
    EXPECT_EQ(temporariesIn(home), std::vector<std::string>{});
    return refused;
  });
}

}  // namespace
}  // namespace qelt::e2e
