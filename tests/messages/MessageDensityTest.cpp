// Offered load and message density of a link, their colour classes, and the message map as
// drawn on the raster.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "messages/MessageDensity.h"
#include "messages/MessageDensityMap.h"
#include "shell/Palette.h"
#include "support/TypedKeys.h"

namespace qelt {
namespace {

// Checks the path from hourly traffic to offered load, message density, class and colour, first by
// calling each step directly and then by drawing maps and reading single pixels back. The map
// tests work backwards from a wanted density to a load, with 1 km and 1 slot per second, so that
// class limits are met exactly. Loads, links and nodes are all numbered from 1, with entry 0
// unused. Pixels are looked up by map position, so the world window must be set before they are
// read.
TEST(MessageDensity, TwoMinutesAtNineHundredVehiclesAnHourOnHalfAKilometre) {
  const std::vector<LinkTraffic> traffic{{}, {1, 2, 2, 900}};
  // Zero entries select the defaults. The default percentage shows up below as the factor 0.001,
  // and 5 percent gives fifty times the density.
  const TransmissionParams defaults = transmissionParamsFromEntries(0, 0, 0);
  const LinkLoads loads = computeLinkLoads(traffic, defaults);
  ASSERT_EQ(loads.offeredLoad.size(), 2u);
  EXPECT_EQ(loads.vehicles[0], 0.0f) << "index 0 holds 0";
  // 900 vehicles an hour over 2 minutes are 900 * 2 / 60 = 30 vehicles.
  EXPECT_FLOAT_EQ(loads.vehicles[1], 30.0f);
  EXPECT_FLOAT_EQ(loads.offeredLoad[1], 30.0f / 1080 * 0.001f) << "just under 3e-5";
  const float density = messageDensity(loads.offeredLoad[1], 0.5f, defaults.slotsPerSecond);
  // The 1080 in the load cancels out again: 30 * 0.001 / 0.5 km = 0.06, far below the lowest limit
  // of 0.5.
  EXPECT_NEAR(density, 0.06f, 1e-7f);
  EXPECT_EQ(densityClassColour(densityClass(density)), colour::lightGrey);

  const TransmissionParams fivePercent = transmissionParamsFromEntries(5, 0, 0);
  const float busy = messageDensity(computeLinkLoads(traffic, fivePercent).offeredLoad[1], 0.5f,
                                    fivePercent.slotsPerSecond);
  // 30 * 0.05 / 0.5 km = 3, above the limit of 2 and therefore red.
  EXPECT_NEAR(busy, 3.0f, 1e-5f);
  EXPECT_EQ(densityClassColour(densityClass(busy)), colour::red);
}

TEST(MessageDensity, ClassLimitsBelongToTheClassBelowThem) {
  struct Case {
    float density;
    int densityClass;
    std::uint8_t colour;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each limit is tried at its exact value and just above it, which catches a comparison changed
  // from "more than" to "at least". NaN compares false with everything and must still end in the
  // last class, as a negative density does.
  for (const Case& c : {Case{2.01f, 1, colour::red}, Case{2.0f, 2, colour::green},
                        Case{1.0001f, 2, colour::green}, Case{1.0f, 3, colour::blue},
                        Case{0.5001f, 3, colour::blue}, Case{0.5f, 4, colour::lightGrey},
                        Case{-3.0f, 4, colour::lightGrey}, Case{nan, 4, colour::lightGrey}}) {
    EXPECT_EQ(densityClass(c.density), c.densityClass) << "D = " << c.density;
    EXPECT_EQ(densityClassColour(c.densityClass), c.colour) << "D = " << c.density;
  }
}

TEST(MessageDensity, DistinctiveColoursFollowTheLimitsInTheirFixedOrder) {
  struct Case {
    DistinctiveAmounts limits;
    float density;
    std::uint8_t colour;
  };
  const DistinctiveAmounts standard;
  // The limit for red is tested first, so here 1.5 is red because it exceeds 0.5, although it also
  // lies between the other two limits.
  const DistinctiveAmounts reversed{0.5f, 1.0f, 2.0f};  // AID below TM/IS
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN gives black here, unlike in densityClass, where it falls into the light grey class. The
  // limits {3, 2, 1} make 1.5 blue: above 1 but not above 2.
  for (const Case& c :
       {Case{standard, 0.5f, colour::lightGrey}, Case{standard, 0.75f, colour::blue},
        Case{standard, 1.0f, colour::blue}, Case{standard, 2.0f, colour::green},
        Case{standard, 2.5f, colour::red}, Case{{3, 2, 1}, 1.5f, colour::blue},
        Case{reversed, 0.3f, colour::lightGrey}, Case{reversed, 1.5f, colour::red},
        Case{reversed, 3.0f, colour::red}, Case{standard, nan, colour::black}}) {
    EXPECT_EQ(distinctiveColour(c.density, c.limits), c.colour)
        << "D = " << c.density << " against " << c.limits.aid << ", " << c.limits.atmIs << ", "
        << c.limits.tmIs;
  }
}

// Horizontal links from x = 200 to x = 400 at y = 100, 130, ... (map units), numbered from 1,
// each of 1 km; link k runs from node 2k - 1 to node 2k.
RoadNetwork horizontalLinks(int count) {
  // A new network already holds its entry 0, so the first nodes pushed are 1 and 2 and the first
  // link is 1.
  RoadNetwork network;
  for (int k = 1; k <= count; ++k) {
    const float y = 100 + 30 * static_cast<float>(k - 1);
    network.nodes.push_back({200, y});
    network.nodes.push_back({400, y});
    Link link;
    link.from = 2 * k - 1;
    link.to = 2 * k;
    link.capacity = 1000;
    link.lengthKm = 1;
    network.links.push_back(link);
  }
  return network;
}

// Must keep the same start and spacing as horizontalLinks, or the pixel checks look beside the
// links. Link 3 lies at 100 + 30 * 2 = 160.
float linkY(int k) {
  return 100 + 30 * static_cast<float>(k - 1);
}

struct MapFixture : ::testing::Test {
  // Declared before the console, which is constructed from it: members are initialised in the
  // order of their declaration.
  test::TypedKeys keys;
  Console console{keys};
  // Converts with the window in force at the time of the call, so the map must be drawn or the
  // window set beforehand.
  std::uint8_t pixelAt(WorldPoint at) const {
    int x = 0;
    int y = 0;
    console.screen().toPixel(at, x, y);
    return console.screen().pixel(x, y);
  }
  // The offered load that makes exactly `density` on a link of 1 km at 1 slot per second.
  static float loadFor(float density) {
    // Inverts the density formula, which for 1 km and 1 slot per second is load * 60: a density of
    // 3 needs a load of 0.05.
    const float load = density / 60;
    // Dividing by 60 and multiplying again may round. A result one step above 2 would already be
    // red instead of green, so the round trip has to be exact.
    EXPECT_EQ(messageDensity(load, 1, 1), density) << "the test needs an exact density";
    return load;
  }
};

TEST_F(MapFixture, EachLinkIsDrawnBesideItsNodesInTheColourOfItsDensityClass) {
  RoadNetwork network = horizontalLinks(5);
  // Capacity 0 adds a centre line between the nodes; the coloured line beside it is still
  // expected.
  network.links[5].capacity = 0;
  const std::vector<float> load{0,          loadFor(3),    loadFor(2),
                                loadFor(1), loadFor(0.5f), loadFor(1.5f)};
  // The negative skip keeps links with loads below 1, which all of these are. The last argument is
  // the 1 slot per second that loadFor assumes.
  drawMessageDensityMap(console, network, load, -1, 1);

  EXPECT_EQ(console.screen().mode(), DisplayMode::map);
  const std::uint8_t expected[] = {
      0, colour::red, colour::green, colour::blue, colour::lightGrey, colour::green};
  for (int k = 1; k <= 5; ++k)
    EXPECT_EQ(pixelAt({300, linkY(k) + linkOffset}), expected[k]) << "link " << k;
  EXPECT_EQ(pixelAt({300, linkY(5)}), colour::lightGrey) << "capacity 0: the grey centre line";
  EXPECT_EQ(pixelAt({300, linkY(2) - 1.5}), colour::black) << "nothing on the left-hand side";
}

TEST_F(MapFixture, TheLegendNamesTheLimitsAndFillsOneBoxPerClass) {
  drawMessageDensityMap(console, horizontalLinks(1), {0, 0}, -1, 18);
  const Raster& screen = console.screen();
  const auto text = [&](int row, int length) {
    std::string result;
    for (int column = 1; column <= length; ++column)
      result += static_cast<char>(screen.cell(row, column).character);
    return result;
  };
  EXPECT_EQ(text(4, 20), "transmitted messages");
  EXPECT_EQ(text(5, 17), "per km per minute");
  EXPECT_EQ(text(8, 13), "-------- 2.0 ");
  EXPECT_EQ(text(10, 13), "-------- 1.0 ");
  EXPECT_EQ(text(12, 12), "-------- 0.5");
  EXPECT_EQ(screen.cell(8, 1).colour, colour::lightGrey);
  const std::uint8_t fills[] = {0, colour::red, colour::green, colour::blue, colour::lightGrey};
  for (int k = 1; k <= 4; ++k) {
    // The boxes start at y = 64, 85, 106 and 127. Two distant points inside each show that the
    // fill reaches across it, and the outline is checked on its left and right sides.
    const double top = 43 + 21 * k;
    EXPECT_EQ(pixelAt({24, top + 5}), fills[k]) << "box " << k;
    EXPECT_EQ(pixelAt({40, top + 3}), fills[k]) << "box " << k << " is filled throughout";
    EXPECT_EQ(pixelAt({1, top}), colour::white) << "box " << k << " outline";
    EXPECT_EQ(pixelAt({48, top + 10}), colour::white) << "box " << k << " outline";
  }
}

TEST_F(MapFixture, APositiveSkipLeavesOutLinksOfOfferedLoadBelowOne) {
  // The loads lie on either side of the threshold: 0.99 is left out, while exactly 1 is drawn.
  const std::vector<float> load{0, 0.99f, 1.0f};
  drawMessageDensityMap(console, horizontalLinks(2), load, 1, 1);
  EXPECT_EQ(pixelAt({300, linkY(1) + linkOffset}), colour::black);
  EXPECT_EQ(pixelAt({300, linkY(2) + linkOffset}), colour::red) << "G = 1 is 60 per km per minute";
}

TEST_F(MapFixture, OneLinkIsColouredByTheDistinctiveAmountsAndItsLoadBecomesItsDensity) {
  RoadNetwork network = horizontalLinks(2);
  network.links[2].capacity = 0;
  std::vector<float> load{0, loadFor(3), loadFor(1.5f)};
  // The single-link call is given a prepared screen: the test itself sets the mode and the window
  // that pixelAt relies on.
  console.setMode(DisplayMode::map);
  console.setWorldWindow(messageMapWindow);
  // The call overwrites the link's load with its density, so a second call on the same array would
  // take 1.5 as a load. Blue shows that the given limits count, since the fixed classes make 1.5
  // green.
  const float density = drawMessageDensityLink(console, 2, network, load, 1, {3, 2, 1});
  EXPECT_EQ(density, 1.5f);
  EXPECT_EQ(load[2], 1.5f) << "the caller's array holds the density";
  EXPECT_EQ(load[1], loadFor(3)) << "other links untouched";
  EXPECT_EQ(pixelAt({300, linkY(2) + linkOffset}), colour::blue);
  EXPECT_EQ(pixelAt({300, linkY(2)}), colour::lightGrey);
  EXPECT_EQ(pixelAt({300, linkY(1) + linkOffset}), colour::black) << "only link 2 is drawn";
}

TEST_F(MapFixture, TheOffsetLineLiesOnTheRightHandSideOfTheDirectionOfTravel) {
  console.setMode(DisplayMode::map);
  console.setWorldWindow(messageMapWindow);
  linkOffsetLine(console, {100, 100}, {300, 100}, 10, colour::red);    // eastwards
  linkOffsetLine(console, {300, 200}, {100, 200}, 10, colour::green);  // westwards
  // Heading south is direction (0, 1) with y down, and its right is (-1, 0), so x = 500 moves to
  // 490.
  linkOffsetLine(console, {500, 50}, {500, 250}, 10, colour::blue);    // southwards
  EXPECT_EQ(pixelAt({200, 110}), colour::red) << "east: the right is south (y down)";
  EXPECT_EQ(pixelAt({200, 90}), colour::black);
  EXPECT_EQ(pixelAt({200, 190}), colour::green) << "west: the right is north";
  EXPECT_EQ(pixelAt({490, 150}), colour::blue) << "south: the right is west";
  EXPECT_EQ(pixelAt({510, 150}), colour::black);
}

TEST_F(MapFixture, TwoNodesAtOnePositionGiveAPointThere) {
  console.setMode(DisplayMode::map);
  console.setWorldWindow(messageMapWindow);
  // Without a length there is no direction and so no right-hand side; the point stays at the node,
  // without the offset.
  linkOffsetLine(console, {320, 160}, {320, 160}, linkOffset, colour::yellow);
  EXPECT_EQ(pixelAt({320, 160}), colour::yellow);
}

}  // namespace
}  // namespace qelt
