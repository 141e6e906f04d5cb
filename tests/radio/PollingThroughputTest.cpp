// Cells, co-channel factors, cycles and received messages of the polling throughput.
#include <gtest/gtest.h>

#include <cmath>

#include "RadioTestSupport.h"
#include "radio/PollingThroughput.h"
#include "radio/ReceivedLegend.h"
#include "support/TestDirectory.h"

namespace qelt {
namespace {

// Builds small layouts of links and stations, runs them through the polling calculation and
// compares the results with figures worked by hand. assignCellsOf comes first, since its cells and
// poll successes are what computePollingOf turns into cycles and received messages. Distances are
// in km, and links and stations are numbered from 1, so index 0 of the result arrays is a
// placeholder. The fixture at the end loads a network from files and runs the console form and the
// engine form on it, which must agree exactly.
RadioParams kmDefaults() {
  return radioParamsOf(PropagationEntries{}, RadioProgram::pollthr);
}

// 100 m, written in km because the pollthr parameters are in km units; passing 100 would raise the
// squared height a million times.
constexpr float defaultHeightKm = 0.1f;

// Links with midpoints at the given km positions, each with T = 2 minutes and F = 900
// vehicles per hour (n = 30 p).
struct Links {
  // Both vectors start with a dummy entry so that the first added link has index 1. They must grow
  // together, because a link's midpoint and traffic share one index.
  std::vector<StationKm> midpoints{StationKm{}};
  std::vector<LinkTraffic> traffic{LinkTraffic{}};
  void add(float x, float y) {
    midpoints.push_back({x, y});
    traffic.push_back({0, 0, 2, 900});
  }
};

TEST(CoChannelFactor, IsPointEightAtHalfTheStationDistanceWithDefaultThreshold) {
  // The arguments are squared distances: 1 / (1 + 4 (25 / 100)^2) = 1 / 1.25 = 0.8.
  EXPECT_FLOAT_EQ(coChannelFactor(25, {100}, 4), 0.8f) << "d = 5 km, D = 10 km";
  // Without co-channel stations the product of factors is empty, so the poll success stays as it
  // was.
  EXPECT_EQ(coChannelFactor(25, {}, 4), 1);
  // The factor tends to 0 as the distance between stations does, and that 0 wipes out the 0.8 of
  // the other station.
  EXPECT_EQ(coChannelFactor(25, {100, 0}, 4), 0) << "a station on the same spot";
}

TEST(AssignCells, TheNearestStationWithAScoreServesAndFarLinksStayUnserved) {
  Links links;
  links.add(1, 0);
  links.add(9, 0);
  links.add(500, 0);  // beyond the range of the score
  // A station is given as number, x, y and channel. The first link is 1 km from station 1 and 9 km
  // from station 2, the second the other way round.
  const std::vector<PollingStation> stations{{1, 0, 0, 1}, {2, 10, 0, 2}};
  const CellAssignment cells = assignCellsOf(links.midpoints, links.traffic, stations, 2,
                                             defaultHeightKm, kmDefaults(), 0.1f);
  EXPECT_EQ(cells.station[1], 1);
  EXPECT_EQ(cells.station[2], 2);
  // Station 0 means unserved. At 500 km the exponent is about -480000, so even the scaled score is
  // 0 and no station can win the link.
  EXPECT_EQ(cells.station[3], 0);
  EXPECT_EQ(cells.linksInCell[1], 1);
  EXPECT_EQ(cells.linksInCell[2], 1);
  // 900 * 0.1 * 2 / 60 = 3, where 0.1 is the last argument of assignCellsOf.
  EXPECT_FLOAT_EQ(cells.probeVehicles[3], 3) << "n = F p T / 60, served or not";
  EXPECT_FLOAT_EQ(cells.carsServed[1], 3);
  EXPECT_EQ(cells.squaredDistance[2], 1);
  // The first argument is a squared distance, so 4e3 stands for about 63 km. The exponent there is
  // about -123, and exp(-123) is too small for a float until it is scaled by 2^90.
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
  // Each link adds n / P to the cycle of its station, so a link with a poor poll success lengthens
  // the cycle for its neighbours in the cell too.
  const float cycle = 3 / cells.pollSuccess[1] + 3 / cells.pollSuccess[2];
  EXPECT_FLOAT_EQ(result.cycleLength[1], cycle);
  // The 30 is 60 / 2, with a single channel to divide by. The whole cycle of the cell goes in, not
  // the link's own share of it.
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
  // The cells and stations are the same in both calls and just the channel count differs, which
  // isolates the division by it. Interference follows the channel numbers of the stations, and
  // those differ here, so neither call applies a factor.
  const PollingResult one = computePollingOf(cells, apart, 2, params, 18, 1);
  EXPECT_FLOAT_EQ(two.receivedPerMinute[1] * 2, one.receivedPerMinute[1]);
  EXPECT_EQ(two.pollSuccess[1], cells.pollSuccess[1]) << "no co-channel factor";
}

TEST(Polling, ACoChannelStationScalesThePollSuccess) {
  Links links;
  links.add(0, 5);
  // The factor uses the 10 km between the stations, D^2 = 100, and not the distance from the link
  // to the interfering station. That one would be 125 squared and give 1 / 1.16 = 0.86 in place of
  // 0.8.
  const std::vector<PollingStation> sameChannel{{1, 0, 0, 1}, {2, 10, 0, 1}};
  const RadioParams params = kmDefaults();
  const CellAssignment cells =
      assignCellsOf(links.midpoints, links.traffic, sameChannel, 2, defaultHeightKm, params, 0.1f);
  // The factor below is worked out from the 5 km to station 1, so it holds only if that station
  // serves the link.
  ASSERT_EQ(cells.station[1], 1);
  const PollingResult result = computePollingOf(cells, sameChannel, 2, params, 18, 1);
  EXPECT_FLOAT_EQ(result.pollSuccess[1], cells.pollSuccess[1] * 0.8f);
}

// Three cells on two channels: A (0, 0) and B (10, 0) on channel 1, C (0, 20) on channel 2,
// each serving one link, n = 3 everywhere. Only A and B interfere with each other, at D^2 = 100:
// A's link 5 km away gets 1 / (1 + 4 (25 / 100)^2) = 0.8, B's link 3 km away
// 1 / (1 + 4 (9 / 100)^2) = 1 / 1.0324, C's link no factor. One link per cell makes the cycle
// n / P, so Gp = n S 60 / (2 (n / P) nch) = 270 P with nch = 2.
TEST(Polling, ThreeCellsOnTwoChannelsInterfereOnlyWithinAChannel) {
  Links links;
  links.add(0, 5);
  links.add(10, 3);
  links.add(0, 17);
  const std::vector<PollingStation> stations{{1, 0, 0, 1}, {2, 10, 0, 1}, {3, 0, 20, 2}};
  const RadioParams params = kmDefaults();
  const CellAssignment cells =
      assignCellsOf(links.midpoints, links.traffic, stations, 3, defaultHeightKm, params, 0.1f);
  // Link i must be served by station i, because the loop below uses one index for both links and
  // stations.
  ASSERT_EQ(cells.station, (std::vector<int>{0, 1, 2, 3}));
  const PollingResult result = computePollingOf(cells, stations, 3, params, 18, 2);
  // The leading 0 fills the unused index 0.
  const float factors[] = {0, 0.8f, 1 / 1.0324f, 1};
  for (std::size_t i = 1; i <= 3; ++i) {
    EXPECT_FLOAT_EQ(result.pollSuccess[i], cells.pollSuccess[i] * factors[i]) << "link " << i;
    EXPECT_FLOAT_EQ(result.cycleLength[i], 3 / result.pollSuccess[i]) << "station " << i;
    // n cancels out: 3 * 18 * 60 / (2 * (3 / P) * 2) = 270 P.
    EXPECT_FLOAT_EQ(result.receivedPerMinute[i], 270 * result.pollSuccess[i]) << "link " << i;
  }
}

TEST(Polling, ACellWhoseCycleStaysZeroSkipsItsLinks) {
  Links links;
  links.add(0, 1);
  // With D = 0 on one channel the co-channel factor is 0 whichever of the two stations serves the
  // link. The poll success then becomes 0 and n / P has no finite value, so the link is flagged as
  // skipped and receives 0.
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
  // A station keeps its place in the table, counted from 1, as its number. The hole in second
  // place is dropped, so the second station returned is number 3.
  EXPECT_EQ(stations[1].number, 3);
  // The projection has its origin at 0 and 10 map units to the km, so x = 20 becomes 2 km.
  EXPECT_FLOAT_EQ(stations[1].xKm, 2);
  EXPECT_EQ(distinctChannelCount(table), 2) << "three on channel 1 and one on 2";
}

// Three section links on a line, 1 km each, and the screen form run on them: the engine's
// figures are the ones on the screen.
struct PollingNetworkFixture : ::testing::Test {
  test::TestDirectory dir;
  test::TypedKeys keys;
  // The console reads from keys, so keys must be declared, and thereby constructed, before it.
  Console console{keys};
  RoadNetwork sections;
  BaseStationTable table{30};
  const MapProjection projection{0, 0, 10};
  const TransmissionParams transmission{0.05f, 60, 18};

  PollingNetworkFixture() {
    dir.write("knopen.sec", "4\r\n100 100\r\n110 100\r\n120 100\r\n130 100\r\n");
    dir.write("schakels.sec",
              "3\r\n1 2 0 1000 1 1 0 0\r\n2 3 0 1000 1 1 0 0\r\n3 4 0 1000 1 1 0 0\r\n");
    // The last two columns are T and F. The third link has no flow, which gives its cell no probe
    // vehicles.
    dir.write("tijdflow.sec", "3\r\n1 2 2 900\r\n2 3 2 300\r\n3 4 2 0\r\n");
    // The loader reads the files from the directory, so they have to be written first.
    sections = loadSectionedNetwork(dir.dir(), ValueForm::integer16);
    console.setMode(DisplayMode::map);
    console.setWorldWindow({1, 1, 640, 320});
  }
};

TEST_F(PollingNetworkFixture, TheEngineGivesTheFiguresAndLinesTheScreensShow) {
  const RadioParams params = kmDefaults();
  // The link midpoints lie at x = 105, 115 and 125. The middle one is 10 units from the first
  // station and 13 from the second, so the first station serves two links and the second one.
  const std::vector<ListedStation> listed{{105, 100, 0, 0, 1}, {128, 101, 0, 0, 2}};
  const PlacedStations placed = placeListedStations(listed, params, RadioProgram::pollthr);
  table = placed.table;
  const DistinctiveAmounts limits;
  // Replies are queued before the screens run, because a console that finds no key left throws
  // InputEnded.
  keys.type("\n\n");
  const CellAssignment cells = assignCells(console, dir.dir(), sections, table, projection,
                                           placed.placement.stationHeight, params, transmission);
  const PollingThroughputResult shown =
      computePollingThroughput(console, dir.dir(), sections, table, projection, cells, params,
                               transmission, placed.placement.channelCount, limits);
  const PollingThroughputResult engine = runPollingThroughput(
      dir.dir(), sections, table, placed.placement, projection, params, transmission, limits);

  EXPECT_EQ(engine.channelCount, 2);
  // Compared without a tolerance: both forms must do the same arithmetic in the same order.
  EXPECT_EQ(engine.polling.receivedPerMinute, shown.polling.receivedPerMinute);
  EXPECT_EQ(engine.receivedDensity, shown.receivedDensity);
  EXPECT_EQ(engine.legendClass, shown.legendClass);
  ASSERT_EQ(engine.stations.size(), 2u);
  EXPECT_EQ(engine.stations[0].linksInCell, 2);
  EXPECT_FLOAT_EQ(engine.stations[0].carsServed, 0.05f * (900 + 300) * 2 / 60);
  // The engine's station list counts from 0, unlike its link arrays, so index 1 is station 2.
  const std::array<std::string, 5> lines = pollingStationLines(engine.stations[1]);
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(test::rowText(console.screen(), 18 + row, 1, 21), lines[row])
        << "the last station's lines stay on the screen";
  }
  EXPECT_EQ(lines[0], "Base Station  :  2   ");
  EXPECT_EQ(engine.legendClass[3], noLegendClass)
      << "the second cell's one link has no probe vehicles: its cycle stays 0, nothing is drawn";
}

}  // namespace
}  // namespace qelt
