// The whole twenty-iteration assignment of Chicago Sketch (933 nodes, 2950 links) with its result
// files, as flowasg runs it between the parameter screens and the start of mainmenu (without the
// screens), on one and on many threads, beside the literal procedure on the dense node-pair
// table; and the inputs' loading and one traffic-state map, the other parts of a run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../tests/traffic/DenseRouteTree.h"
#include "network/ImportNetwork.h"
#include "shell/DataFilePath.h"
#include "shell/DataWriter.h"
#include "shell/NumberForm.h"
#include "shell/RandomSource.h"
#include "support/SharedNetworks.h"
#include "support/TypedKeys.h"
#include "traffic/AssignmentFiles.h"
#include "traffic/IterativeAssignment.h"
#include "traffic/RandomLinkCosts.h"
#include "traffic/TrafficStateMap.h"

namespace qelt {
namespace {

constexpr const char* networkName = "chicagsk";
constexpr float bandDivisor = 1000;

// Chicago Sketch imported into a temporary home, loaded as the assignment holds it; removed at
// the end of the benchmark program.
class ChicagoSketch {
 public:
  static ChicagoSketch& instance() {
    static ChicagoSketch sketch;
    return sketch;
  }

  bool present() const { return !workDir_.empty(); }
  const std::string& workDir() const { return workDir_; }
  const AssignmentNetwork& network() const { return network_; }
  const DemandTable& demand() const { return demand_; }

 private:
  ChicagoSketch() {
    if (!test::hasSharedNetwork(networkName)) return;
    std::filesystem::create_directories(root_.path() / "import" / "file");
    std::filesystem::create_directories(root_.path() / "home");
    test::addSharedNetwork(root_.path(), networkName);
    const ImportedNetwork imported =
        importNetwork(root_.file("home/"), root_.file("import/"), networkName);
    network_ = loadAssignmentNetwork(imported.workDir);
    demand_ =
        DemandTable(loadOdMatrix(dataFilePath(imported.workDir, "ODmatrix"), network_.nodeCount));
    workDir_ = imported.workDir;
  }

  test::TestDirectory root_;
  std::string workDir_;
  AssignmentNetwork network_;
  DemandTable demand_;
};

// flowasg's iterations and result files, without its screens.
void runWholeAssignment(const ChicagoSketch& sketch, int threads) {
  const AssignmentNetwork& network = sketch.network();
  const std::string& workDir = sketch.workDir();
  IterativeAssignment assignment(network, sketch.demand(), AssignmentParameters{}, threads,
                                 routeTreeFieldWidth(network.nodeCount));
  DataWriter flowsFile(dataFilePath(workDir, "FLOWS"));
  while (assignment.iteration() < kIterationCount) {
    assignment.startIteration();
    assignment.startStep();
    DataWriter treeFile(dataFilePath(workDir, routeTreeFileName(assignment.treeNumber())));
    while (assignment.hasNextOrigin())
      treeFile.writeText(assignment.assignNextOrigin().routeTreeLine, Separator::tight);
    treeFile.close();
    assignment.finishIteration();
    writeFlows(flowsFile, assignment.flows());
    assignment.updateLinkCosts();
  }
  flowsFile.close();
  assignment.updateLinkCosts();
  std::vector<float> times(assignment.costs().begin(), assignment.costs().end());
  applySpeedFloor(network.lengthKm, times);
  writeDelayFile(dataFilePath(workDir, "DELAY"), times);
  writeTijdflowFile(dataFilePath(workDir, "TIJDFLOW"), network, times, assignment.flows());
}

void BM_WholeAssignmentChicagoSketch(benchmark::State& state) {
  const ChicagoSketch& sketch = ChicagoSketch::instance();
  if (!sketch.present()) {
    state.SkipWithError(test::absentSharedNetwork("chicagsk").c_str());
    return;
  }
  for (auto _ : state) runWholeAssignment(sketch, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_WholeAssignmentChicagoSketch)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(15)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// The procedure as it reads: the draws in sequence, the dense search and the walk over the
// dense table, the route-tree lines formatted one number at a time. Too slow for twenty
// iterations in a benchmark: the first `iterations` are measured, and the counter gives the
// time scaled to twenty.
void BM_DenseAssignmentChicagoSketch(benchmark::State& state) {
  const ChicagoSketch& sketch = ChicagoSketch::instance();
  if (!sketch.present()) {
    state.SkipWithError(test::absentSharedNetwork("chicagsk").c_str());
    return;
  }
  const AssignmentNetwork& network = sketch.network();
  const int iterations = static_cast<int>(state.range(0));
  const reference::DenseLinkTable table(network.nodeCount, network.from, network.to);
  const AssignmentParameters parameters;
  for (auto _ : state) {
    RandomSource random;
    std::vector<float> t = network.tMin;
    std::vector<float> trnd(t.size()), acc(t.size()), f(t.size(), 0.0f);
    DataWriter flowsFile(dataFilePath(sketch.workDir(), "FLOWS"));
    for (int iteration = 1; iteration <= iterations; ++iteration) {
      std::fill(acc.begin(), acc.end(), 0.0f);
      DataWriter treeFile(dataFilePath(sketch.workDir(), routeTreeFileName(iteration)));
      for (int o = 1; o <= network.nodeCount; ++o) {
        randomizeLinkCosts(parameters.randomCostA, t, trnd, random);
        const reference::DenseRouteTree tree = reference::buildDenseRouteTree(o, trnd, table);
        for (int j = 1; j <= network.nodeCount; ++j) {
          treeFile.writeText(
              formatPattern("### ", std::vector<double>{static_cast<double>(tree.pred[j])}),
              j == network.nodeCount ? Separator::lineEnd : Separator::tight);
        }
        reference::loadDenseOriginRow(tree.pred, sketch.demand().row(o), table, acc);
      }
      treeFile.close();
      const float w = smoothingWeight(iteration);
      for (std::size_t i = 1; i < f.size(); ++i) f[i] = acc[i] * w + f[i] * (1.0f - w);
      writeFlows(flowsFile, f);
      updateLinkCosts(network.tMin, f, network.capacity, parameters.delay, t);
    }
    flowsFile.close();
    benchmark::DoNotOptimize(f.data());
  }
  state.counters["scaledTo20Iterations_s"] =
      benchmark::Counter(iterations / 20.0, benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
}
BENCHMARK(BM_DenseAssignmentChicagoSketch)
    ->ArgName("iterations")
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// Reading "knopen", "schakels" and "ODmatrix" (870,489 trips) as flowasg does at its start.
void BM_LoadInputsChicagoSketch(benchmark::State& state) {
  const ChicagoSketch& sketch = ChicagoSketch::instance();
  if (!sketch.present()) {
    state.SkipWithError(test::absentSharedNetwork("chicagsk").c_str());
    return;
  }
  for (auto _ : state) {
    const AssignmentNetwork network = loadAssignmentNetwork(sketch.workDir());
    const DemandTable demand(
        loadOdMatrix(dataFilePath(sketch.workDir(), "ODmatrix"), network.nodeCount));
    benchmark::DoNotOptimize(demand.row(1).data());
  }
}
BENCHMARK(BM_LoadInputsChicagoSketch)->Unit(benchmark::kMillisecond);

// One traffic-state map of the flows after the first iteration (flowasg draws three).
void BM_DrawTrafficStateChicagoSketch(benchmark::State& state) {
  const ChicagoSketch& sketch = ChicagoSketch::instance();
  if (!sketch.present()) {
    state.SkipWithError(test::absentSharedNetwork("chicagsk").c_str());
    return;
  }
  const AssignmentNetwork& network = sketch.network();
  IterativeAssignment assignment(network, sketch.demand(), AssignmentParameters{}, 15);
  assignment.startIteration();
  assignment.startStep();
  while (assignment.hasNextOrigin()) assignment.assignNextOrigin();
  assignment.finishIteration();
  int filled = 0;
  for (int i = 1; i <= network.linkCount; ++i)
    filled += 0.5f + assignment.flows()[i] / bandDivisor >= 2.5f;
  test::TypedKeys display;
  Console console(display);
  for (auto _ : state) {
    drawTrafficState(console, network.x, network.y, assignment.flows(), network.from, network.to,
                     network.capacity, bandDivisor, std::nullopt, kNetworkMapWindow);
  }
  state.counters["filledBands"] = filled;
}
BENCHMARK(BM_DrawTrafficStateChicagoSketch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qelt
