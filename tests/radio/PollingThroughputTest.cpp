// Cells, co-channel factors, cycles and received messages of the polling throughput.
#include <gtest/gtest.h>

#include <cmath>

#include "radio/PollingThroughput.h"

namespace qelt {
namespace {

RadioParams kmDefaults() {
  return radioParamsOf(PropagationEntries{}, RadioProgram::pollthr);
}

constexpr float defaultHeightKm = 0.1f;

// Links with midpoints at the given km positions, each with T = 2 minutes and F = 900
// vehicles per hour (n = 30 p).
struct Links {
  std::vector<StationKm> midpoints{StationKm{}};
  std::vector<LinkTraffic> traffic{LinkTraffic{}};
  void add(float x, float y) {
    midpoints.push_back({x, y});
    traffic.push_back({0, 0, 2, 900});
  }
};

TEST(CoChannelFactor, IsPointEightAtHalfTheStationDistanceWithDefaultThreshold) {
  EXPECT_FLOAT_EQ(coChannelFactor(25, {100}, 4), 0.8f) << "d = 5 km, D = 10 km";
  EXPECT_EQ(coChannelFactor(25, {}, 4), 1);
  EXPECT_EQ(coChannelFactor(25, {100, 0}, 4), 0) << "a station on the same spot";
}

TEST(AssignCells, TheNearestStationWithAScoreServesAndFarLinksStayUnserved) {
  Links links;
  links.add(1, 0);
  links.add(9, 0);
  links.add(500, 0);  // beyond the range of the score
  const std::vector<PollingStation> stations{{1, 0, 0, 1}, {2, 10, 0, 2}};
  const CellAssignment cells = assignCellsOf(links.midpoints, links.traffic, stations, 2,
                                             defaultHeightKm, kmDefaults(), 0.1f);
  EXPECT_EQ(cells.station[1], 1);
  EXPECT_EQ(cells.station[2], 2);
  EXPECT_EQ(cells.station[3], 0);
  EXPECT_EQ(cells.linksInCell[1], 1);
  EXPECT_EQ(cells.linksInCell[2], 1);
  EXPECT_FLOAT_EQ(cells.probeVehicles[3], 3) << "n = F p T / 60, served or not";
  EXPECT_FLOAT_EQ(cells.carsServed[1], 3);
  EXPECT_EQ(cells.squaredDistance[2], 1);
  EXPECT_GT(cellScore(4e3f, defaultHeightKm, kmDefaults()), 0)
      << "2^90 keeps a score alive where exp alone is below the single range";
  EXPECT_EQ(std::exp(-4 * 1.92e-16f * 4e3f * 4e3f / (0.01f * 1e-8f)), 0);
}

TEST(Polling, OneStationOnOneChannelReceivesNTimesS30OverTheCycle) {
  Links links;
  links.add(3, 0);
  links.add(0, 15);
  const std::vector<PollingStation> stations{{1, 0, 0, 1}};
  const RadioParams params = kmDefaults();
  const CellAssignment cells =
      assignCellsOf(links.midpoints, links.traffic, stations, 1, defaultHeightKm, params, 0.1f);
  const PollingResult result = computePollingOf(cells, stations, 1, params, 18, 1);
  const float cycle = 3 / cells.pollSuccess[1] + 3 / cells.pollSuccess[2];
  EXPECT_FLOAT_EQ(result.cycleLength[1], cycle);
  EXPECT_FLOAT_EQ(result.receivedPerMinute[1], 3 * 18 * 30 / cycle);
}

TEST(Polling, TwoChannelsHalveTheReceivedMessagesOfOne) {
  Links links;
  links.add(3, 0);
  links.add(47, 0);
  const std::vector<PollingStation> apart{{1, 0, 0, 1}, {2, 50, 0, 2}};
  const RadioParams params = kmDefaults();
  const CellAssignment cells =
      assignCellsOf(links.midpoints, links.traffic, apart, 2, defaultHeightKm, params, 0.1f);
  const PollingResult two = computePollingOf(cells, apart, 2, params, 18, 2);
  const PollingResult one = computePollingOf(cells, apart, 2, params, 18, 1);
  EXPECT_FLOAT_EQ(two.receivedPerMinute[1] * 2, one.receivedPerMinute[1]);
  EXPECT_EQ(two.pollSuccess[1], cells.pollSuccess[1]) << "no co-channel factor";
}

TEST(Polling, ACoChannelStationScalesThePollSuccess) {
  Links links;
  links.add(0, 5);
  const std::vector<PollingStation> sameChannel{{1, 0, 0, 1}, {2, 10, 0, 1}};
  const RadioParams params = kmDefaults();
  const CellAssignment cells =
      assignCellsOf(links.midpoints, links.traffic, sameChannel, 2, defaultHeightKm, params, 0.1f);
  ASSERT_EQ(cells.station[1], 1);
  const PollingResult result = computePollingOf(cells, sameChannel, 2, params, 18, 1);
  EXPECT_FLOAT_EQ(result.pollSuccess[1], cells.pollSuccess[1] * 0.8f);
}

TEST(Polling, ACellWhoseCycleStaysZeroSkipsItsLinks) {
  Links links;
  links.add(0, 1);
  const std::vector<PollingStation> onOneSpot{{1, 0, 0, 1}, {2, 0, 0, 1}};
  const RadioParams params = kmDefaults();
  const CellAssignment cells =
      assignCellsOf(links.midpoints, links.traffic, onOneSpot, 2, defaultHeightKm, params, 0.1f);
  const PollingResult result = computePollingOf(cells, onOneSpot, 2, params, 18, 1);
  EXPECT_EQ(result.pollSuccess[1], 0) << "total interference";
  EXPECT_TRUE(result.isSkipped[1]);
  EXPECT_EQ(result.receivedPerMinute[1], 0);
}

TEST(PollingStations, HolesAreLeftOutAndChannelsCounted) {
  BaseStationTable table(30);
  table.stations.push_back({10, 10, 1, 2, 1});
  table.stations.push_back({0, 0, 0, 0, 1});
  table.stations.push_back({20, 10, 1, 2, 1});
  table.stations.push_back({30, 10, 1, 2, 2});
  const std::vector<PollingStation> stations = pollingStationsOf(table, MapProjection{0, 0, 10});
  ASSERT_EQ(stations.size(), 3u);
  EXPECT_EQ(stations[1].number, 3);
  EXPECT_FLOAT_EQ(stations[1].xKm, 2);
  EXPECT_EQ(distinctChannelCount(table), 2) << "three on channel 1 and one on 2";
}

}  // namespace
}  // namespace qelt
