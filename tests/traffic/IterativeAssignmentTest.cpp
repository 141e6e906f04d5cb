// The iterated assignment against the procedure done literally: sequential draws, the dense
// search and the route walk, bit for bit, with any number of threads.
#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>
#include <vector>

#include "DenseRouteTree.h"
#include "TestNetworks.h"
#include "shell/RandomSource.h"
#include "traffic/AssignmentFiles.h"
#include "traffic/IterativeAssignment.h"
#include "traffic/RandomLinkCosts.h"

namespace qelt {
namespace {

using testing::kAllKinds;
using testing::kindName;
using testing::makeTestNetwork;
using testing::NetworkKind;
using testing::TestNetwork;

// The test network's costs become unloaded times; capacities are small against the trips so
// that the delay function bites, and some are 0.
AssignmentNetwork assignmentNetworkOf(const TestNetwork& net, std::mt19937& random) {
  RoadNetwork roads;
  // Nodes are numbered from 1, so one extra entry is needed for index 0.
  roads.nodes.resize(static_cast<std::size_t>(net.nodeCount) + 1);
  for (std::size_t i = 1; i < net.from.size(); ++i) {
    Link link;
    link.from = net.from[i];
    link.to = net.to[i];
    // Capacities run from 0 to 350 in steps of 50.
    link.capacity = static_cast<float>(50 * (random() % 8));
    link.tMin = net.costs[i];
    link.lengthKm = 1;
    roads.links.push_back(link);
  }
  return makeAssignmentNetwork(roads);
}

OdMatrix demandOf(int nodeCount, std::mt19937& random) {
  OdMatrix matrix;
  matrix.nodeCount = nodeCount;
  // About a third of the pairs have no trips, the others up to 999 / 7, or about 142.7. Sevenths
  // are mostly inexact in binary, so a different order of additions can change the last bits of a
  // link's sum.
  for (int i = 0; i < nodeCount * nodeCount; ++i)
    matrix.trips.push_back(random() % 3 == 0 ? 0.0f : static_cast<float>(random() % 1000) / 7.0f);
  return matrix;
}

// Compares bit patterns instead of values, so that 0 and -0 count as different and no rounding
// difference passes.
bool sameBits(const std::vector<float>& a, std::span<const float> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i])) return false;
  return true;
}

// The run as the procedure reads, one iteration at a time.
struct LiteralRun {
  // The network and the demand are held by reference and must outlive the run. The network also
  // has to stay declared before t, acc and f, whose initial values are taken from it.
  const AssignmentNetwork& network;
  const DemandTable& demand;
  AssignmentParameters parameters;
  reference::DenseLinkTable table;
  RandomSource random = RandomSource();
  std::vector<float> t = network.tMin;
  std::vector<float> acc = std::vector<float>(network.tMin.size(), 0.0f);
  std::vector<float> f = std::vector<float>(network.tMin.size(), 0.0f);
  std::vector<std::vector<int>> preds = {};  // per origin, of the iteration last made
  int iteration = 0;

  void iterate() {
    ++iteration;
    // Only the loaded flows start again from zero; f and t carry over from the iteration before.
    std::fill(acc.begin(), acc.end(), 0.0f);
    std::vector<float> trnd(t.size());
    // The empty entry at index 0 lets preds[o] be the tree of origin o.
    preds.assign(1, {});
    for (int o = 1; o <= network.nodeCount; ++o) {
      // Every origin gets fresh random costs from the one running source, while t stays fixed for
      // the whole iteration. The order of origins therefore decides which draws each of them
      // receives.
      randomizeLinkCosts(parameters.randomCostA, t, trnd, random);
      const reference::DenseRouteTree tree = reference::buildDenseRouteTree(o, trnd, table);
      reference::loadDenseOriginRow(tree.pred, demand.row(o), table, acc);
      preds.push_back(tree.pred);
    }
    // The first iteration replaces f outright, later ones move it a fifth of the way. A link
    // loaded with 100 and then 50 has f = 100, then 50 x 0.2 + 100 x 0.8 = 90.
    const float w = iteration == 1 ? 1.0f : 0.2f;
    // Keep the form of this expression: regrouping the operations could round differently and
    // break the comparison by bits.
    for (std::size_t i = 1; i < f.size(); ++i) f[i] = acc[i] / 1.0f * w + f[i] * (1.0f - w);
    updateLinkCosts(network.tMin, f, network.capacity, parameters.delay, t);
  }
};

struct Case {
  NetworkKind kind;
  int threads;
};

class AssignmentAgainstLiteral : public ::testing::TestWithParam<Case> {};

// Runs both assignments side by side and compares after each stage. Trees are checked origin by
// origin before any sums, so a failure names the first origin that went wrong.
TEST_P(AssignmentAgainstLiteral, GivesTheSameTreesFlowsAndCostsBitForBit) {
  const auto [kind, threads] = GetParam();
  for (std::uint32_t seed = 1; seed <= 3; ++seed) {
    // Capacities are drawn from this generator before the trips, so swapping the two lines below
    // would change the test data of every seed.
    std::mt19937 random(seed * 7919);
    const AssignmentNetwork network = assignmentNetworkOf(makeTestNetwork(kind, seed), random);
    const DemandTable demand(demandOf(network.nodeCount, random));
    AssignmentParameters parameters;
    // Seed 1 gives 1.15 and 3, seed 3 gives 3.15 and 5, so each seed bends the delay curve
    // differently.
    parameters.delay = {0.15f + static_cast<float>(seed), 2.0f + static_cast<float>(seed)};
    parameters.randomCostA = 0.3f;
    // The inner braces build the dense table; the remaining members take their default values.
    LiteralRun literal{network, demand, parameters, {network.nodeCount, network.from, network.to}};
    IterativeAssignment assignment(network, demand, parameters, threads);
    for (int iteration = 1; iteration <= 3; ++iteration) {
      literal.iterate();
      assignment.startIteration();
      assignment.startStep();
      for (int o = 1; o <= network.nodeCount; ++o) {
        ASSERT_TRUE(assignment.hasNextOrigin());
        const AssignedOrigin assigned = assignment.assignNextOrigin();
        // Origins must come out in ascending order for any number of threads.
        ASSERT_EQ(assigned.tree.origin, o);
        ASSERT_EQ(assigned.tree.pred, literal.preds[static_cast<std::size_t>(o)])
            << "seed " << seed << ", iteration " << iteration << ", origin " << o;
      }
      EXPECT_FALSE(assignment.hasNextOrigin());
      // The value returned is the weight given to the new flows.
      EXPECT_FLOAT_EQ(assignment.finishIteration(), iteration == 1 ? 1.0f : 0.2f);
      EXPECT_TRUE(sameBits(literal.acc, assignment.loadedFlows()))
          << "seed " << seed << ", iteration " << iteration;
      EXPECT_TRUE(sameBits(literal.f, assignment.flows()));
      // Costs change only now, after the flows are averaged, and serve the next iteration.
      assignment.updateLinkCosts();
      EXPECT_TRUE(sameBits(literal.t, assignment.costs()));
    }
  }
}

std::vector<Case> allCases() {
  std::vector<Case> cases;
  for (NetworkKind kind : kAllKinds)
    for (int threads : {1, 2, 7}) cases.push_back({kind, threads});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(KindsAndThreads, AssignmentAgainstLiteral, ::testing::ValuesIn(allCases()),
                         [](const auto& testInfo) {
                           // Test names may hold only letters, digits and underscores and must
                           // differ, hence the thread count in the name.
                           return kindName(testInfo.param.kind) + "_" +
                                  std::to_string(testInfo.param.threads) + "threads";
                         });

// Step s and origin o start at ((s - 1) x nodes + o - 1) x 12 x links, because a link's deviate
// takes twelve draws. With 933 nodes and 2950 links an origin uses 35400 draws, so the last case
// starts at 18659 x 35400 = 660528600.
TEST(FirstDraw, OriginsOfEveryStepDrawTwelveNumbersPerLinkInOrder) {
  EXPECT_EQ(firstDrawOf(1, 1, 933, 2950), 0u);
  EXPECT_EQ(firstDrawOf(1, 2, 933, 2950), 12u * 2950);
  EXPECT_EQ(firstDrawOf(2, 1, 933, 2950), 933u * 12 * 2950);
  EXPECT_EQ(firstDrawOf(20, 933, 933, 2950), (19u * 933 + 932) * 12 * 2950);
}

// Nodes 1 and 2; links given as (from, to).
AssignmentNetwork smallNetwork(const std::vector<std::pair<int, int>>& links) {
  RoadNetwork roads;
  roads.nodes.resize(3);
  for (const auto& [a, b] : links) {
    Link link;
    link.from = a;
    link.to = b;
    link.capacity = 1000;
    link.tMin = 1;
    link.lengthKm = 1;
    roads.links.push_back(link);
  }
  return makeAssignmentNetwork(roads);
}

// The loaded flows of `iterations` iterations with 50 trips from node 1 to node 2.
std::vector<std::vector<float>> loadedFlows(const AssignmentNetwork& network, int iterations) {
  OdMatrix matrix;
  matrix.nodeCount = 2;
  // Rows are origins, so index 1 is the trips from node 1 to node 2.
  matrix.trips = {0, 50, 0, 0};
  const DemandTable demand(matrix);
  IterativeAssignment assignment(network, demand, AssignmentParameters{}, 2);
  std::vector<std::vector<float>> flows;
  for (int k = 1; k <= iterations; ++k) {
    assignment.startIteration();
    assignment.startStep();
    while (assignment.hasNextOrigin()) assignment.assignNextOrigin();
    assignment.finishIteration();
    // The flows are copied out here because the next iteration loads anew.
    flows.emplace_back(assignment.loadedFlows().begin(), assignment.loadedFlows().end());
    assignment.updateLinkCosts();
  }
  return flows;
}

TEST(Assignment, TwoNodesBothWaysLoadTheTripsOnTheLinkFromOneToTwoOnly) {
  const auto flows = loadedFlows(smallNetwork({{1, 2}, {2, 1}}), 1);
  EXPECT_EQ(flows[0], (std::vector<float>{0, 50, 0}));
}

// Three iterations show that link 1 stays empty even after the load on link 2 has entered the
// costs.
TEST(Assignment, OfTwoLinksOnOneNodePairOnlyTheLaterCarriesTraffic) {
  for (const auto& flows : loadedFlows(smallNetwork({{1, 2}, {1, 2}, {2, 1}}), 3))
    EXPECT_EQ(flows, (std::vector<float>{0, 0, 50, 0}));
}

// Node 2 cannot be reached from node 1, so the 50 trips vanish without an error.
TEST(Assignment, AnOriginWithoutOutLinksDropsItsRow) {
  const auto flows = loadedFlows(smallNetwork({{2, 1}}), 1);
  EXPECT_EQ(flows[0], (std::vector<float>{0, 0}));
}

TEST(Assignment, RouteTreeLinesComeWithTheirLineEndInFieldsOfTheGivenWidth) {
  const AssignmentNetwork network = smallNetwork({{1, 2}, {2, 1}});
  OdMatrix matrix;
  matrix.nodeCount = 2;
  matrix.trips = {0, 0, 0, 0};
  const DemandTable demand(matrix);
  for (int threads : {1, 3}) {
    // The last argument is the field width of the route tree lines.
    IterativeAssignment assignment(network, demand, AssignmentParameters{}, threads, 3);
    assignment.startIteration();
    assignment.startStep();
    // Origin 1 has predecessor 0 at itself and 1 at node 2, each right-aligned in three places and
    // followed by a blank.
    EXPECT_EQ(assignment.assignNextOrigin().routeTreeLine, "  0   1 \r\n");
    EXPECT_EQ(assignment.assignNextOrigin().routeTreeLine, "  2   0 \r\n");
  }
}

TEST(RouteTreeFile, FieldsOfThreeDigitsUpTo999NodesAndOfTheDigitsOfNAbove) {
  EXPECT_EQ(routeTreeFileName(1), "BN.1");
  EXPECT_EQ(routeTreeFileName(20), "BN.20");
  EXPECT_EQ(routeTreeFieldWidth(3), 3);
  EXPECT_EQ(routeTreeFieldWidth(999), 3);
  EXPECT_EQ(routeTreeFieldWidth(1000), 4);
  EXPECT_EQ(routeTreeFieldWidth(12345), 5);
  RouteTree tree;
  // Entry 0 belongs to no node and is not written, so four entries give three fields.
  tree.pred = {0, 0, 1000, 7};
  // The text already in the string must survive, and no line end is added.
  std::string line = "x";
  appendRouteTreeLine(tree, 4, line);
  EXPECT_EQ(line, "x   0 1000    7 ");
}

}  // namespace
}  // namespace qelt
