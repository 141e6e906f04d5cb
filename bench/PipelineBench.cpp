// The whole pipeline on Chicago Sketch (933 nodes, 2950 links, 1.26 million trips) headless,
// program by program: each program runs alone in a child process, from the home that the
// programs before it left, with the program it starts ended at once; its wall time and peak
// memory (the child's maximum resident set) are recorded. Then the whole pipeline in one
// scripted run of mainmenu in one process, as a user goes through it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "commands/HomeSetup.h"
#include "programs/ProgramTable.h"
#include "shell/AvailableCpus.h"
#include "shell/DataFilePath.h"
#include "shell/DataReader.h"
#include "shell/Launcher.h"
#include "shell/backends/KeyScript.h"
#include "shell/backends/ScriptBackend.h"
#include "support/SharedNetworks.h"

namespace {

using namespace qelt;
namespace fs = std::filesystem;

// The share of probe vehicles in msgsim: about 8,000 messages, within thrsim's 9999.
constexpr const char* probePercentage = ".05";

void endsHere(ProgramContext&) {}

// One program of the pipeline: its keys from its start to the start of `next`, which ends at
// once when the program is measured alone.
struct Stage {
  const char* program;
  const char* next;
  std::string keys;
};

const std::vector<Stage>& stages() {
  static const std::vector<Stage> list = [] {
    const std::string propagation(9, '\n');  // the path-loss and reception screens
    const std::string twoStations = "{Left}{Left}{Up}+\n\n9{Right}{Right}{Down}+\n\nC";
    const std::string threeStationsOnTwoChannels =
        "9{Left}{Left}{Left}{Left}+\n\n1\n"
        "{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}+\n\n1\n"
        "{Left}{Left}{Left}{Left}{Down}{Down}{Down}+\n\n2\nC";
    return std::vector<Stage>{
        {"mainmenu", "netsel", "\n1\n"},
        // Candidate 1, an explanation, the section length kept (500 m).
        {"netsel", "mainmenu", "1\nBench\n\n"},
        // The defaults and the maps after iterations 1, 10 and 20.
        {"flowasg", "mainmenu", std::string(6, '\n')},
        // Choice 1 and the traffic map.
        {"msgmenu", "msganal", "1\n\n"},
        // The defaults and the message-density map.
        {"msganal", "msgmenu", "\n\n\n\n"},
        // A key, the share of probe vehicles, the default interval and length, the end.
        {"msgsim", "msgsort", std::string("x") + probePercentage + "\n\n\n\n"},
        {"msgsort", "msgmenu", ""},
        {"thrmenu", "thranal", "1\n"},
        // Two stations, no change of the legend, back to the menu.
        {"thranal", "thrmenu", propagation + "\n\n\n" + twoStations + "n\n\n"},
        // The traffic map, one station, its view, the received messages.
        {"thrsim", "thrmenu", "\n" + propagation + "+\n\nC\n\n"},
        // Three stations on two channels, the coverage map, no legend change, the map.
        {"pollthr", "mainmenu", propagation + "\n\n\n" + threeStationsOnTwoChannels + "\nn\n\n\n"},
    };
  }();
  return list;
}

// The whole run from the splash screen, the stages joined by the menu keys between them.
std::string wholePipelineKeys() {
  const auto& s = stages();
  auto keysOf = [&](const char* program) {
    return std::find_if(s.begin(), s.end(),
                        [&](const Stage& st) { return std::string(st.program) == program; })
        ->keys;
  };
  return keysOf("mainmenu") + keysOf("netsel") + "\n2\n" + keysOf("flowasg") + "\n3\n" +
         keysOf("msgmenu") + keysOf("msganal") + "2\n\n" + keysOf("msgsim") + "3\n" + "\n4\n" +
         keysOf("thrmenu") + keysOf("thranal") + "2\n" + keysOf("thrsim") + "3\n" + "\n5\n" +
         keysOf("pollthr") + "q\n";
}

// What one child run took.
struct Figures {
  int status = -1;
  double wallSeconds = 0;
  double cpuSeconds = 0;
  double peakMiB = 0;
};

// Runs `program` with `keys` in `home` in a child process on all cores, with the programs of
// `stubs` ending at once; the child fails (status 4) when keys are left over.
Figures runChild(const fs::path& home, const char* program, const std::string& keys,
                 const std::vector<std::string>& stubs) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(home.c_str()) != 0) _exit(126);
    std::vector<ProgramEntry> programs(suitePrograms().begin(), suitePrograms().end());
    for (ProgramEntry& entry : programs)
      if (std::find(stubs.begin(), stubs.end(), entry.name) != stubs.end()) entry.main = endsHere;
    ScriptBackend backend(parseKeyScript(keys, "bench"));
    Console console(backend);
    ProgramContext context{console, qelt::availableCpus()};
    const int status = runPrograms(program, programs, context);
    std::fflush(nullptr);
    _exit(status == 0 && backend.keysLeft() != 0 ? 4 : status);
  }
  Figures figures;
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return figures;
  figures.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  figures.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  figures.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 +
                       usage.ru_stime.tv_sec + usage.ru_stime.tv_usec * 1e-6;
  figures.peakMiB = usage.ru_maxrss / 1024.0;  // kilobytes on Linux
  return figures;
}

// A fresh home in the temporary directory with Chicago Sketch as its only import network.
fs::path freshHome(const std::string& name) {
  static const test::TestDirectory directory;
  const fs::path home = directory.path() / name;
  fs::remove_all(home);
  initHome(home);
  test::addSharedNetwork(home, "chicagsk");
  return home;
}

// The home of the program-by-program run and how many stages have run in it.
struct StagedHome {
  fs::path home;
  std::size_t stagesRun = 0;
};

StagedHome& stagedHome() {
  static StagedHome staged;
  return staged;
}

std::vector<Figures>& stageFigures() {
  static std::vector<Figures> figures(stages().size());
  return figures;
}

// The home as the stages before `index` leave it; earlier stages are run again unmeasured
// where the home is past them (a repeated or filtered benchmark).
const fs::path& homeBefore(std::size_t index) {
  StagedHome& staged = stagedHome();
  if (staged.home.empty() || staged.stagesRun > index) {
    staged.home = freshHome("by-program");
    staged.stagesRun = 0;
  }
  while (staged.stagesRun < index) {
    const Stage& stage = stages()[staged.stagesRun];
    runChild(staged.home, stage.program, stage.keys, {stage.next});
    ++staged.stagesRun;
  }
  return staged.home;
}

void setFigureCounters(benchmark::State& state, const Figures& figures) {
  state.counters["peak_MiB"] = figures.peakMiB;
  state.counters["cpu_s"] = figures.cpuSeconds;
}

float secondValueOf(const fs::path& path) {
  DataReader reader(path.string());
  reader.readNumber();
  return reader.readNumber();
}

void runStage(benchmark::State& state, std::size_t index) {
  if (!test::hasSharedNetwork("chicagsk")) {
    state.SkipWithError(test::absentSharedNetwork("chicagsk").c_str());
    return;
  }
  const Stage& stage = stages()[index];
  for (auto _ : state) {
    const fs::path& home = homeBefore(index);
    const Figures figures = runChild(home, stage.program, stage.keys, {stage.next});
    ++stagedHome().stagesRun;
    if (figures.status != 0) {
      state.SkipWithError(figures.status == 4 ? "keys were left over" : "the program failed");
      return;
    }
    state.SetIterationTime(figures.wallSeconds);
    stageFigures()[index] = figures;
    setFigureCounters(state, figures);
  }
  if (std::string(stage.program) == "msgsim")
    state.counters["messages"] =
        secondValueOf(dataFilePath(stagedHome().home.string() + "/chicagsk/", "number.mes"));
}

// The whole pipeline in one scripted run of mainmenu, from a fresh home.
void wholePipelineChicagoSketch(benchmark::State& state) {
  if (!test::hasSharedNetwork("chicagsk")) {
    state.SkipWithError(test::absentSharedNetwork("chicagsk").c_str());
    return;
  }
  for (auto _ : state) {
    const fs::path home = freshHome("whole");
    const Figures figures = runChild(home, "mainmenu", wholePipelineKeys(), {});
    if (figures.status != 0) {
      state.SkipWithError(figures.status == 4 ? "keys were left over" : "the pipeline failed");
      return;
    }
    state.SetIterationTime(figures.wallSeconds);
    setFigureCounters(state, figures);
  }
  state.counters["threads"] = qelt::availableCpus();
}

// The figures of the program-by-program run as a table for bench/README.md.
void printStageTable() {
  double wall = 0, peak = 0;
  std::printf("\n| Program | Wall time | Peak memory | CPU time |\n|---|---|---|---|\n");
  for (std::size_t k = 0; k < stages().size(); ++k) {
    const Figures& f = stageFigures()[k];
    if (f.status != 0) continue;
    std::printf("| `%s` | %.0f ms | %.0f MiB | %.2f s |\n", stages()[k].program,
                f.wallSeconds * 1000, f.peakMiB, f.cpuSeconds);
    wall += f.wallSeconds;
    peak = std::max(peak, f.peakMiB);
  }
  std::printf("| all, one after another | %.0f ms | %.0f MiB (the largest) | |\n", wall * 1000,
              peak);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (std::size_t k = 0; k < stages().size(); ++k) {
    const std::string name = std::string("pipelineChicagoSketch/") + stages()[k].program;
    benchmark::RegisterBenchmark(name.c_str(), [k](benchmark::State& state) { runStage(state, k); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("wholePipelineChicagoSketch", wholePipelineChicagoSketch)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printStageTable();
  return 0;
}
