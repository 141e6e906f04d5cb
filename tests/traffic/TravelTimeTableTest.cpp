// The travel-time table: every row the labels of the literal dense search from its origin, the
// same table for any number of threads and for the origins in use alone, and the progress in
// origin order.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "DenseRouteTree.h"
#include "TestNetworks.h"
#include "traffic/TravelTimeTable.h"

namespace qelt {
namespace {

using testing::makeTestNetwork;
using testing::NetworkKind;
using testing::TestNetwork;

// The first (origin, node) whose entry differs in its bits from the dense labels, or "".
std::string firstDifference(const TravelTimeTable& table, const TestNetwork& net) {
  const reference::DenseLinkTable dense(net.nodeCount, net.from, net.to);
  // Goes by the table's own list of origins, so the same check serves full tables and tables of
  // chosen origins. It can't notice an origin absent from that list.
  for (const int origin : table.origins) {
    const reference::DenseRouteTree tree = reference::buildDenseRouteTree(origin, net.costs, dense);
    const auto row = table.row(origin);
    if (row[0] != 0) return "entry 0 of row " + std::to_string(origin);
    // Bits are compared instead of values because == would let 0 and -0 pass as equal.
    for (int n = 1; n <= net.nodeCount; ++n)
      if (std::bit_cast<std::uint32_t>(row[static_cast<std::size_t>(n)]) !=
          std::bit_cast<std::uint32_t>(tree.dist[static_cast<std::size_t>(n)]))
        return "origin " + std::to_string(origin) + ", node " + std::to_string(n);
  }
  return "";
}

class TravelTimeTableOnKinds : public ::testing::TestWithParam<NetworkKind> {};

TEST_P(TravelTimeTableOnKinds, HoldsTheDenseLabelsForOneAndForFiveThreads) {
  const TestNetwork net = makeTestNetwork(GetParam(), 11);
  const LinkIndexTable links(net.nodeCount, net.from, net.to);
  for (int threads : {1, 5}) {
    // Filled by the progress callback without a lock, so the test relies on the progress calls not
    // overlapping, even with five threads.
    std::vector<int> shown;
    const TravelTimeTable table = buildTravelTimeTable(
        net.costs, links, threads, [&](int origin) { shown.push_back(origin); });
    EXPECT_EQ(firstDifference(table, net), "") << threads << " threads";
    std::vector<int> inOrder(static_cast<std::size_t>(net.nodeCount));
    // Origins count from 1 and the vector from 0, so origin 1 goes into slot 0.
    for (int origin = 1; origin <= net.nodeCount; ++origin)
      inOrder[static_cast<std::size_t>(origin - 1)] = origin;
    EXPECT_EQ(shown, inOrder) << "progress on " << threads << " threads";
  }
}

TEST_P(TravelTimeTableOnKinds, HoldsTheRowsOfTheOriginsInUseAlone) {
  const TestNetwork net = makeTestNetwork(GetParam(), 11);
  const LinkIndexTable links(net.nodeCount, net.from, net.to);
  // The gap between 1 and 4 makes row position and origin number differ: origin 4 has the second
  // row, which row(origin) must find.
  const std::vector<int> origins = {1, 4, 5, net.nodeCount};
  for (int threads : {1, 3}) {
    std::vector<int> shown;
    const TravelTimeTable table = buildTravelTimeTable(
        net.costs, links, origins, threads, [&](int origin) { shown.push_back(origin); });
    EXPECT_EQ(table.origins, origins);
    // Each row has one entry per node plus entry 0; with 40 nodes, four origins make 4 * 41 = 164
    // entries.
    EXPECT_EQ(table.minutes.size(), origins.size() * (net.nodeCount + 1)) << "no other rows";
    EXPECT_EQ(firstDifference(table, net), "") << threads << " threads";
    EXPECT_EQ(shown, origins) << "progress on " << threads << " threads";
  }
}

// The name generator is needed for readable test names, and kindName suits it because GoogleTest
// accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Kinds, TravelTimeTableOnKinds,
                         ::testing::Values(NetworkKind::smallIntegerCosts,
                                           NetworkKind::unreachableNodes,
                                           NetworkKind::replacedPairs),
                         [](const auto& testInfo) { return testing::kindName(testInfo.param); });

// An exception that leaves a std::thread's function ends the program, so a failure during a
// threaded build has to reach the caller with its type intact.
TEST(TravelTimeTable, AFailingProgressStopsTheBuildAndIsThrown) {
  const TestNetwork net = makeTestNetwork(NetworkKind::floatCosts, 5);
  const LinkIndexTable links(net.nodeCount, net.from, net.to);
  EXPECT_THROW(buildTravelTimeTable(net.costs, links, 3,
                                    [](int origin) {
                                      // Fails at the second origin, after one successful progress
                                      // call and with most of the 60 origins still to be reported.
                                      if (origin == 2) throw std::runtime_error("window closed");
                                    }),
               std::runtime_error);
}

}  // namespace
}  // namespace qelt
