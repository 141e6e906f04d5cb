// Import and section adjustment of Chicago Sketch (933 nodes, 2950 links, 870,489 trip counts)
// at a section length of 0.5 km, as netsel does them after the network is chosen.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "network/AdjustSections.h"
#include "network/ImportNetwork.h"
#include "support/SharedNetworks.h"

namespace qelt {
namespace {

constexpr const char* networkName = "chicagsk";

// An import directory holding the network's import files and an empty home, removed at the end.
class BenchDirs {
 public:
  // False when the network's files are absent.
  bool prepare() {
    if (!test::hasSharedNetwork(networkName)) return false;
    std::filesystem::create_directories(root_.path() / "import" / "file");
    std::filesystem::create_directories(root_.path() / "home");
    test::addSharedNetwork(root_.path(), networkName);
    return true;
  }

  std::string home() const { return root_.file("home/"); }
  std::string importDir() const { return root_.file("import/"); }

 private:
  test::TestDirectory root_;
};

void BM_ImportAndAdjustChicagoSketch(benchmark::State& state) {
  BenchDirs dirs;
  if (!dirs.prepare()) {
    state.SkipWithError(test::absentSharedNetwork("chicagsk").c_str());
    return;
  }
  SectionSummary summary;
  for (auto _ : state) {
    const ImportedNetwork imported = importNetwork(dirs.home(), dirs.importDir(), networkName);
    summary = adjustSections(imported.workDir, 0.5f);
    state.PauseTiming();
    std::filesystem::remove_all(dirs.home() + networkName);
    state.ResumeTiming();
  }
  state.counters["sectionNodes"] = summary.nodeCount;
  state.counters["sections"] = summary.sectionCount;
}
BENCHMARK(BM_ImportAndAdjustChicagoSketch)->Unit(benchmark::kMillisecond);

void BM_ImportChicagoSketch(benchmark::State& state) {
  BenchDirs dirs;
  if (!dirs.prepare()) {
    state.SkipWithError(test::absentSharedNetwork("chicagsk").c_str());
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(importNetwork(dirs.home(), dirs.importDir(), networkName));
    state.PauseTiming();
    std::filesystem::remove_all(dirs.home() + networkName);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ImportChicagoSketch)->Unit(benchmark::kMillisecond);

void BM_AdjustChicagoSketch(benchmark::State& state) {
  BenchDirs dirs;
  if (!dirs.prepare()) {
    state.SkipWithError(test::absentSharedNetwork("chicagsk").c_str());
    return;
  }
  const ImportedNetwork imported = importNetwork(dirs.home(), dirs.importDir(), networkName);
  for (auto _ : state) benchmark::DoNotOptimize(adjustSections(imported.workDir, 0.5f));
}
BENCHMARK(BM_AdjustChicagoSketch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qelt
