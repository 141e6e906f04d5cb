// The traffic-state map, checked on the raster: band sides, widths, fills, class colours, the
// grey line of links without capacity, the legend and the header.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/Palette.h"
#include "support/TypedKeys.h"
#include "traffic/TrafficStateMap.h"

namespace qelt {
namespace {

// Nodes 1 (100, 100), 2 (300, 100), 3 (100, 200), 4 (300, 200), 5 (400, 250) twice over as 6.
struct MapFixture : ::testing::Test {
  // Declared ahead of console because members are initialised in declaration order and console is
  // constructed from it.
  test::TypedKeys display;
  Console console{display};
  // Index 0 is a filler in these arrays, so a node number is directly its index; the same holds
  // for links below, where the first addLink creates link 1.
  std::vector<std::int16_t> x = {0, 100, 300, 100, 300, 400, 400};
  std::vector<std::int16_t> y = {0, 100, 100, 200, 200, 250, 250};
  std::vector<int> from = {0};
  std::vector<int> to = {0};
  std::vector<float> flow = {0};
  std::vector<std::int16_t> capacity = {0};

  // Extends all four link arrays together, since one index has to mean the same link in each of
  // them.
  void addLink(int a, int b, float f, std::int16_t k) {
    from.push_back(a);
    to.push_back(b);
    flow.push_back(f);
    capacity.push_back(k);
  }
  void draw(std::optional<int> header = std::nullopt, WorldRect window = kNetworkMapWindow) {
    drawTrafficState(console, x, y, flow, from, to, capacity, 1000, header, window);
  }
  // The stored colour of the pixel at a world point of the map window (1, 1)-(640, 320).
  std::uint8_t at(double wx, double wy) {
    int px, py;
    console.screen().toPixel({wx, wy}, px, py);
    return console.screen().pixel(px, py);
  }
  // Reads a stretch of one text row. A cell holding character 0 counts as a blank, so an untouched
  // stretch compares equal to a string of spaces.
  std::string text(int row, int column, int length) {
    std::string s;
    for (int c = column; c < column + length; ++c) {
      const char32_t ch = console.screen().cell(row, c).character;
      s += ch == 0 ? ' ' : static_cast<char>(ch);
    }
    return s;
  }
};

TEST(LoadClassColour, ClassesOfFlowAgainstACapacityOf4000) {
  // Each limit is tried at its exact value and one vehicle above: 3400, 3800 and 4400 of 4000 are
  // 0.85, 0.95 and 1.10, and a flow exactly on a limit still belongs to the lower class.
  const std::pair<float, std::uint8_t> cases[] = {
      {3400, colour::darkGrey}, {3401, colour::lightBlue}, {3800, colour::lightBlue},
      {3801, colour::lightRed}, {4400, colour::lightRed},  {4401, colour::red},
  };
  for (const auto& [f, expected] : cases) EXPECT_EQ(loadClassColour(f, 4000), expected) << f;
  EXPECT_EQ(loadClassColour(2000, 0), colour::red) << "no capacity";
}

TEST_F(MapFixture, BandsOfCapacity4000AreFilledInTheirClassColours) {
  // West to east, one link per row of nodes 1-2 and 3-4 and more on their own pairs.
  const std::pair<float, std::uint8_t> cases[] = {{3400, colour::darkGrey},
                                                  {3801, colour::lightRed},
                                                  {4401, colour::red},
                                                  {3401, colour::lightBlue}};
  for (const auto& [f, expected] : cases) {
    // Starts again from the fillers so that each flow is drawn as the only link; otherwise the
    // bands of the same node pair would lie on top of each other.
    from = {0}, to = {0}, flow = {0}, capacity = {0};
    addLink(1, 2, f, 4000);
    draw();
    EXPECT_EQ(at(200, 102), expected) << "flow " << f;
    EXPECT_EQ(at(120, 101.5), expected) << "flow " << f << " near the start";
    EXPECT_EQ(at(280, 101.5), expected) << "flow " << f << " near the end";
    EXPECT_EQ(at(200, 100), colour::white) << "the centre line";
  }
}

// Both bands lie to the right of the direction of travel: y grows downwards, so right is below
// when heading east and above when heading west.
TEST_F(MapFixture, AWestToEastBandLiesBelowTheLineAndItsReverseAbove) {
  addLink(1, 2, 3000, 4000);
  addLink(4, 3, 3000, 4000);
  draw();
  EXPECT_EQ(at(200, 102), colour::darkGrey);
  EXPECT_EQ(at(200, 98), colour::black);
  EXPECT_EQ(at(200, 198), colour::darkGrey) << "east to west: above";
  EXPECT_EQ(at(200, 202), colour::black);
}

// The widths quoted here and in the next test fit 0.5 + flow / 1000: 1500 gives 2.0, 2000 gives
// 2.5 and 100 gives 0.6. The second link sits exactly on the limit and is already filled.
TEST_F(MapFixture, BandsBelowAWidthOf2Point5StayOutlines) {
  addLink(1, 2, 1500, 4000);  // width 2: outline only
  addLink(3, 4, 2000, 4000);  // width 2.5: filled
  draw();
  EXPECT_EQ(at(200, 101), colour::black) << "inside the outline of width 2";
  EXPECT_EQ(at(200, 102), colour::white) << "its far edge";
  EXPECT_EQ(at(200, 201.3), colour::darkGrey);
}

TEST_F(MapFixture, LinksWithoutCapacityGetTheGreyCentreLine) {
  addLink(1, 2, 2000, 0);
  addLink(3, 4, 100, 0);
  draw();
  EXPECT_EQ(at(200, 101.3), colour::red) << "filled red";
  EXPECT_EQ(at(200, 100), colour::lightGrey);
  EXPECT_EQ(at(200, 200), colour::lightGrey) << "outline with the grey line";
  EXPECT_EQ(at(200, 200.5 + 0.6), colour::white) << "far edge of width 0.6";
}

TEST_F(MapFixture, LinkWithBothEndsOnOnePositionHasNoBand) {
  // Nodes 5 and 6 share (400, 250), so the link has no direction to lay a band along. It is added
  // first to show that the drawing carries on to the next link.
  addLink(5, 6, 5000, 1000);
  addLink(1, 2, 3000, 4000);
  draw();
  EXPECT_EQ(at(400, 250), colour::white) << "the centre line is a point";
  EXPECT_EQ(at(400, 252), colour::black);
  EXPECT_EQ(at(200, 102), colour::darkGrey) << "the links after it are drawn";
}

TEST_F(MapFixture, TheLegendOnlyOverTheNetworkMapWindow) {
  addLink(1, 2, 0, 1000);
  draw();
  EXPECT_EQ(console.screen().mode(), DisplayMode::map);
  EXPECT_EQ(text(4, 1, 13), "flow/capacity");
  EXPECT_EQ(text(7, 1, 12), "--------1.10");
  EXPECT_EQ(text(9, 1, 12), "--------0.95");
  EXPECT_EQ(text(11, 1, 12), "--------0.85");
  EXPECT_EQ(console.screen().cell(4, 1).colour, colour::lightGrey);
  const std::uint8_t boxes[] = {colour::red, colour::lightRed, colour::lightBlue, colour::darkGrey};
  for (int m = 1; m <= 4; ++m) {
    // The fill is sampled at y = 60, 81, 102 and 123, from the heaviest class down to the
    // lightest, and the white outline five units higher at the left edge.
    EXPECT_EQ(at(24, 39 + 21 * m), boxes[m - 1]) << "box " << m;
    EXPECT_EQ(at(1, 34 + 21 * m), colour::white) << "box " << m;
  }
  EXPECT_EQ(console.screen().foreground(), colour::lightGrey);

  // Nearly the same area, but starting at (0, 0) instead of (1, 1): that is enough for the legend
  // to be left out.
  draw(std::nullopt, {0, 0, 640, 320});
  EXPECT_EQ(text(4, 1, 13), std::string(13, ' '));
  int px, py;
  // The sampling point of box 1, red after the first draw, so black here also shows that nothing
  // of the earlier picture remains.
  console.screen().toPixel({24, 60}, px, py);
  EXPECT_EQ(console.screen().pixel(px, py), colour::black);
  EXPECT_EQ(console.screen().foreground(), colour::white);
}

TEST_F(MapFixture, TheFixedHeaderNamesTheDefaultParametersAndTheIteration) {
  addLink(1, 2, 0, 1000);
  draw(20);
  EXPECT_EQ(text(1, 10, 51), " Delay function : Tflow = Tmin*{1+1*FLOW/Cap)^4}   ");
  EXPECT_EQ(text(2, 10, 47), " FLOW{i}=FLOW{i'}*(0.2)+FLOW{i-1}*(1-0.2)      ");
  EXPECT_EQ(text(14, 1, 10), "ASSIGNMENT");
  EXPECT_EQ(text(15, 1, 14), "Iteration  20 ");
  // Column 10 holds the leading blank of the header, so column 11 is its first visible character.
  EXPECT_EQ(console.screen().cell(1, 11).colour, colour::white);

  // Drawn over the picture with the header, so the blank row shows that the old text is cleared as
  // well.
  draw();
  EXPECT_EQ(text(1, 10, 20), std::string(20, ' ')) << "no header";
}

}  // namespace
}  // namespace qelt
