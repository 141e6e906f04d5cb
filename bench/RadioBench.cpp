// The analytical slotted-ALOHA throughput on Chicago Sketch sectioned at 0.5 km (26,494 section
// links, 7 x 10^8 link pairs) with five base stations: the whole calculation step as thranal
// runs it, its quadratic pass on the threads, and the plain single-threaded loop of the same
// formulas, whose results the fast pass must equal exactly.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "messages/SectionTravelTimes.h"
#include "network/AdjustSections.h"
#include "network/ImportNetwork.h"
#include "radio/AlohaThroughput.h"
#include "shell/AvailableCpus.h"
#include "shell/Console.h"
#include "shell/DataFilePath.h"
#include "support/SharedNetworks.h"
#include "support/TypedKeys.h"

namespace qelt {
namespace {

// Three benchmarks share one prepared case, which chicago() builds on first use and keeps for the
// rest of the process. Preparation goes through the work directory: import, sectioning, loading
// the sections, writing traffic for them, then placing stations and deriving the per-link input.
// The step benchmark starts from the directory and the loaded network, while the two load
// benchmarks start from the derived input and so time the pass over link pairs alone. Where the
// network's files are absent, each benchmark skips itself with an error.
constexpr const char* networkName = "chicagsk";

// Chicago Sketch imported and sectioned at 0.5 km in a temporary home, with traffic on every
// section (half its capacity at its unloaded travel time, in place of an assignment) and five
// stations: one at the centre of the map, four halfway to its corners.
struct ChicagoCase {
  // Holds the home that workDir lies in, so it has to live as long as any benchmark uses the case.
  test::TestDirectory root;
  std::string workDir;
  RoadNetwork sections;
  BaseStationTable table{20};
  MapProjection projection;
  RadioParams params = radioParamsOf(PropagationEntries{}, RadioProgram::thranal);
  TransmissionParams transmission{0.05f, 60, 18};
  float stationConstant = 0;
  // Filled at the end of prepare(); the fast and the plain loop both read it, which makes their
  // results comparable.
  AlohaInput input;

  // Returns false before creating anything when the network is absent. Call it once per object,
  // since the stations are appended to the table.
  bool prepare() {
    if (!test::hasSharedNetwork(networkName)) return false;
    std::filesystem::create_directories(root.path() / "import" / "file");
    std::filesystem::create_directories(root.path() / "home");
    test::addSharedNetwork(root.path(), networkName);
    workDir = importNetwork(root.file("home/"), root.file("import/"), networkName).workDir;
    adjustSections(workDir, 0.5f);
    sections = loadSectionedNetwork(workDir, ValueForm::integer16);

    // Entry i belongs to section link i. Links count from 1, so slot 0 stays zero and is there
    // only to keep the indices equal.
    std::vector<LinkTraffic> traffic(sections.links.size());
    for (std::size_t i = 1; i < sections.links.size(); ++i) {
      const Link& link = sections.links[i];
      traffic[i] = {static_cast<float>(link.from), static_cast<float>(link.to), link.tMin,
                    link.capacity / 2};
    }
    // The step benchmark passes on workDir but no traffic, so this file is the only way the
    // vector's values can reach it.
    writeLinkTraffic(dataFilePath(workDir, "tijdflow.sec"), traffic);
    projection = mapProjectionOf(loadControlValues(dataFilePath(workDir, "stuur.var")));

    // The box starts inside out, so the first node replaces all four bounds.
    float x1 = 1e9f, y1 = 1e9f, x2 = -1e9f, y2 = -1e9f;
    for (std::size_t n = 1; n < sections.nodes.size(); ++n) {
      x1 = std::min(x1, sections.nodes[n].x);
      y1 = std::min(y1, sections.nodes[n].y);
      x2 = std::max(x2, sections.nodes[n].x);
      y2 = std::max(y2, sections.nodes[n].y);
    }
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    // A quarter of the extent is half the way from the centre to an edge: for x from 0 to 400, cx
    // is 200 and qx is 100, which puts stations at 100, 200 and 300.
    const float qx = (x2 - x1) / 4, qy = (y2 - y1) / 4;
    stationConstant = stationConstant_(0.1f, 1);
    const StationCoverage coverage = stationCoverage(0.1f, 1, params, RadioProgram::thranal);
    for (const auto& [x, y] :
         {std::pair{cx, cy}, std::pair{cx - qx, cy - qy}, std::pair{cx + qx, cy - qy},
          std::pair{cx - qx, cy + qy}, std::pair{cx + qx, cy + qy}}) {
      table.stations.push_back({x, y, coverage.r10Km, coverage.r90Km, 0});
    }

    // The first pass of the calculation step, as analyseAlohaThroughput runs it.
    const std::vector<StationKm> stations = stationPositionsKm(table, projection);
    input.stationConstant = stationConstant;
    input.stationCount = static_cast<int>(stations.size());
    // Both vectors have the size of traffic, so a link's index serves here too and slot 0 carries
    // no load.
    input.distances.assign(traffic.size(), StationDistances{});
    input.offeredLoad.assign(traffic.size(), 0.0f);
    for (std::size_t i = 1; i < traffic.size(); ++i) {
      const Node& from = sections.nodes[static_cast<std::size_t>(sections.links[i].from)];
      const Node& to = sections.nodes[static_cast<std::size_t>(sections.links[i].to)];
      // A link is represented by its midpoint, taken after both ends are converted to kilometres,
      // the unit of the station positions.
      const float xm = (projection.kmX(from.x) + projection.kmX(to.x)) / 2;
      const float ym = (projection.kmY(from.y) + projection.kmY(to.y)) / 2;
      input.distances[i] = nearestStationDistances(xm, ym, stations);
      input.offeredLoad[i] =
          offeredLoad(vehiclesOnLink(traffic[i].travelTime, traffic[i].flow), transmission);
    }
    return true;
  }

  // The qualified call is needed because inside the struct the plain name means the float field.
  float stationConstant_(float height, float gain) const {
    return qelt::stationConstant(height, gain, params);
  }
};

// Null when preparation failed. That outcome is kept as well, so later benchmarks skip without
// trying again.
ChicagoCase* chicago() {
  static std::unique_ptr<ChicagoCase> prepared = [] {
    auto chicagoCase = std::make_unique<ChicagoCase>();
    if (!chicagoCase->prepare()) chicagoCase.reset();
    return chicagoCase;
  }();
  return prepared.get();
}

int coreCount() {
  return qelt::availableCpus();
}

// Fast against plain, computed once per run: 1 when every figure of every link is the same.
double fastEqualsPlain(ChicagoCase& c) {
  static const double identical = [&c] {
    const std::vector<AlohaLinkLoads> fast = computeAlohaLoads(c.input, c.params, coreCount());
    const std::vector<AlohaLinkLoads> plain = computeAlohaLoadsPlain(c.input, c.params);
    for (std::size_t i = 0; i < plain.size(); ++i) {
      // Compared without a tolerance: a difference in the last bit gives 0, and so does a NaN,
      // which is unequal even to itself.
      if (fast[i].b1 != plain[i].b1 || fast[i].b2 != plain[i].b2 || fast[i].b3 != plain[i].b3 ||
          fast[i].received != plain[i].received) {
        return 0.0;
      }
    }
    return 1.0;
  }();
  return identical;
}

void setCounters(benchmark::State& state, ChicagoCase& c) {
  const double links = static_cast<double>(c.sections.linkCount());
  state.counters["links"] = links;
  // The counter is multiplied by the iterations and divided by the time: 26,494 links make about
  // 7.02 x 10^8 pairs, so 2 s per iteration shows about 3.5 x 10^8 per second. The product is
  // formed in double because an int would overflow above 46,340 links.
  state.counters["pairsPerSecond"] =
      benchmark::Counter(links * links, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_AlohaThroughputStepChicago(benchmark::State& state) {
  ChicagoCase* c = chicago();
  if (c == nullptr) {
    state.SkipWithError(test::absentSharedNetwork(networkName).c_str());
    return;
  }
  test::TypedKeys display;
  Console console(display);
  console.setMode(DisplayMode::map);
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(analyseAlohaThroughput(
        console, c->workDir, c->sections, c->table, c->projection, c->stationConstant, c->params,
        c->transmission, DistinctiveAmounts{}, threads));
  }
  setCounters(state, *c);
  state.counters["threads"] = threads;
}
// Wall time is used because the default CPU time covers the main thread only and would leave out
// work done on other threads.
BENCHMARK(BM_AlohaThroughputStepChicago)
    ->Arg(coreCount())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_AlohaLoadsChicago(benchmark::State& state) {
  ChicagoCase* c = chicago();
  if (c == nullptr) {
    state.SkipWithError(test::absentSharedNetwork(networkName).c_str());
    return;
  }
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(computeAlohaLoads(c->input, c->params, threads));
  setCounters(state, *c);
  state.counters["threads"] = threads;
  // Called after the timed loop, so the plain pass is not measured. The one-thread run reports the
  // same value, obtained with coreCount() threads.
  state.counters["identicalToPlain"] = fastEqualsPlain(*c);
}
BENCHMARK(BM_AlohaLoadsChicago)
    ->Arg(1)
    ->Arg(coreCount())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_AlohaLoadsPlainChicago(benchmark::State& state) {
  ChicagoCase* c = chicago();
  if (c == nullptr) {
    state.SkipWithError(test::absentSharedNetwork(networkName).c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(computeAlohaLoadsPlain(c->input, c->params));
  setCounters(state, *c);
}
// One iteration is fixed so that the slow loop is not repeated to fill the library's minimum time.
BENCHMARK(BM_AlohaLoadsPlainChicago)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace qelt
