// The fast route search against the literal dense search, its tree invariants, and small cases.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "DenseRouteTree.h"
#include "TestNetworks.h"
#include "traffic/RouteTree.h"

namespace qelt {
namespace {

using testing::kAllKinds;
using testing::kindName;
using testing::makeTestNetwork;
using testing::NetworkKind;
using testing::TestNetwork;

LinkIndexTable tableOf(const TestNetwork& net) {
  return {net.nodeCount, net.from, net.to};
}

// The first node n (1..N) where the two trees differ in label bits or predecessor, 0 if none.
int firstDifference(const RouteTree& fast, const reference::DenseRouteTree& dense) {
  for (std::size_t n = 1; n < fast.dist.size(); ++n) {
    if (std::bit_cast<std::uint32_t>(fast.dist[n]) != std::bit_cast<std::uint32_t>(dense.dist[n]) ||
        fast.pred[n] != dense.pred[n])
      return static_cast<int>(n);
  }
  return 0;
}

// What is wrong with the tree as a tree of shortest routes, or "" when nothing is: every pred is
// a usable link of the table, dist(n) is exactly dist(pred) + cost, walking back from any node
// reaches the origin within N steps, unreached nodes keep their initial label, and no usable link
// offers a lower label than a node has.
std::string treeFault(const RouteTree& tree, const TestNetwork& net, const LinkIndexTable& table) {
  const int n = net.nodeCount;
  if (tree.dist[tree.origin] != 0 || tree.pred[tree.origin] != 0) return "origin label or pred";
  for (int node = 1; node <= n; ++node) {
    const int p = tree.pred[node];
    const std::string at = " at node " + std::to_string(node);
    if (p == 0) {
      if (node != tree.origin && tree.dist[node] != kUnreachedDistance)
        return "label without pred" + at;
      if (tree.predLink[node] != 0) return "pred link without pred" + at;
      continue;
    }
    const int link = table.link(p, node);
    if (link == 0 || net.costs[link] == 0) return "pred is no usable link" + at;
    if (tree.predLink[node] != link) return "pred link is not the table's" + at;
    if (tree.dist[node] != tree.dist[p] + net.costs[link])
      return "label is not the route cost" + at;
    int k = node;
    int steps = 0;
    while (tree.pred[k] != 0 && steps <= n) {
      k = tree.pred[k];
      ++steps;
    }
    if (k != tree.origin) return "route does not lead back to the origin" + at;
  }
  for (std::size_t l = 1; l < net.from.size(); ++l) {
    const int a = net.from[l];
    const int b = net.to[l];
    if (table.link(a, b) != static_cast<int>(l) || net.costs[l] == 0) continue;
    if (tree.pred[a] == 0 && a != tree.origin) continue;
    if (!(tree.dist[a] + net.costs[l] >= tree.dist[b]))
      return "link " + std::to_string(l) + " offers a lower label";
  }
  return "";
}

// The fast search against the dense one over all origins of one network.
struct Comparison {
  int mismatchedTrees = 0;
  std::string firstMismatch;
  std::string firstFault;
  float largestLabel = 0;
};

Comparison compareWithDense(NetworkKind kind, std::uint32_t seed) {
  const TestNetwork net = makeTestNetwork(kind, seed);
  const LinkIndexTable table = tableOf(net);
  const reference::DenseLinkTable dense(net.nodeCount, net.from, net.to);
  RouteSearchWorkspace workspace;
  RouteTree tree;
  Comparison result;
  for (int origin = 1; origin <= net.nodeCount; ++origin) {
    buildRouteTree(origin, net.costs, table, workspace, tree);
    const reference::DenseRouteTree expected =
        reference::buildDenseRouteTree(origin, net.costs, dense);
    const int differs = firstDifference(tree, expected);
    if (differs != 0 && result.mismatchedTrees++ == 0)
      result.firstMismatch =
          "origin " + std::to_string(origin) + ", node " + std::to_string(differs);
    const std::string fault = treeFault(tree, net, table);
    if (!fault.empty() && result.firstFault.empty())
      result.firstFault = "origin " + std::to_string(origin) + ": " + fault;
    for (int node = 1; node <= net.nodeCount; ++node)
      if (tree.dist[node] < kUnreachedDistance && tree.dist[node] > result.largestLabel)
        result.largestLabel = tree.dist[node];
  }
  return result;
}

class RouteTreeAgainstDense : public ::testing::TestWithParam<NetworkKind> {};

TEST_P(RouteTreeAgainstDense, GivesTheDenseTreesBitForBit) {
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    const Comparison result = compareWithDense(GetParam(), seed);
    EXPECT_EQ(result.mismatchedTrees, 0)
        << "seed " << seed << ", first at " << result.firstMismatch;
  }
}

TEST_P(RouteTreeAgainstDense, GivesValidShortestRouteTrees) {
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    const Comparison result = compareWithDense(GetParam(), seed);
    EXPECT_EQ(result.firstFault, "") << "seed " << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RouteTreeAgainstDense, ::testing::ValuesIn(kAllKinds),
                         [](const auto& testInfo) { return kindName(testInfo.param); });

TEST(RouteTree, LargeLabelNetworksReallyPassTwoToTheEighteen) {
  // Where label + 0.01 == label, two nodes joined both ways would re-mark each other without the
  // never-again rule; the comparisons above are only meaningful if such labels occur.
  const Comparison result = compareWithDense(NetworkKind::largeLabels, 1);
  EXPECT_GT(result.largestLabel, 4.0f * 262144.0f) << "labels where the step is 0.125";
  EXPECT_EQ(result.largestLabel + 0.01f, result.largestLabel);
}

//   1 <--0.01--> 2, reached over ten links of 32000 from node 3:
//   3 -> 4 -> ... -> 12 -> 1, labels from 32000 to 320000 (above 2^18 = 262144).
TEST(RouteTree, EndsWithATreeWhereLabelsNoLongerGrowByTheSmallestCost) {
  TestNetwork net;
  net.nodeCount = 12;
  for (int a = 3; a < 12; ++a) net.addLink(a, a + 1, 32000.0f);
  net.addLink(12, 1, 32000.0f);
  net.addLink(1, 2, 0.01f);
  net.addLink(2, 1, 0.01f);
  const LinkIndexTable table = tableOf(net);
  const RouteTree tree = buildRouteTree(3, net.costs, table);
  EXPECT_EQ(tree.dist[1], 320000.0f);
  EXPECT_EQ(tree.dist[2], 320000.0f) << "320000 + 0.01 rounds back to 320000";
  EXPECT_EQ(tree.pred[2], 1);
  EXPECT_EQ(tree.pred[1], 12) << "node 1, once scanned, keeps its predecessor";
  EXPECT_EQ(treeFault(tree, net, table), "");
}

TEST(RouteTree, OriginWithoutOutLinksReachesNothing) {
  //   1 <-- 2 <-- 3
  TestNetwork net;
  net.nodeCount = 3;
  net.addLink(2, 1, 1.0f);
  net.addLink(3, 2, 1.0f);
  const RouteTree tree = buildRouteTree(1, net.costs, tableOf(net));
  EXPECT_EQ(tree.dist, (std::vector<float>{0, 0, kUnreachedDistance, kUnreachedDistance}));
  EXPECT_EQ(tree.pred, (std::vector<int>{0, 0, 0, 0}));
}

TEST(RouteTree, TwoNodesBothWays) {
  //   1 <==> 2
  TestNetwork net;
  net.nodeCount = 2;
  net.addLink(1, 2, 3.0f);
  net.addLink(2, 1, 5.0f);
  const RouteTree tree = buildRouteTree(1, net.costs, tableOf(net));
  EXPECT_EQ(tree.pred, (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(tree.dist, (std::vector<float>{0, 0, 3.0f}));
  EXPECT_EQ(tree.predLink, (std::vector<int>{0, 0, 1}));
}

//        2
//     1 / \ 1        all costs 1: node 4 is offered label 2 by node 2 and then by node 3;
//   1 <     > 4      2 and 3 both have label 1 and 2 is scanned first (lower number), so the
//     1 \ / 1        last offer, from 3, gives the predecessor.
//        3
TEST(RouteTree, EqualRoutesTakeTheLastScannedPredecessor) {
  TestNetwork net;
  net.nodeCount = 4;
  net.addLink(1, 2, 1.0f);
  net.addLink(1, 3, 1.0f);
  net.addLink(2, 4, 1.0f);
  net.addLink(3, 4, 1.0f);
  const RouteTree tree = buildRouteTree(1, net.costs, tableOf(net));
  EXPECT_EQ(tree.pred[4], 3);
  EXPECT_EQ(tree.dist[4], 2.0f);
}

//   1 --5--> 2 --1--> 3        and later 2 -> 3 again with cost 0: the pair (2, 3) has no
//   |                 ^        usable link any more, though the earlier link had a cost.
//   +-------20--------+
TEST(RouteTree, AZeroCostIsAMissingLinkEvenOverAnEarlierLink) {
  TestNetwork net;
  net.nodeCount = 3;
  net.addLink(1, 2, 5.0f);
  net.addLink(2, 3, 1.0f);
  net.addLink(1, 3, 20.0f);
  net.addLink(2, 3, 0.0f);
  const RouteTree tree = buildRouteTree(1, net.costs, tableOf(net));
  EXPECT_EQ(tree.pred[3], 1);
  EXPECT_EQ(tree.dist[3], 20.0f);
}

//   1 --1--> 2 --(-5)--> 3 --1--> 1      a negative cost (and a NaN) is no link: the labels stay
//            |                           at or above 0, so no scanned node is marked again and
//            +--NaN--> 4                 the search stays within its heap, on any costs.
TEST(RouteTree, NegativeAndNanCostsArePassedOverAsMissingLinks) {
  TestNetwork net;
  net.nodeCount = 4;
  net.addLink(1, 2, 1.0f);
  net.addLink(2, 3, -5.0f);
  net.addLink(3, 1, 1.0f);
  net.addLink(2, 1, -1e30f);
  net.addLink(2, 4, std::numeric_limits<float>::quiet_NaN());
  const RouteTree tree = buildRouteTree(1, net.costs, tableOf(net));
  EXPECT_EQ(tree.pred, (std::vector<int>{0, 0, 1, 0, 0}));
  EXPECT_EQ(tree.dist, (std::vector<float>{0, 0, 1.0f, kUnreachedDistance, kUnreachedDistance}));
}

TEST(RouteTree, ReusedWorkspaceGivesTheSameTrees) {
  const TestNetwork small = makeTestNetwork(NetworkKind::smallIntegerCosts, 3);
  const TestNetwork large = makeTestNetwork(NetworkKind::floatCosts, 4);
  const LinkIndexTable smallTable = tableOf(small);
  const LinkIndexTable largeTable = tableOf(large);
  RouteSearchWorkspace workspace;
  RouteTree tree;
  buildRouteTree(7, large.costs, largeTable, workspace, tree);
  buildRouteTree(5, small.costs, smallTable, workspace, tree);
  const RouteTree fresh = buildRouteTree(5, small.costs, smallTable);
  EXPECT_TRUE(tree.dist == fresh.dist && tree.pred == fresh.pred &&
              tree.predLink == fresh.predLink);
}

}  // namespace
}  // namespace qelt
