// Route trees and random link costs on Chicago Sketch (933 nodes, 2950 links): one tree by the
// fast search, by the literal dense search and by Boost Graph Library's Dijkstra on the same
// costs, and the tree work of a whole twenty-iteration assignment on one and on many threads.
#include <benchmark/benchmark.h>

#include <atomic>
#include <barrier>
#include <bit>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <boost/graph/dijkstra_shortest_paths_no_color_map.hpp>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../tests/traffic/DenseRouteTree.h"
#include "shell/DataReader.h"
#include "shell/FatalError.h"
#include "shell/RandomSource.h"
#include "support/SharedNetworks.h"
#include "traffic/LinkIndexTable.h"
#include "traffic/RandomLinkCosts.h"
#include "traffic/RouteLoading.h"
#include "traffic/RouteTree.h"

namespace qelt {
namespace {

// Reads the Chicago Sketch network once, on first use, and times the steps of a traffic assignment
// on it, first singly and then together. The single-step benchmarks prepare their tables, trees or
// lists before the timing loop, so only the named step is measured. runAssignment joins the steps:
// random costs, a route tree and a list of flow additions for each origin, then the loading, the
// smoothing and new costs for the next iteration. Its workers share plain data without locks,
// which holds only because of the barrier, the ready flags and the fixed origin order. Nodes and
// links count from 1, and element 0 of their arrays is a filler.
const std::string networkPath = test::sharedNetworkFile("chicagsk", ".net").string();
const std::string demandPath = test::sharedNetworkFile("chicagsk", ".hbt").string();
constexpr float kRandomCostA = 0.5f;  // the assignment's default
constexpr int kIterations = 20;

// Chicago Sketch as the assignment holds it: link ends, capacities, Tmin, the OD rows.
struct BenchNetwork {
  bool present = false;
  int nodeCount = 0;
  int linkCount = 0;
  // The link arrays start with one filler, so the push_back for record i lands at index i and link
  // numbers need no shift.
  std::vector<int> from = {0};
  std::vector<int> to = {0};
  std::vector<float> capacity = {0};
  std::vector<float> tMin = {0};
  std::vector<float> demand;  // row o at (o - 1) * (N + 1), entries 0..N

  // A view into `demand`, valid as long as the network lives. The origin must be 1..N; the row is
  // N + 1 wide so that a destination's node number is its index. With 933 nodes, origin 2 starts
  // at element 934.
  std::span<const float> demandRow(int origin) const {
    const auto width = static_cast<std::size_t>(nodeCount) + 1;
    return {demand.data() + static_cast<std::size_t>(origin - 1) * width, width};
  }
};

// The import files: N, N positions, Z, Z pairs, L, L records of eight values; the leading
// number and the N x N trips.
BenchNetwork loadBenchNetwork() {
  BenchNetwork net;
  // Without the file the network goes back with `present` false and no nodes, and the readers are
  // not opened.
  if (!test::hasSharedNetwork("chicagsk")) return net;
  DataReader reader(networkPath);
  net.nodeCount = reader.readLong();
  // The reader only moves forward, so values of no use here, such as the positions, must still be
  // read to reach the next count.
  for (int n = 0; n < net.nodeCount; ++n) {
    reader.readNumber();
    reader.readNumber();
  }
  const int zoneCount = reader.readLong();
  for (int z = 0; z < zoneCount; ++z) {
    reader.readNumber();
    reader.readNumber();
  }
  net.linkCount = reader.readLong();
  for (int i = 1; i <= net.linkCount; ++i) {
    net.from.push_back(reader.readLong());
    net.to.push_back(reader.readLong());
    reader.readNumber();
    net.capacity.push_back(reader.readNumber());
    net.tMin.push_back(reader.readNumber());
    // Values 6 to 8 of the record are passed over, or the next link would start in the middle of
    // this one.
    for (int v = 6; v <= 8; ++v) reader.readNumber();
  }
  DataReader trips(demandPath);
  trips.readNumber();
  const auto width = static_cast<std::size_t>(net.nodeCount) + 1;
  // Filled with zeros because the file has no column 0: the loop below starts at j = 1, and entry
  // 0 of each row stays 0.
  net.demand.assign(width * static_cast<std::size_t>(net.nodeCount), 0);
  for (int o = 1; o <= net.nodeCount; ++o)
    for (std::size_t j = 1; j < width; ++j)
      net.demand[static_cast<std::size_t>(o - 1) * width + j] = trips.readNumber();
  net.present = true;
  return net;
}

const BenchNetwork& benchNetwork() {
  // A local static is built on the first call only, so the benchmarks share one load and its time
  // falls outside their loops.
  static const BenchNetwork net = loadBenchNetwork();
  return net;
}

// Returns true when the benchmark has been marked as skipped and must return at once, before it
// builds tables from an empty network.
bool skipWithoutNetwork(benchmark::State& state) {
  if (benchNetwork().present) return false;
  state.SkipWithError(test::absentSharedNetwork("chicagsk").c_str());
  return true;
}

// ---- One tree, three ways, on the free-flow times.

void BM_OneTreeFast(benchmark::State& state) {
  if (skipWithoutNetwork(state)) return;
  const BenchNetwork& net = benchNetwork();
  const LinkIndexTable table(net.nodeCount, net.from, net.to);
  // Workspace and tree live outside the loop, so each search is handed the same objects again
  // rather than new ones.
  RouteSearchWorkspace workspace;
  RouteTree tree;
  int origin = 0;
  for (auto _ : state) {
    // Walks the origins in a circle: 0 gives 1, 932 gives 933, and 933 gives 1 again. The time is
    // thus a mean over origins, not that of one well or badly placed node.
    origin = origin % net.nodeCount + 1;
    buildRouteTree(origin, net.tMin, table, workspace, tree);
    benchmark::DoNotOptimize(tree.dist.data());
  }
}
BENCHMARK(BM_OneTreeFast)->Unit(benchmark::kMicrosecond);

void BM_OneTreeDense(benchmark::State& state) {
  if (skipWithoutNetwork(state)) return;
  const BenchNetwork& net = benchNetwork();
  const reference::DenseLinkTable table(net.nodeCount, net.from, net.to);
  int origin = 0;
  for (auto _ : state) {
    origin = origin % net.nodeCount + 1;
    // Unlike the fast search, this one hands back a new tree on each pass, so making the tree
    // counts in the time.
    auto tree = reference::buildDenseRouteTree(origin, net.tMin, table);
    benchmark::DoNotOptimize(tree.dist.data());
  }
}
BENCHMARK(BM_OneTreeDense)->Unit(benchmark::kMicrosecond);

using BoostGraph =
    boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                          boost::property<boost::edge_weight_t, float>>;

// The links the search can use (the last link of each node pair, cost above 0), nodes 1..N.
BoostGraph boostGraph(const BenchNetwork& net, const LinkIndexTable& table) {
  // One vertex more than there are nodes, so a node number is its vertex index; vertex 0 gets no
  // edges and is never reached.
  BoostGraph graph(static_cast<std::size_t>(net.nodeCount) + 1);
  for (int a = 1; a <= net.nodeCount; ++a)
    for (const OutLink& out : table.outLinks(a))
      if (net.tMin[out.link] != 0)
        boost::add_edge(static_cast<std::size_t>(a), static_cast<std::size_t>(out.to),
                        net.tMin[out.link], graph);
  return graph;
}

void BM_OneTreeBoostGraph(benchmark::State& state) {
  if (skipWithoutNetwork(state)) return;
  const BenchNetwork& net = benchNetwork();
  const LinkIndexTable table(net.nodeCount, net.from, net.to);
  const BoostGraph graph = boostGraph(net, table);
  // Allocated once and reused: the algorithm sets all distances and predecessors afresh at the
  // start of each call, so nothing carries over from the previous origin.
  std::vector<std::size_t> pred(boost::num_vertices(graph));
  std::vector<float> dist(boost::num_vertices(graph));
  std::size_t origin = 0;
  for (auto _ : state) {
    origin = origin % static_cast<std::size_t>(net.nodeCount) + 1;
    boost::dijkstra_shortest_paths(
        graph, origin,
        boost::predecessor_map(
            boost::make_iterator_property_map(pred.begin(), boost::get(boost::vertex_index, graph)))
            .distance_map(boost::make_iterator_property_map(
                dist.begin(), boost::get(boost::vertex_index, graph))));
    benchmark::DoNotOptimize(dist.data());
  }
}
BENCHMARK(BM_OneTreeBoostGraph)->Unit(benchmark::kMicrosecond);

void BM_OneTreeBoostGraphNoColorMap(benchmark::State& state) {
  if (skipWithoutNetwork(state)) return;
  const BenchNetwork& net = benchNetwork();
  const LinkIndexTable table(net.nodeCount, net.from, net.to);
  const BoostGraph graph = boostGraph(net, table);
  std::vector<std::size_t> pred(boost::num_vertices(graph));
  std::vector<float> dist(boost::num_vertices(graph));
  std::size_t origin = 0;
  for (auto _ : state) {
    origin = origin % static_cast<std::size_t>(net.nodeCount) + 1;
    // This variant tells unvisited vertices by their infinite distance, so it does without the
    // colour map that the plain call has to create for each search.
    boost::dijkstra_shortest_paths_no_color_map(
        graph, origin,
        boost::predecessor_map(
            boost::make_iterator_property_map(pred.begin(), boost::get(boost::vertex_index, graph)))
            .distance_map(boost::make_iterator_property_map(
                dist.begin(), boost::get(boost::vertex_index, graph))));
    benchmark::DoNotOptimize(dist.data());
  }
}
BENCHMARK(BM_OneTreeBoostGraphNoColorMap)->Unit(benchmark::kMicrosecond);

// ---- The parts of one origin's step.

void BM_RandomLinkCosts(benchmark::State& state) {
  if (skipWithoutNetwork(state)) return;
  const BenchNetwork& net = benchNetwork();
  std::vector<float> trnd(net.tMin.size());
  RandomSource random;
  for (auto _ : state) {
    // The source is not restarted between passes, so each pass works on fresh draws.
    randomizeLinkCosts(kRandomCostA, net.tMin, trnd, random);
    benchmark::DoNotOptimize(trnd.data());
  }
  // Twelve draws go into each link's deviate: 12 * 2950 = 35400 for one pass.
  state.SetItemsProcessed(state.iterations() * 12 * net.linkCount);  // draws
}
BENCHMARK(BM_RandomLinkCosts)->Unit(benchmark::kMicrosecond);

// The same costs link by link through normalDeviate: what the bulk form saves.
void BM_RandomLinkCostsOneByOne(benchmark::State& state) {
  if (skipWithoutNetwork(state)) return;
  const BenchNetwork& net = benchNetwork();
  std::vector<float> trnd(net.tMin.size());
  RandomSource random;
  for (auto _ : state) {
    for (int i = 1; i <= net.linkCount; ++i) {
      // The spread grows with the root of the cost. For a Tmin of 4, a deviate of 1 gives 4 + 0.5
      // * 2 * 1 = 5, and one of -5 gives -1, which the next line lifts to 0.01.
      const float cost =
          net.tMin[i] + kRandomCostA * std::sqrt(net.tMin[i]) * normalDeviate(random);
      // The floor keeps every cost above 0, since the search does not use a link whose cost is 0.
      trnd[i] = cost < 0.01f ? 0.01f : cost;
    }
    benchmark::DoNotOptimize(trnd.data());
  }
}
BENCHMARK(BM_RandomLinkCostsOneByOne)->Unit(benchmark::kMicrosecond);

void BM_LoadOriginRow(benchmark::State& state) {
  if (skipWithoutNetwork(state)) return;
  const BenchNetwork& net = benchNetwork();
  const LinkIndexTable table(net.nodeCount, net.from, net.to);
  std::vector<RouteTree> trees;
  for (int o = 1; o <= net.nodeCount; ++o) trees.push_back(buildRouteTree(o, net.tMin, table));
  // Not cleared between passes: the sums keep growing, but only the time of the additions matters
  // here.
  std::vector<float> acc(net.tMin.size(), 0);
  for (auto _ : state) {
    for (int o = 1; o <= net.nodeCount; ++o)
      loadOriginRow(trees[static_cast<std::size_t>(o - 1)], net.demandRow(o), acc);
    benchmark::DoNotOptimize(acc.data());
  }
  state.SetItemsProcessed(state.iterations() * net.nodeCount);  // origin rows
}
BENCHMARK(BM_LoadOriginRow)->Unit(benchmark::kMillisecond);

// The loading split: the additions listed beforehand (on the routing threads in an assignment),
// then made in origin order.
void BM_ApplyAdditions(benchmark::State& state) {
  if (skipWithoutNetwork(state)) return;
  const BenchNetwork& net = benchNetwork();
  const LinkIndexTable table(net.nodeCount, net.from, net.to);
  std::vector<std::vector<FlowAddition>> additions(static_cast<std::size_t>(net.nodeCount));
  // Each tree is dropped as soon as its additions are listed; the timed loop needs the lists
  // alone.
  for (int o = 1; o <= net.nodeCount; ++o)
    collectOriginRow(buildRouteTree(o, net.tMin, table), net.demandRow(o),
                     additions[static_cast<std::size_t>(o - 1)]);
  std::vector<float> acc(net.tMin.size(), 0);
  for (auto _ : state) {
    for (const auto& row : additions) applyAdditions(row, acc);
    benchmark::DoNotOptimize(acc.data());
  }
  state.SetItemsProcessed(state.iterations() * net.nodeCount);  // origin rows
}
BENCHMARK(BM_ApplyAdditions)->Unit(benchmark::kMillisecond);

void BM_CollectOriginRow(benchmark::State& state) {
  if (skipWithoutNetwork(state)) return;
  const BenchNetwork& net = benchNetwork();
  const LinkIndexTable table(net.nodeCount, net.from, net.to);
  std::vector<RouteTree> trees;
  for (int o = 1; o <= net.nodeCount; ++o) trees.push_back(buildRouteTree(o, net.tMin, table));
  std::vector<FlowAddition> additions;
  for (auto _ : state) {
    for (int o = 1; o <= net.nodeCount; ++o) {
      collectOriginRow(trees[static_cast<std::size_t>(o - 1)], net.demandRow(o), additions);
      // Kept per origin, because the next origin uses the same list.
      benchmark::DoNotOptimize(additions.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * net.nodeCount);  // origin rows
}
BENCHMARK(BM_CollectOriginRow)->Unit(benchmark::kMillisecond);

void BM_LoadOriginRowDense(benchmark::State& state) {
  if (skipWithoutNetwork(state)) return;
  const BenchNetwork& net = benchNetwork();
  const LinkIndexTable table(net.nodeCount, net.from, net.to);
  // The trees come from the fast search through `table`; only the loading goes through the dense
  // one, so the result compares with BM_LoadOriginRow.
  const reference::DenseLinkTable dense(net.nodeCount, net.from, net.to);
  std::vector<RouteTree> trees;
  for (int o = 1; o <= net.nodeCount; ++o) trees.push_back(buildRouteTree(o, net.tMin, table));
  std::vector<float> acc(net.tMin.size(), 0);
  for (auto _ : state) {
    for (int o = 1; o <= net.nodeCount; ++o)
      reference::loadDenseOriginRow(trees[static_cast<std::size_t>(o - 1)].pred, net.demandRow(o),
                                    dense, acc);
    benchmark::DoNotOptimize(acc.data());
  }
}
BENCHMARK(BM_LoadOriginRowDense)->Unit(benchmark::kMillisecond);

// ---- Twenty iterations: per origin random costs, tree and loading; between iterations the
// smoothing and a cost update (a stand-in for the assignment's delay function: A = 1, B = 4).

// What a run leaves, compared across thread counts: the flows of every iteration and a digest
// of every tree's labels and predecessors.
struct RunResult {
  std::vector<float> flows;  // kIterations blocks of L + 1
  std::uint64_t treeDigest = 0;
  // Compares exactly, with no tolerance: a sum made in another order may round differently and
  // would count as a difference.
  bool operator==(const RunResult&) const = default;
};

// Chains each node's label bits and predecessor into the running digest, so both the values and
// the order of the trees matter. The product wraps modulo 2^64; as the multiplier is odd, no step
// maps two different states to one.
std::uint64_t digestTree(std::uint64_t digest, const RouteTree& tree) {
  for (std::size_t n = 1; n < tree.dist.size(); ++n) {
    digest = (digest ^ std::bit_cast<std::uint32_t>(tree.dist[n])) * 0x100000001B3;
    digest = (digest ^ static_cast<std::uint32_t>(tree.pred[n])) * 0x100000001B3;
  }
  return digest;
}

void updateCosts(const BenchNetwork& net, std::span<const float> flow, std::vector<float>& t) {
  for (int i = 1; i <= net.linkCount; ++i) {
    // A link without capacity gets the ceiling cost directly, as the ratio below would divide by
    // zero.
    if (net.capacity[i] == 0) {
      t[i] = 32000;
      continue;
    }
    const float ratio = flow[i] / net.capacity[i];
    // With a flow of 1000 on a capacity of 500 the ratio is 2 and the cost 1 + 16 = 17 times Tmin,
    // up to the ceiling of 32000.
    const float cost = net.tMin[i] * (1 + ratio * ratio * ratio * ratio);
    t[i] = cost > 32000 ? 32000 : cost;
  }
}

// Origins are routed by `workers` threads (each origin's draws at their place in the sequential
// order), which also list each origin's additions, while this thread makes the additions in
// origin order; workers = 0 does it all here, one origin after the other.
RunResult runAssignment(const BenchNetwork& net, const LinkIndexTable& table, int workers,
                        bool keepDigest) {
  const int n = net.nodeCount;
  const auto links = static_cast<std::size_t>(net.linkCount) + 1;
  // Must equal what randomizeLinkCosts draws for one origin, or the start positions in routeOrigin
  // would no longer follow on from each other.
  const std::uint64_t drawsPerOrigin = 12 * static_cast<std::uint64_t>(net.linkCount);
  std::vector<float> t(net.tMin);
  std::vector<float> smoothed(links, 0);
  std::vector<float> acc(links, 0);
  // Trees and additions have one slot per origin, written only by the thread that took that
  // origin, so the slots need no lock.
  std::vector<RouteTree> trees(static_cast<std::size_t>(n) + 1);
  std::vector<std::vector<FlowAddition>> additions(static_cast<std::size_t>(n) + 1);
  // Holds the last iteration in which the origin was finished. It starts at 0 and is never reset,
  // because each iteration waits for its own, new number.
  std::vector<std::atomic<int>> ready(static_cast<std::size_t>(n) + 1);  // iteration done
  std::atomic<int> nextOrigin{1};
  RunResult result;
  // A plain int is enough: this thread changes it only while the workers wait at the barrier,
  // which also makes the new value visible to them.
  int iteration = 0;

  auto routeOrigin = [&](int origin, std::vector<float>& trnd, RouteSearchWorkspace& workspace) {
    // Places the source by iteration and origin, not by thread, so the draws don't depend on who
    // routes what. Iteration 2, origin 3 starts at (1 * 933 + 2) * 35400 = 33099000.
    RandomSource random((static_cast<std::uint64_t>(iteration - 1) * static_cast<std::uint64_t>(n) +
                         static_cast<std::uint64_t>(origin - 1)) *
                        drawsPerOrigin);
    randomizeLinkCosts(kRandomCostA, t, trnd, random);
    const RouteTree& tree = trees[static_cast<std::size_t>(origin)];
    buildRouteTree(origin, trnd, table, workspace, trees[static_cast<std::size_t>(origin)]);
    collectOriginRow(tree, net.demandRow(origin), additions[static_cast<std::size_t>(origin)]);
  };

  std::barrier sync(workers + 1);
  // Declared after the barrier and the shared arrays, so on return the threads are joined before
  // any of these is destroyed.
  std::vector<std::jthread> threads;
  for (int w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      std::vector<float> trnd(links);
      RouteSearchWorkspace workspace;
      for (;;) {
        sync.arrive_and_wait();  // an iteration starts, or iteration is 0: the end
        if (iteration == 0) return;
        // fetch_add gives each origin to exactly one worker. Each worker leaves on its first
        // number above n, so the counter ends beyond n and must be set back for the next
        // iteration.
        for (int o; (o = nextOrigin.fetch_add(1)) <= n;) {
          routeOrigin(o, trnd, workspace);
          // The release store comes after the tree and additions are written; the loading thread's
          // acquire load of this number then sees them complete.
          ready[static_cast<std::size_t>(o)].store(iteration, std::memory_order_release);
        }
        sync.arrive_and_wait();
      }
    });
  }

  std::vector<float> trnd(links);
  RouteSearchWorkspace workspace;
  for (int k = 1; k <= kIterations; ++k) {
    // The iteration number, the origin counter and the cleared sums must be in place before the
    // barrier lets the workers go.
    iteration = k;
    nextOrigin.store(1);
    std::fill(acc.begin(), acc.end(), 0.0f);
    if (workers > 0) sync.arrive_and_wait();
    for (int o = 1; o <= n; ++o) {
      if (workers == 0) {
        routeOrigin(o, trnd, workspace);
      } else {
        // A value of k - 1 means that the slot still holds the previous iteration's tree, so only
        // k itself ends the wait.
        std::atomic<int>& flag = ready[static_cast<std::size_t>(o)];
        // Spin: a sleep and wake-up per origin would cost more than the loading itself.
        while (flag.load(std::memory_order_acquire) != k) std::this_thread::yield();
      }
      const RouteTree& tree = trees[static_cast<std::size_t>(o)];
      if (keepDigest) result.treeDigest = digestTree(result.treeDigest, tree);
      // Made strictly by ascending origin, whichever finished first: float sums depend on their
      // order, and this keeps the flows equal for any thread count.
      applyAdditions(additions[static_cast<std::size_t>(o)], acc);
    }
    // Once past this point no worker reads `t` or takes an origin, so the costs and the counter
    // may change.
    if (workers > 0) sync.arrive_and_wait();
    const float w = k == 1 ? 1.0f : 0.2f;
    // The first iteration takes its flows whole, later ones weigh 0.2 against 0.8 for the past:
    // flows of 100 and then 50 give 100 and then 90.
    for (std::size_t i = 1; i < links; ++i) smoothed[i] = acc[i] * w + smoothed[i] * (1 - w);
    result.flows.insert(result.flows.end(), smoothed.begin(), smoothed.end());
    updateCosts(net, smoothed, t);
  }
  // Zero is the signal to end; the workers are waiting at the start barrier and return once it
  // opens.
  iteration = 0;
  if (workers > 0) sync.arrive_and_wait();
  return result;
}

// The reference for every thread count, made without workers and with the digest, once, when first
// asked for.
const RunResult& sequentialResult() {
  static const RunResult result = [] {
    const BenchNetwork& net = benchNetwork();
    return runAssignment(net, LinkIndexTable(net.nodeCount, net.from, net.to), 0, true);
  }();
  return result;
}

void BM_TwentyIterations(benchmark::State& state) {
  if (skipWithoutNetwork(state)) return;
  const BenchNetwork& net = benchNetwork();
  const LinkIndexTable table(net.nodeCount, net.from, net.to);
  const int threadCount = static_cast<int>(state.range(0));
  // The calling thread counts as one: 4 threads means 3 routing workers plus this thread for the
  // additions, and 1 means that it does everything itself.
  const int workers = threadCount == 1 ? 0 : threadCount - 1;
  for (auto _ : state) benchmark::DoNotOptimize(runAssignment(net, table, workers, false));
  // An extra run outside the timing, with the digest that the timed runs leave out, checks that
  // the thread count changes no flow and no tree.
  if (!(runAssignment(net, table, workers, true) == sequentialResult()))
    state.SkipWithError("the result differs from the one-thread result");
  state.counters["threads"] = threadCount;
}
// Most of the work runs on other threads, so the passes are judged by wall time, and the CPU time
// reported is that of the whole process.
BENCHMARK(BM_TwentyIterations)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(15)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// One iteration the literal way: random costs, dense tree and dense loading for every origin.
void BM_OneIterationDense(benchmark::State& state) {
  if (skipWithoutNetwork(state)) return;
  const BenchNetwork& net = benchNetwork();
  const reference::DenseLinkTable table(net.nodeCount, net.from, net.to);
  std::vector<float> trnd(net.tMin.size());
  std::vector<float> acc(net.tMin.size());
  for (auto _ : state) {
    // Restarted on each pass, then run on through all origins, so every pass does the same work.
    RandomSource random;
    std::fill(acc.begin(), acc.end(), 0.0f);
    for (int o = 1; o <= net.nodeCount; ++o) {
      randomizeLinkCosts(kRandomCostA, net.tMin, trnd, random);
      const auto tree = reference::buildDenseRouteTree(o, trnd, table);
      reference::loadDenseOriginRow(tree.pred, net.demandRow(o), table, acc);
    }
    benchmark::DoNotOptimize(acc.data());
  }
}
// The number of passes is fixed at two instead of being chosen by the library.
BENCHMARK(BM_OneIterationDense)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace qelt
