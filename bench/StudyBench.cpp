// qelt study on Chicago Sketch (933 nodes, 2950 links, 1.26 million trips): 5 penetration rates x
// 4 layouts (1, 3, 5 and 10 stations) x aloha and polling, 40 scenarios in one study, against
// the same 40 scenarios typed into the programs by key scripts, each run in its own process:
// once every scenario through its whole chain (netsel's import, flowasg, msganal, then thranal
// or pollthr), and once only the throughput programs on a home that ran the chain once.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/SharedNetworks.h"

namespace {

namespace fs = std::filesystem;

const qelt::test::TestDirectory benchDirectory;
const fs::path benchDir = benchDirectory.path();

const std::vector<std::string> penetrations = {"1", "2", "5", "10", "20"};

// A station as a cursor offset from the start (280.5, 183.5) in steps of 9 map units.
struct GridStation {
  int right;
  int down;
};

const std::vector<std::vector<GridStation>> layouts = {
    {{0, 0}},
    {{-6, 0}, {6, 0}, {0, -6}},
    {{-8, -4}, {8, -4}, {0, 0}, {-8, 4}, {8, 4}},
    {{-12, -6}, {-4, -6}, {4, -6}, {12, -6}, {-8, 0}, {0, 0}, {8, 0}, {-12, 6}, {0, 6}, {12, 6}},
};

std::string layoutToml(const std::vector<GridStation>& stations) {
  std::string text =
      "[[layout]]\nname = \"stations-" + std::to_string(stations.size()) + "\"\nstations = [\n";
  for (std::size_t k = 0; k < stations.size(); ++k) {
    char line[160];
    std::snprintf(line, sizeof line, "  { x = %.1f, y = %.1f, channel = %d },\n",
                  280.5 + 9 * stations[k].right, 183.5 + 9 * stations[k].down,
                  static_cast<int>(k % 3) + 1);
    text += line;
  }
  return text + "]\n";
}

// The placement keys of a layout: step 9, the moves from station to station, "+" with the
// defaults (and the channel for pollthr), then "C".
std::string placementKeys(const std::vector<GridStation>& stations, bool withChannel) {
  std::string keys = "9";
  GridStation at{0, 0};
  for (std::size_t k = 0; k < stations.size(); ++k) {
    for (; at.right < stations[k].right; ++at.right) keys += "{Right}";
    for (; at.right > stations[k].right; --at.right) keys += "{Left}";
    for (; at.down < stations[k].down; ++at.down) keys += "{Down}";
    for (; at.down > stations[k].down; --at.down) keys += "{Up}";
    keys += "+\n\n";
    if (withChannel) keys += std::to_string(k % 3 + 1) + "\n";
  }
  return keys + "C";
}

int runQelt(const std::vector<std::string>& args, const fs::path& directory) {
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    std::string executable = QELT_EXECUTABLE;
    argv.push_back(executable.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::freopen("/dev/null", "w", stdout);
    execv(QELT_EXECUTABLE, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int runScript(const fs::path& home, const std::string& program, const std::string& keys) {
  std::ofstream(home / "keys") << keys;
  return runQelt({program, "--script", "keys"}, home);
}

// A fresh home with Chicago Sketch waiting as the only import candidate.
fs::path chicagoHome(const std::string& name) {
  const fs::path home = benchDir / name;
  fs::remove_all(home);
  runQelt({"init", home.string()}, benchDir);
  qelt::test::addSharedNetwork(home, "chicagsk");
  return home;
}

// netsel's import at 500 m, flowasg and msganal with their defaults.
void runChain(const fs::path& home) {
  runScript(home, "mainmenu", "\n1\n1\nBench\n\nq\n");
  runScript(home, "mainmenu", "\n2\n" + std::string(40, '\n'));
  runScript(home, "msganal", "\n\n\n\n");
}

std::string throughputKeys(const std::string& penetration, const std::vector<GridStation>& layout,
                           bool isPolling) {
  const std::string start = std::string(9, '\n') + penetration + "\n60\n18\n";
  if (isPolling) return start + placementKeys(layout, true) + "\nn\n\n\n";
  return start + placementKeys(layout, false) + "n\n\n";
}

double seconds(std::chrono::steady_clock::duration elapsed) {
  return std::chrono::duration<double>(elapsed).count();
}

void BM_StudyChicago(benchmark::State& state) {
  if (!qelt::test::hasSharedNetwork("chicagsk")) {
    state.SkipWithError(qelt::test::absentSharedNetwork("chicagsk").c_str());
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path home = chicagoHome("study");
    std::string text =
        "network = \"chicagsk\"\nanalyses = [\"aloha\", \"polling\"]\n"
        "[transmission]\npenetration_percent = [1, 2, 5, 10, 20]\n";
    for (std::size_t l = 0; l < layouts.size(); ++l) text += layoutToml(layouts[l]);
    std::ofstream(home / "chicago.toml") << text;
    state.ResumeTiming();
    const int status = runQelt({"study", "chicago.toml"}, home);
    if (status != 0) state.SkipWithError("the study failed");
  }
}

void BM_SeparateChainsChicago(benchmark::State& state) {
  if (!qelt::test::hasSharedNetwork("chicagsk")) {
    state.SkipWithError(qelt::test::absentSharedNetwork("chicagsk").c_str());
    return;
  }
  for (auto _ : state) {
    auto total = std::chrono::steady_clock::duration::zero();
    for (const std::string& penetration : penetrations) {
      for (const auto& layout : layouts) {
        for (bool isPolling : {false, true}) {
          state.PauseTiming();
          const fs::path home = chicagoHome("chain");
          state.ResumeTiming();
          const auto start = std::chrono::steady_clock::now();
          runChain(home);
          runScript(home, isPolling ? "pollthr" : "thranal",
                    throughputKeys(penetration, layout, isPolling));
          total += std::chrono::steady_clock::now() - start;
        }
      }
    }
    state.SetIterationTime(seconds(total));
  }
}

void BM_SeparateThroughputRunsChicago(benchmark::State& state) {
  if (!qelt::test::hasSharedNetwork("chicagsk")) {
    state.SkipWithError(qelt::test::absentSharedNetwork("chicagsk").c_str());
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path home = chicagoHome("programs");
    runChain(home);
    state.ResumeTiming();
    for (const std::string& penetration : penetrations) {
      for (const auto& layout : layouts) {
        for (bool isPolling : {false, true})
          runScript(home, isPolling ? "pollthr" : "thranal",
                    throughputKeys(penetration, layout, isPolling));
      }
    }
  }
}

}  // namespace

BENCHMARK(BM_StudyChicago)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_SeparateThroughputRunsChicago)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_SeparateChainsChicago)->Iterations(1)->Unit(benchmark::kSecond)->UseManualTime();
