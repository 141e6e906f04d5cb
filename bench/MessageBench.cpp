// The message simulation and the message sort on Chicago Sketch (933 nodes, 2950 links, 1.26
// million trips) with 5 % probe vehicles and the default interval and message length, headless,
// on all cores and on one.
#include <benchmark/benchmark.h>
#include <unistd.h>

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
#include "shell/FatalError.h"
#include "shell/Launcher.h"
#include "shell/backends/KeyScript.h"
#include "shell/backends/ScriptBackend.h"
#include "support/SharedNetworks.h"

namespace {

using namespace qelt;
namespace fs = std::filesystem;

void endsHere(ProgramContext&) {}

// Runs `program` and what it starts, among `programs`, on a headless console.
int runHeadless(const std::string& program, const std::string& keys,
                std::span<const ProgramEntry> programs, int threads) {
  ScriptBackend backend(parseKeyScript(keys, "bench"));
  Console console(backend);
  ProgramContext context{console, threads};
  return runPrograms(program, programs, context);
}

int allCores() {
  return qelt::availableCpus();
}

// A home in the temporary directory with Chicago Sketch imported and assigned; the process
// works in it from then on. Empty when the network is absent.
const fs::path& assignedHome() {
  static const fs::path home = []() -> fs::path {
    if (!test::hasSharedNetwork("chicagsk")) return {};
    static const test::TestDirectory directory;
    const fs::path made = directory.path() / "home";
    initHome(made);
    test::addSharedNetwork(made, "chicagsk");
    if (chdir(made.c_str()) != 0) throw FatalError(made, "cannot enter the home");
    runHeadless("mainmenu", "\n1\n1\nBench\n\nq\n", suitePrograms(), allCores());
    runHeadless("mainmenu", "\n2\n\n\n\n\n\n\nq\n", suitePrograms(), allCores());
    return made;
  }();
  return home;
}

// msgsim alone: a key, 5 %, the default interval and length, Enter at the end; the sort it
// starts ends at once.
const ProgramEntry simulationOnly[] = {{"msgsim", msgsim}, {"msgsort", endsHere}};
// msgsort alone: the message menu it starts ends at once.
const ProgramEntry sortOnly[] = {{"msgsort", msgsort}, {"msgmenu", endsHere}};
const std::string simulationKeys = "x5\n\n\n\n";

float secondValueOf(const std::string& path) {
  DataReader reader(path);
  reader.readNumber();
  return reader.readNumber();
}

void setCounters(benchmark::State& state) {
  const std::string work = assignedHome().string() + "/chicagsk/";
  state.counters["vehicles"] = secondValueOf(dataFilePath(work, "wfa.10"));
  state.counters["messages"] = secondValueOf(dataFilePath(work, "number.mes"));
  state.counters["threads"] =
      state.range(0) == 0 ? allCores() : static_cast<double>(state.range(0));
}

int threadsOf(const benchmark::State& state) {
  return state.range(0) == 0 ? allCores() : static_cast<int>(state.range(0));
}

void msgsimChicagoSketch5Percent(benchmark::State& state) {
  if (assignedHome().empty()) {
    state.SkipWithError(test::absentSharedNetwork("chicagsk").c_str());
    return;
  }
  for (auto _ : state)
    if (runHeadless("msgsim", simulationKeys, simulationOnly, threadsOf(state)) != 0) {
      state.SkipWithError("msgsim did not end");
      return;
    }
  setCounters(state);
}
BENCHMARK(msgsimChicagoSketch5Percent)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void msgsortChicagoSketch5Percent(benchmark::State& state) {
  if (assignedHome().empty()) {
    state.SkipWithError(test::absentSharedNetwork("chicagsk").c_str());
    return;
  }
  if (!fs::exists(assignedHome() / "chicagsk" / "wfs.xy"))
    runHeadless("msgsim", simulationKeys, simulationOnly, allCores());
  for (auto _ : state)
    if (runHeadless("msgsort", "", sortOnly, threadsOf(state)) != 0) {
      state.SkipWithError("msgsort did not end");
      return;
    }
  setCounters(state);
}
BENCHMARK(msgsortChicagoSketch5Percent)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
