// The station lists and received loads of the analytical slotted-ALOHA throughput, the fast
// sums against the plain loop, and "thrtable.out" on a small network.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>

#include "RadioTestSupport.h"
#include "radio/AlohaThroughput.h"
#include "radio/ReceivedLegend.h"
#include "shell/DataReader.h"
#include "support/TestDirectory.h"

namespace qelt {
namespace {

// The tests below write these defaults as z = 4 and noise 1.92e-16 in their own formulas, so a
// changed default shows up there as a wrong load.
RadioParams kmDefaults() {
  return radioParamsOf(PropagationEntries{}, RadioProgram::thranal);
}

TEST(NearestStationDistances, KeepsTheThreeNearestByItsRules) {
  // A, B, C, D at 5, 6, 7 and 1 km from the midpoint, in that order: 25 is dropped.
  const std::vector<StationKm> stations{{5, 0}, {0, 6}, {-7, 0}, {0, -1}};
  // The list holds squared km, so the stations come in as 25, 36, 49 and 1. The fourth takes the
  // first place and the 25 goes, while 36 and 49 stay.
  const StationDistances list = nearestStationDistances(0, 0, stations);
  EXPECT_EQ(list.d1, 1);
  EXPECT_EQ(list.d2, 36);
  EXPECT_EQ(list.d3, 49);
}

TEST(NearestStationDistances, OrdersTheFirstThreeAndLeavesEmptyPlacesZero) {
  const std::vector<StationKm> three{{0, 7}, {0, 6}, {0, 5}};
  const StationDistances ordered = nearestStationDistances(0, 0, three);
  EXPECT_EQ(ordered.d1, 25);
  EXPECT_EQ(ordered.d2, 36);
  EXPECT_EQ(ordered.d3, 49);

  // A 3-4-5 triangle gives 25. The unused places stay 0, which is also the distance of a midpoint
  // right on a station, so the list alone cannot tell the two apart.
  const std::vector<StationKm> one{{3, 4}};
  const StationDistances single = nearestStationDistances(0, 0, one);
  EXPECT_EQ(single.d1, 25);
  EXPECT_EQ(single.d2, 0);
  EXPECT_EQ(single.d3, 0);
  EXPECT_EQ(nearestStationDistances(0, 0, {}).d1, 0);
}

// Links along a line at 1 km steps from a station at the origin, with loads that make the sums
// matter.
AlohaInput lineOfLinks(int links, const std::vector<StationKm>& stations, float load) {
  AlohaInput input;
  input.stationConstant = 1e-10f;
  input.stationCount = static_cast<int>(stations.size());
  // Links count from 1, so each vector is one longer than the number of links and slot 0 belongs
  // to no link.
  input.distances.resize(static_cast<std::size_t>(links) + 1);
  input.offeredLoad.assign(static_cast<std::size_t>(links) + 1, load);
  input.offeredLoad[0] = 0;
  // The midpoints lie at y = 0.5 while the stations given here lie at y = 0, so no distance to a
  // station is 0: link 3 is at 9 + 0.25 = 9.25 from the origin. That keeps weight() away from 0 /
  // 0.
  for (int i = 1; i <= links; ++i) {
    input.distances[static_cast<std::size_t>(i)] =
        nearestStationDistances(static_cast<float>(i), 0.5f, stations);
  }
  return input;
}

// Takes squared distances and squares them again, so the weight goes by the fourth power of the
// km. At equal distances and z = 4 it is 4 / 5 = 0.8; it nears 1 for an interferer close to its
// station and 0 for a far one. Both distances 0 would give 0 / 0, so the test with a midpoint on a
// station writes its weights out by hand.
double weight(double z, double wanted, double interferer) {
  return z * wanted * wanted / (z * wanted * wanted + interferer * interferer);
}

TEST(AlohaLoads, OneStationReceivesGTimesNoiseTimesCollisionSurvival) {
  const RadioParams params = kmDefaults();
  const AlohaInput input = lineOfLinks(6, {{0, 0}}, 0.05f);
  // The plain loop is held against the formula here; the fast sums are tied to it by the exact
  // comparison further down.
  const std::vector<AlohaLinkLoads> loads = computeAlohaLoadsPlain(input, params);
  for (std::size_t i = 1; i <= 6; ++i) {
    const double d1 = input.distances[i].d1;
    double sum = 0;
    // The sum includes k = i, so a link's own load counts as interference too, with weight 0.8.
    for (std::size_t k = 1; k <= 6; ++k) sum += 0.05 * weight(4, d1, input.distances[k].d1);
    // The exponent is 7.68e-6 times d1 squared. For link 6, d1 = 36.25 gives 0.0101 and a survival
    // of about 0.99, so in this test collisions matter more than noise.
    const double p1 = std::exp(-4 * 1.92e-16 * d1 * d1 / 1e-10);
    EXPECT_NEAR(loads[i].received, 0.05 * p1 * std::exp(-sum), 1e-6) << "link " << i;
    // With one station there is nothing to add or subtract, so the total must equal b1 exactly,
    // not just nearly.
    EXPECT_EQ(loads[i].received, loads[i].b1);
    EXPECT_EQ(loads[i].b2, 0);
    EXPECT_EQ(loads[i].b3, 0);
  }
}

TEST(AlohaLoads, TwoStationsCountTheLinksReceivedByBothOnce) {
  const RadioParams params = kmDefaults();
  const AlohaInput input = lineOfLinks(5, {{0, 0}, {6, 0}}, 0.1f);
  const std::vector<AlohaLinkLoads> loads = computeAlohaLoadsPlain(input, params);
  for (std::size_t i = 1; i <= 5; ++i) {
    // The places are ranks for each link, not fixed stations: d1 of link 1 is 1.25 from the
    // origin, d1 of link 5 is 1.25 from the station at 6 km, and both have d2 = 25.25.
    const StationDistances& d = input.distances[i];
    double s1 = 0, s2 = 0, s12 = 0;
    for (std::size_t k = 1; k <= 5; ++k) {
      const double a1 = weight(4, d.d1, input.distances[k].d1);
      const double a2 = weight(4, d.d2, input.distances[k].d2);
      s1 += 0.1 * a1;
      s2 += 0.1 * a2;
      // This is 1 - (1 - a1)(1 - a2), the weight with which a link disturbs at least one of the
      // two receptions: 0.8 and 0.8 give 0.96. Reception by both needs neither to be disturbed.
      s12 += 0.1 * (a1 + a2 - a1 * a2);
    }
    const double p1 = std::exp(-4 * 1.92e-16 * d.d1 * d.d1 / 1e-10);
    const double p2 = std::exp(-4 * 1.92e-16 * d.d2 * d.d2 / 1e-10);
    const double b1 = 0.1 * p1 * std::exp(-s1);
    const double b2 = 0.1 * p2 * std::exp(-s2);
    const double b12 = 0.1 * p1 * p2 * std::exp(-s12);
    // A message heard by both stations is in b1 and in b2, so b12 is taken off once.
    EXPECT_NEAR(loads[i].received, b1 + b2 - b12, 1e-6) << "link " << i;
    EXPECT_NEAR(loads[i].b2, b2, 1e-6);
  }
}

// Two links whose lists hold three stations at different distances (squared km 1, 2, 3 and
// 2, 3, 4), loads 0.5 and 0.25, with z = 1, N = 1 and K = 10, so that P = exp(-d^2 / 10) and
// a = d(i)^2 / (d(i)^2 + d(k)^2). Link 1: P = 0.904837, 0.670320, 0.406570; S1 = 0.3,
// S2 = 0.326923, S3 = 0.34, S12 = 0.486538, S13 = 0.497, S23 = 0.514231, S123 = 0.598885;
// B12 = 0.186433, B13 = 0.111900, B23 = 0.081482, B123 = 0.067743. Every term of the third
// station moves Q by far more than the tolerance: a wrong sign or a swapped pair fails.
TEST(AlohaLoads, ThreeStationsAtDifferentDistancesCountEveryTermOfTheThird) {
  AlohaInput input;
  input.stationConstant = 10;
  input.stationCount = 3;
  // The empty first element fills slot 0, as in the load and expectation lists below, so an index
  // is a link number.
  input.distances = {{}, {1, 2, 3}, {2, 3, 4}};
  input.offeredLoad = {0, 0.5f, 0.25f};
  RadioParams params;
  params.threshold = 1;
  params.noisePower = 1;
  struct Expected {
    float b1, b2, b3, received;
  };
  // The total adds the singles, subtracts the pairs and adds the triple. For link 1: 0.335160 +
  // 0.241697 + 0.144692 - 0.186433 - 0.111900 - 0.081482 + 0.067743 = 0.409477.
  const Expected expected[] = {{},
                               {0.335160023f, 0.241697035f, 0.144692109f, 0.409477867f},
                               {0.099132855f, 0.063453482f, 0.032345047f, 0.137837500f}};
  for (const auto& [form, loads] : {std::pair{"plain", computeAlohaLoadsPlain(input, params)},
                                    std::pair{"fast", computeAlohaLoads(input, params, 2)}}) {
    for (std::size_t i = 1; i <= 2; ++i) {
      // For link 1 this is 0.5 * 0.904837 * exp(-0.3), where 0.3 = 0.5 * 1/2 from the link itself
      // + 0.25 * 1/5 from link 2.
      EXPECT_NEAR(loads[i].b1, expected[i].b1, 1e-6) << form << " link " << i;
      EXPECT_NEAR(loads[i].b2, expected[i].b2, 1e-6) << form << " link " << i;
      EXPECT_NEAR(loads[i].b3, expected[i].b3, 1e-6) << form << " link " << i;
      EXPECT_NEAR(loads[i].received, expected[i].received, 1e-6) << form << " link " << i;
    }
  }
}

TEST(AlohaLoads, AMidpointOnAStationWeighsOneAgainstOthersAndZOverOnePlusZAgainstItself) {
  const RadioParams params = kmDefaults();
  AlohaInput input;
  input.stationConstant = 1e-10f;
  input.stationCount = 1;
  // Link 1 lies on the station and link 2 at 2 km from it. Link 1 against itself would be 0 / 0 in
  // the general formula; the value required is 0.8, the same as for any other link against itself.
  input.distances = {{}, {0, 0, 0}, {4, 0, 0}};
  input.offeredLoad = {0, 0.2f, 0.3f};
  const std::vector<AlohaLinkLoads> loads = computeAlohaLoadsPlain(input, params);
  // Link 1: P1 = 1; against itself z / (1 + z), against link 2 weight 0.
  EXPECT_FLOAT_EQ(loads[1].received, 0.2f * std::exp(-0.2f * 0.8f));
  // Link 2: link 1 interferes with weight 1, itself with z / (1 + z).
  const float p2 = std::exp(-4 * 1.92e-16f * 16 / 1e-10f);
  // Against link 1 the weight is 4 * 16 / (4 * 16 + 0) = 1, so the sum is 0.2 + 0.24 = 0.44.
  EXPECT_FLOAT_EQ(loads[2].received, 0.3f * p2 * std::exp(-(0.2f + 0.3f * 0.8f)));
}

TEST(AlohaLoads, NoLoadOrNoStationReceivesNothing) {
  const RadioParams params = kmDefaults();
  const AlohaInput idle = lineOfLinks(4, {{0, 0}, {3, 0}}, 0);
  // The loop runs over slot 0 as well, so the unused element must also be 0.
  for (const AlohaLinkLoads& loads : computeAlohaLoads(idle, params, 2)) {
    EXPECT_EQ(loads.received, 0);
  }
  // Without stations all distances are 0. Read as midpoints on a station they would give P = 1 and
  // a load above 0, so the station count has to decide.
  AlohaInput none = lineOfLinks(4, {}, 0.1f);
  for (const AlohaLinkLoads& loads : computeAlohaLoads(none, params, 2)) {
    EXPECT_EQ(loads.received, 0);
  }
}

// Many links at random places among five stations, some midpoints right on a station.
AlohaInput randomNetwork(int links) {
  // The fixed seed repeats the network from run to run. The standard leaves the algorithm of the
  // distributions open, so another library may give other places; the test only compares two
  // calculations on the same input.
  std::mt19937 generator(7);
  std::uniform_real_distribution<float> place(-30, 30);
  std::uniform_real_distribution<float> load(0, 0.02f);
  const std::vector<StationKm> stations{{0, 0}, {10, 5}, {-8, 12}, {15, -20}, {-20, -3}};
  AlohaInput input;
  input.stationConstant = 1e-10f;
  input.stationCount = 5;
  input.distances.resize(static_cast<std::size_t>(links) + 1);
  input.offeredLoad.assign(static_cast<std::size_t>(links) + 1, 0.0f);
  for (int i = 1; i <= links; ++i) {
    // With 1203 links this puts 12 midpoints on a station, and i % 5 spreads them over all five,
    // so the special case of distance 0 occurs in the fast sums too.
    const bool onStation = i % 97 == 0;
    const StationKm at = onStation ? stations[static_cast<std::size_t>(i) % 5]
                                   : StationKm{place(generator), place(generator)};
    input.distances[static_cast<std::size_t>(i)] = nearestStationDistances(at.x, at.y, stations);
    // Every thirteenth link has no load, so links that send nothing lie scattered among the
    // others.
    input.offeredLoad[static_cast<std::size_t>(i)] = i % 13 == 0 ? 0 : load(generator);
  }
  return input;
}

TEST(AlohaLoads, FastSumsEqualThePlainLoopExactlyForAnyThreadCount) {
  const RadioParams params = kmDefaults();
  // 1203 = 150 * 8 + 3, so three links are left over after the full groups of eight.
  const AlohaInput input = randomNetwork(1203);  // not a multiple of the eight lanes
  const std::vector<AlohaLinkLoads> plain = computeAlohaLoadsPlain(input, params);
  // Three threads can share 1203 links evenly, 16 cannot, so uneven shares are covered as well.
  for (int threads : {1, 3, 16}) {
    const std::vector<AlohaLinkLoads> fast = computeAlohaLoads(input, params, threads);
    ASSERT_EQ(fast.size(), plain.size());
    // Counting the links that differ gives one message per thread count instead of up to a
    // thousand.
    int differences = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) {
      // The comparison is exact on purpose. Float addition depends on its order, so fast sums that
      // add the links in another order can differ in the last bits and fail here. A NaN counts as
      // a difference even if both sides have it.
      differences += fast[i].b1 != plain[i].b1 || fast[i].b2 != plain[i].b2 ||
                     fast[i].b3 != plain[i].b3 || fast[i].received != plain[i].received;
    }
    EXPECT_EQ(differences, 0) << threads << " threads";
  }
}

TEST(ThroughputTable, LineHoldsTheTenFieldsInTheirFormat) {
  const AlohaLinkLoads loads{0.001f, 0.0005f, 0, 0.0012f};
  const StationDistances distances{4, 9, 0};
  // The distances go in squared and are printed as km: 4 and 9 become 2.00 and 3.00, and an empty
  // place becomes 0.00.
  EXPECT_EQ(throughputTableLine(7, 12.5f, 0.0116f, loads, distances),
            "  7      12.50   0.0116   0.001000000   0.000500000   0.000000000   0.001200000"
            "     2.00     3.00     0.00");
}

TEST(ReceivedDensity, IsPerKmPerMinuteAndZeroForALinkWithoutLength) {
  // 0.001 / 0.5 = 0.002 per km, times 18 and 60 gives 2.16.
  EXPECT_FLOAT_EQ(receivedDensity(0.001f, 0.5f, 18), 0.001f / 0.5f * 18 * 60);
  // A length of 0 must give 0, not the infinity of a float division.
  EXPECT_EQ(receivedDensity(0.001f, 0, 18), 0);
}

// Two nodes 1 km apart both ways: one link each direction, with the station on the first node.
struct SmallNetworkFixture : ::testing::Test {
  test::TestDirectory dir;
  // Members are built in the order of their declaration and the console is constructed with the
  // keys, so the keys must come first.
  test::TypedKeys keys;
  Console console{keys};
  RoadNetwork sections;

  SmallNetworkFixture() {
    dir.write("knopen.sec", "2\r\n100 100\r\n110 100\r\n");
    dir.write("schakels.sec", "2\r\n1 2 0 1000 1 1 0 0\r\n2 1 0 0 1 1 0 0\r\n");
    // The last number of the second line is 0: link 2 carries no flow, and the tests use it as the
    // link without load.
    dir.write("tijdflow.sec", "2\r\n1 2 2 900\r\n2 1 2 0\r\n");
    sections = loadSectionedNetwork(dir.dir(), ValueForm::integer16);
    console.setMode(DisplayMode::map);
    console.setWorldWindow({1, 1, 640, 320});
  }
};

TEST_F(SmallNetworkFixture, WritesThePenetrationAsAFractionAndALinePerLink) {
  BaseStationTable table(20);
  table.stations.push_back({100, 100, 10, 20, 0});
  const MapProjection projection{0, 0, 10};
  TransmissionParams transmission{0.05f, 60, 18};
  const std::vector<float> density =
      analyseAlohaThroughput(console, dir.dir(), sections, table, projection, 1e-10f, kmDefaults(),
                             transmission, DistinctiveAmounts{}, 2);
  const std::string table_ = dir.read("thrtable.out");
  DataReader reader(dir.dir() + "thrtable.out");
  EXPECT_FLOAT_EQ(reader.readNumber(), 0.05f);
  int lines = 0;
  // One line for the penetration and one for each of the two links. Counting line feeds means the
  // last line must end in one as well.
  for (char c : table_) lines += c == '\n';
  EXPECT_EQ(lines, 3) << table_;
  // The leading line break ties the match to the start of a line. The load fits 30 * 0.05 / (60 *
  // 18) = 0.00139, printed as 0.0014.
  EXPECT_NE(table_.find("\r\n  1      30.00   0.0014"), std::string::npos) << table_;
  EXPECT_NE(table_.find("\r\n  2       0.00   0.0000   0.000000000"), std::string::npos) << table_;
  EXPECT_GT(density[1], 0);
  EXPECT_EQ(density[2], 0) << "no flow";
  EXPECT_EQ(test::rowText(console.screen(), 27, 1, 28), "(messages per km per minute)");
}

}  // namespace
}  // namespace qelt

namespace qelt {
namespace {

TEST_F(SmallNetworkFixture, TheEngineWritesTheTableOfTheScreenFormAndGivesEveryLinkItsClass) {
  BaseStationTable table(20);
  table.stations.push_back({100, 100, 10, 20, 0});
  table.stations.push_back({0, 0, 0, 0, 0});  // a hole
  // One unit off the second node in y, so it is a little farther from the midpoint of link 1 than
  // the first station and the order of the two is fixed.
  table.stations.push_back({110, 101, 10, 20, 0});
  const MapProjection projection{0, 0, 10};
  const TransmissionParams transmission{0.05f, 60, 18};
  const DistinctiveAmounts limits{2, 1, 0.5f};
  const std::vector<float> shown =
      analyseAlohaThroughput(console, dir.dir(), sections, table, projection, 1e-10f, kmDefaults(),
                             transmission, limits, 2);
  const std::string screenTable = dir.read("thrtable.out");
  // Without this the comparison below could pass on the file the screen form left behind, even if
  // the engine wrote nothing.
  std::filesystem::remove(dir.dir() + "thrtable.out");

  // Runs on three threads where the screen form had two; the table and the densities must still be
  // identical.
  const AlohaThroughputResult result = runAlohaThroughput(
      dir.dir(), sections, table, projection, 1e-10f, kmDefaults(), transmission, limits, 3);
  EXPECT_EQ(dir.read("thrtable.out"), screenTable);
  // Two links and the unused slot 0.
  ASSERT_EQ(result.receivedDensity.size(), 3u);
  EXPECT_EQ(result.receivedDensity[1], shown[1]);
  EXPECT_FLOAT_EQ(result.vehicles[1], 30);
  EXPECT_NE(result.distances[1].d2, 0) << "the station after the hole is second";
  // Only two real stations exist. If the hole counted as a station at 0, 0, it would fill this
  // place.
  EXPECT_EQ(result.distances[1].d3, 0);
  EXPECT_EQ(result.legendClass[1], receivedLegendClass(shown[1], limits));
  EXPECT_EQ(result.legendClass[2], greyLegendClass) << "no flow";
}

}  // namespace
}  // namespace qelt
