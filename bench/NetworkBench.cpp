// Import and section adjustment of Chicago Sketch (933 nodes, 2950 links, 870,489 trip counts)
// at a section length of 0.5 km, as netsel does them after the network is chosen.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "network/AdjustSections.h"
#include "network/ImportNetwork.h"

namespace qelt {
namespace {

const std::string networksDir = std::string(QELT_SHARED_DATA) + "/networks/";
constexpr const char* networkName = "chicagsk";

// An import directory holding the network's import files and an empty home, removed at the end.
class BenchDirs {
 public:
  BenchDirs() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "qelt-network-bench-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) != nullptr) root_ = buffer.data();
  }
  ~BenchDirs() {
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }

  // False when the network's files are absent or cannot be copied.
  bool prepare() {
    if (root_.empty()) return false;
    std::error_code error;
    std::filesystem::create_directories(root_ + "/import/file", error);
    std::filesystem::create_directories(root_ + "/home", error);
    for (const char* ext : {".net", ".hbt"}) {
      const std::string name = std::string(networkName) + ext;
      std::filesystem::copy_file(networksDir + name, root_ + "/import/file/" + name, error);
      if (error) return false;
    }
    return true;
  }

  std::string home() const { return root_ + "/home/"; }
  std::string importDir() const { return root_ + "/import/"; }

 private:
  std::string root_;
};

void BM_ImportAndAdjustChicagoSketch(benchmark::State& state) {
  BenchDirs dirs;
  if (!dirs.prepare()) {
    state.SkipWithError("Chicago Sketch import files are absent");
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
    state.SkipWithError("Chicago Sketch import files are absent");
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
    state.SkipWithError("Chicago Sketch import files are absent");
    return;
  }
  const ImportedNetwork imported = importNetwork(dirs.home(), dirs.importDir(), networkName);
  for (auto _ : state) benchmark::DoNotOptimize(adjustSections(imported.workDir, 0.5f));
}
BENCHMARK(BM_AdjustChicagoSketch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qelt
