// Route loading: the same sums, bit for bit, as the literal walk over the dense table.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "DenseRouteTree.h"
#include "TestNetworks.h"
#include "traffic/RouteLoading.h"

namespace qelt {
namespace {

using testing::kAllKinds;
using testing::kindName;
using testing::makeTestNetwork;
using testing::NetworkKind;
using testing::TestNetwork;

// Demand rows with zeros, small and large trips, so that the order of the additions shows.
std::vector<float> demandRow(int nodeCount, std::mt19937& random) {
  std::vector<float> row(static_cast<std::size_t>(nodeCount) + 1, 0);
  for (int j = 1; j <= nodeCount; ++j) {
    const std::uint32_t pick = random() % 4;
    if (pick == 0) continue;
    const float scale = pick == 1 ? 0.001f : pick == 2 ? 1.0f : 1000.0f;
    row[j] = scale * static_cast<float>(random() >> 8) * 0x1p-24f;
  }
  return row;
}

// True when every route of the tree leads back to its origin within N links.
bool routesEnd(const RouteTree& tree) {
  const std::size_t n = tree.pred.size() - 1;
  for (std::size_t node = 1; node <= n; ++node) {
    int k = static_cast<int>(node);
    for (std::size_t steps = 0; tree.pred[k] != 0; ++steps) {
      if (steps == n) return false;
      k = tree.pred[k];
    }
  }
  return true;
}

// How loading every origin's row in turn is done.
enum class Loading { direct, collectedThenApplied };

// Links whose loaded flows differ in any bit from the literal walk's after loading every origin's
// row in turn; -1 when a tree holds a cycle, which no walk could load.
int differingFlows(NetworkKind kind, std::uint32_t seed, Loading loading) {
  const TestNetwork net = makeTestNetwork(kind, seed);
  const LinkIndexTable table(net.nodeCount, net.from, net.to);
  const reference::DenseLinkTable dense(net.nodeCount, net.from, net.to);
  std::vector<float> fast(net.costs.size(), 0);
  std::vector<float> literal(net.costs.size(), 0);
  std::vector<FlowAddition> additions;
  std::mt19937 random(seed);
  for (int origin = 1; origin <= net.nodeCount; ++origin) {
    const std::vector<float> row = demandRow(net.nodeCount, random);
    const RouteTree tree = buildRouteTree(origin, net.costs, table);
    if (!routesEnd(tree)) return -1;
    if (loading == Loading::direct) {
      loadOriginRow(tree, row, fast);
    } else {
      collectOriginRow(tree, row, additions);
      applyAdditions(additions, fast);
    }
    const auto denseTree = reference::buildDenseRouteTree(origin, net.costs, dense);
    reference::loadDenseOriginRow(denseTree.pred, row, dense, literal);
  }
  int differing = 0;
  for (std::size_t l = 0; l < fast.size(); ++l)
    if (std::bit_cast<std::uint32_t>(fast[l]) != std::bit_cast<std::uint32_t>(literal[l]))
      ++differing;
  return differing;
}

class RouteLoadingAgainstDense : public ::testing::TestWithParam<NetworkKind> {};

TEST_P(RouteLoadingAgainstDense, GivesTheLiteralWalksSumsBitForBit) {
  for (std::uint32_t seed = 1; seed <= 8; ++seed)
    EXPECT_EQ(differingFlows(GetParam(), seed, Loading::direct), 0) << "seed " << seed;
}

TEST_P(RouteLoadingAgainstDense, CollectedAdditionsGiveTheLiteralWalksSumsBitForBit) {
  for (std::uint32_t seed = 1; seed <= 8; ++seed)
    EXPECT_EQ(differingFlows(GetParam(), seed, Loading::collectedThenApplied), 0)
        << "seed " << seed;
}

INSTANTIATE_TEST_SUITE_P(Kinds, RouteLoadingAgainstDense, ::testing::ValuesIn(kAllKinds),
                         [](const auto& testInfo) { return kindName(testInfo.param); });

TEST(RouteLoading, TwoNodesLoadOnlyTheLinkTravelled) {
  //   1 --link 1--> 2,  2 --link 2--> 1;  50 trips from 1 to 2
  const std::vector<int> from = {0, 1, 2};
  const std::vector<int> to = {0, 2, 1};
  const std::vector<float> costs = {0, 1, 1};
  const LinkIndexTable table(2, from, to);
  std::vector<float> acc(3, 0);
  loadOriginRow(buildRouteTree(1, costs, table), std::vector<float>{0, 7, 50}, acc);
  EXPECT_EQ(acc, (std::vector<float>{0, 50, 0})) << "the 7 trips from 1 to 1 are dropped";
}

TEST(RouteLoading, DemandToUnreachedNodesIsDropped) {
  //   1 --1--> 2 --2--> 3      4 (no links)
  const std::vector<int> from = {0, 1, 2};
  const std::vector<int> to = {0, 2, 3};
  const std::vector<float> costs = {0, 1, 1};
  const LinkIndexTable table(4, from, to);
  std::vector<float> acc(3, 0);
  loadOriginRow(buildRouteTree(2, costs, table), std::vector<float>{0, 10, 0, 3, 99}, acc);
  EXPECT_EQ(acc, (std::vector<float>{0, 0, 3})) << "trips to 1 (upstream) and 4 go nowhere";
}

TEST(RouteLoading, RoutesShareTheirCommonLinks) {
  //   1 --1--> 2 --2--> 3 --3--> 4
  const std::vector<int> from = {0, 1, 2, 3};
  const std::vector<int> to = {0, 2, 3, 4};
  const std::vector<float> costs = {0, 1, 1, 1};
  const LinkIndexTable table(4, from, to);
  std::vector<float> acc(4, 0);
  loadOriginRow(buildRouteTree(1, costs, table), std::vector<float>{0, 0, 1, 2, 4}, acc);
  EXPECT_EQ(acc, (std::vector<float>{0, 7, 6, 4}));
}

TEST(RouteLoading, CollectedAdditionsFollowTheWalkOrder) {
  //   1 --1--> 2 --2--> 3;  trips 5 to node 2, 7 to node 3
  const std::vector<int> from = {0, 1, 2};
  const std::vector<int> to = {0, 2, 3};
  const std::vector<float> costs = {0, 1, 1};
  const LinkIndexTable table(3, from, to);
  std::vector<FlowAddition> additions = {{9, 9}};
  collectOriginRow(buildRouteTree(1, costs, table), std::vector<float>{0, 1, 5, 7}, additions);
  std::vector<std::pair<int, float>> listed;
  for (const FlowAddition& addition : additions) listed.emplace_back(addition.link, addition.trips);
  EXPECT_EQ(listed, (std::vector<std::pair<int, float>>{{1, 5}, {2, 7}, {1, 7}}));
}

}  // namespace
}  // namespace qelt
