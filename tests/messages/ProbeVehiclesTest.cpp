// Drawing the probe vehicles out of the OD matrix, numbering them, and the map scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "messages/ProbeVehicles.h"

namespace qelt {
namespace {

// Follows demands from a matrix, given row by row, to numbered probe vehicles, and tests the
// estimate of the map scale separately. Drawing takes one random number per whole vehicle and
// yields a count for each pair; numbering then spreads those counts over the vehicle numbers and
// adds a tree and a departure. Where possible, expected counts are recomputed from the same random
// sequence, so they are exact and not merely likely.
OdMatrix matrixOf(int n, std::vector<float> trips) {
  return OdMatrix{1, n, std::move(trips)};
}

TEST(DrawProbeVehicles, AtOneHundredPercentEveryWholeVehicleIsAProbeVehicle) {
  // 2 x 2 matrix: 3 trips 1 -> 1, 2.7 trips 1 -> 2, 0.4 trips 2 -> 1, none 2 -> 2.
  RandomSource random;
  const ProbeDraw draw = drawProbeVehicles(matrixOf(2, {3, 2.7f, 0.4f, 0}), 100, random);
  EXPECT_FLOAT_EQ(draw.total, 6.1f) << "fractions count in the total";
  EXPECT_EQ(draw.probeCount, 5) << "3 + 2 whole vehicles";
  EXPECT_EQ(random.position(), 5u) << "one draw per whole vehicle, none for a fraction";
  // The demand of 0.4 holds no whole vehicle, so neither it nor the empty pair gets an entry.
  ASSERT_EQ(draw.pairs.size(), 2u);
  EXPECT_EQ(draw.pairs[1].origin, 1);
  EXPECT_EQ(draw.pairs[1].destination, 2);
  EXPECT_EQ(draw.pairs[1].count, 2) << "a demand of 2.7 draws two vehicles";
}

TEST(DrawProbeVehicles, ItsSizeIsKnownBeforeTheFirstDrawAndADrawPastItsLimitEndsThere) {
  // Demands of 1e19 and 1e12 trips: counted in doubles, never in 32 bits.
  const ProbeDrawSize huge = probeDrawSize(matrixOf(2, {1e19f, 1e12f, 2.7f, -4}), 0.1f);
  // The demands are converted from float because 1e19f is not exactly 1e19. The 2.7 trips add 2,
  // and the negative demand adds nothing.
  EXPECT_DOUBLE_EQ(huge.wholeVehicles, double(1e19f) + double(1e12f) + 2)
      << "whole vehicles of every pair with a demand of 1 or more";
  // The share is 0.1 / 100 plus one step of 1 / 2^24, as a draw equal to the percentage counts
  // too.
  EXPECT_NEAR(huge.expectedProbes, huge.wholeVehicles * (0.001 + 1.0 / (1 << 24)),
              huge.expectedProbes * 1e-6);
  EXPECT_DOUBLE_EQ(probeDrawSize(matrixOf(1, {1000}), 100).expectedProbes, 1000)
      << "at 100 % every vehicle, and no more";

  RandomSource random;
  // At 100 percent every draw counts: the first pair gives 600 and the second passes 700 at its
  // 101st vehicle. Drawing that pair to its end would take 1200 draws.
  const ProbeDraw draw = drawProbeVehicles(matrixOf(2, {600, 600, 600, 600}), 100, random, {}, 700);
  EXPECT_EQ(draw.probeCount, 701) << "the limit passed";
  EXPECT_LT(random.position(), 1024u) << "no pair drawn to its end after the limit";
}

TEST(DrawProbeVehicles, AVehicleIsAProbeVehicleWhenItsDrawTimes100IsAtMostThePercentage) {
  const std::vector<float> trips = {400, 0, 250, 1000};
  RandomSource random;
  std::vector<std::pair<ProbePair, std::int32_t>> shown;
  const ProbeDraw draw = drawProbeVehicles(matrixOf(2, trips), 5, random,
                                           [&](const ProbePair& pair, float, std::int32_t soFar) {
                                             shown.push_back({pair, soFar});
                                           });
  // Runs on across the pairs without a reset, as the draws do; the pair without trips uses none.
  std::uint64_t position = 0;
  std::int32_t expectedTotal = 0;
  for (std::size_t pair = 0; pair < trips.size(); ++pair) {
    std::int32_t count = 0;
    for (int k = 1; k <= trips[pair]; ++k)
      if (RandomSource::uniformAt(position++) * 100.0f <= 5.0f) ++count;
    expectedTotal += count;
  }
  EXPECT_EQ(draw.probeCount, expectedTotal);
  // 5 percent of 1650 vehicles is 82.5; the wide margin allows for chance.
  EXPECT_NEAR(draw.probeCount, 0.05 * 1650, 30);
  ASSERT_EQ(shown.size(), 3u) << "the empty pair 1 -> 2 is not shown";
  EXPECT_EQ(shown.back().second, draw.probeCount) << "the last pair shows the whole count";
}

TEST(AssignVehicleNumbers, UsesEveryNumberOnceWhateverTheDraws) {
  for (std::int32_t np : {1, 3, 17, 40000}) {
    // Splits odd numbers unevenly, 17 into 9 and 8, and for a single vehicle leaves the second
    // pair with a count of 0.
    const std::vector<ProbePair> pairs = {{1, 2, 0, np - np / 2}, {2, 1, 0, np / 2}};
    RandomSource random(static_cast<std::uint64_t>(np) * 1000);
    const std::vector<ProbeVehicle> vehicles = assignVehicleNumbers(pairs, np, random);
    ASSERT_EQ(vehicles.size(), static_cast<std::size_t>(np) + 1);
    EXPECT_EQ(vehicles[0].origin, 0) << "entry 0 stays empty";
    int fromOne = 0;
    for (std::int32_t v = 1; v <= np; ++v) {
      const ProbeVehicle& vehicle = vehicles[static_cast<std::size_t>(v)];
      // An origin of 0 would mark a number that was never handed out. Since there are as many
      // vehicles as numbers, a gap also means that another number was used twice.
      ASSERT_TRUE((vehicle.origin == 1 && vehicle.destination == 2) ||
                  (vehicle.origin == 2 && vehicle.destination == 1))
          << "vehicle " << v << " of " << np << " was not numbered";
      fromOne += vehicle.origin == 1;
      EXPECT_GE(vehicle.tree, 0);
      EXPECT_LE(vehicle.tree, 20);
      EXPECT_GE(vehicle.departure, 0);
      EXPECT_LE(vehicle.departure, 60);
    }
    EXPECT_EQ(fromOne, np - np / 2) << "each pair keeps its count";
  }
}

TEST(AssignVehicleNumbers, TreesZeroAndTwentyHaveHalfTheShareOfTheOthers) {
  const std::int32_t np = 40000;
  RandomSource random;
  const std::vector<ProbeVehicle> vehicles = assignVehicleNumbers({{{1, 2, 0, np}}}, np, random);
  std::map<int, int> perTree;
  for (std::int32_t v = 1; v <= np; ++v) ++perTree[vehicles[static_cast<std::size_t>(v)].tree];
  // The two end trees expect 40000 / 40 = 1000 vehicles each and the 19 others 2000 each, which
  // adds up to 40000.
  EXPECT_NEAR(perTree[0], np / 40, 150);
  EXPECT_NEAR(perTree[20], np / 40, 150);
  for (int t = 1; t <= 19; ++t) EXPECT_NEAR(perTree[t], np / 20, 220) << "tree " << t;
}

// Nodes 1..4 on a map (index 0 unused); links between them with lengths in km.
struct ScaleCase {
  // Node 3 lies 7 units below node 1, and the links start with one unused entry so that the first
  // one added is link 1.
  std::vector<Node> nodes = {{0, 0}, {0, 0}, {30, 0}, {0, 7}, {30, 7}};
  std::vector<Link> links = std::vector<Link>(1);
  void add(int from, int to, float km) {
    Link link;
    link.from = from;
    link.to = to;
    link.lengthKm = km;
    links.push_back(link);
  }
};

TEST(EstimateKmPerMapUnit, TakesEveryFifthLink) {
  ScaleCase c;
  // These would give 99 / 30 = 3.3 km per unit, so including even one would clearly spoil the
  // mean.
  for (int k = 1; k <= 4; ++k) c.add(1, 2, 99);  // not sampled
  c.add(1, 3, 2.5f);                             // link 5: 7 map units down is 10 units unsqueezed
  for (int k = 1; k <= 4; ++k) c.add(1, 2, 99);
  c.add(1, 2, 6);  // link 10: 30 units
  // The mean is taken over the ratios of the links, 2.5 / 10 and 6 / 30, which gives 0.225.
  // Dividing the summed lengths, 8.5 / 40, would give 0.2125.
  EXPECT_FLOAT_EQ(*estimateKmPerMapUnit(c.nodes, c.links), (0.25f + 0.2f) / 2);
}

TEST(EstimateKmPerMapUnit, FallsBackToAllLinksApartWhenTooFewOrOneSampledIsAPoint) {
  ScaleCase few;
  few.add(1, 2, 3);   // 30 units
  few.add(1, 3, 10);  // 10 units
  EXPECT_FLOAT_EQ(*estimateKmPerMapUnit(few.nodes, few.links), (0.1f + 1.0f) / 2)
      << "fewer than five links";

  ScaleCase point;
  for (int k = 1; k <= 4; ++k) point.add(1, 2, 3);
  // The only sampled link has no length on the map and so no ratio. All links are then used except
  // this one, and the other four each give 3 / 30 = 0.1.
  point.add(2, 2, 1);  // link 5 joins a node to its own position
  EXPECT_FLOAT_EQ(*estimateKmPerMapUnit(point.nodes, point.links), 0.1f) << "the four links apart";

  ScaleCase none;
  none.add(1, 1, 1);
  // No link joins two separate positions, so the result is empty; callers must check it before
  // using the value.
  EXPECT_FALSE(estimateKmPerMapUnit(none.nodes, none.links).has_value());
}

}  // namespace
}  // namespace qelt
