// The base station table and the placement screen driven by typed keys.
#include <gtest/gtest.h>

#include <cmath>

#include "RadioTestSupport.h"
#include "radio/BaseStations.h"

namespace qelt {
namespace {

using Kind = Key::Kind;

// The placement screen on an empty map with the typed keys.
struct PlacementScreen {
  test::TypedKeys keys;
  Console console{keys};
  BaseStationTable table{20};
  // The km origin lies at 100, 100 on the map, with 10 units to a km across. Down the map a km is
  // 7 units, as the position test shows.
  MapProjection projection{100, 100, 10};

  PlacementScreen() {
    console.setMode(DisplayMode::map);
    console.setWorldWindow({1, 1, 640, 320});
  }

  // Runs the dialog on the keys typed beforehand and changes the table member in place. If the
  // keys run out, InputEnded passes through here before the check on leftover keys, and the table
  // keeps what was placed until then.
  PlacementResult place(RadioProgram program) {
    const RadioParams params = radioParamsOf(PropagationEntries{}, program);
    const PlacementResult result = placeBaseStations(console, table, params, projection, program);
    // Leftover keys mean that the dialog ended sooner, or asked less, than the test assumed.
    EXPECT_TRUE(keys.keys.empty()) << "every key typed was used";
    return result;
  }
  // Both columns are included: 53 to 74 gives 22 characters.
  std::string row(int number, int from, int to) const {
    return test::rowText(console.screen(), number, from, to);
  }
};

struct PlacementFixture : ::testing::Test, PlacementScreen {};

TEST_F(PlacementFixture, CAtOnceGivesAnEmptyTable) {
  keys.type("C");
  const PlacementResult result = place(RadioProgram::thranal);
  EXPECT_EQ(table.count(), 0);
  EXPECT_TRUE(result.compacted);
}

TEST_F(PlacementFixture, PlusPlacesAStationAtTheCursorWithDefaultRadii) {
  // The two empty replies take the default height and gain, and C ends the placement.
  keys.type("+\n\nC");
  const PlacementResult result = place(RadioProgram::thranal);
  ASSERT_EQ(table.count(), 1);
  EXPECT_EQ(table[1].x, 280.5f);
  EXPECT_EQ(table[1].y, 183.5f);
  // At this radius noise lets 90% through: 10.82 to the fourth is about 13700, times 7.68e-6 is
  // 0.105, and exp(-0.105) = 0.9. At 23.40 km the exponent is 2.30 and 10% is left.
  EXPECT_NEAR(table[1].r10Km, 10.82, 0.005);
  EXPECT_NEAR(result.stationConstant, 1e-10, 1e-15);
  EXPECT_EQ(row(8, 53, 74), "Radius 10% :  10.82 km");
  EXPECT_EQ(row(9, 53, 74), "Radius 90% :  23.40 km");
  // Worked out from the unrounded radius; pi * 10.82 squared would give 367.79.
  EXPECT_EQ(row(10, 53, 76), "  Area 10% :  367.97 km2");
  for (int column = 40; column <= 65; ++column) {
    // Character 0 is a cell that was never written. A blanked message would leave spaces, as the
    // test of the refused values expects.
    EXPECT_EQ(console.screen().cell(6, column).character, 0u)
        << "nothing refused, so nothing blanked over the map at column " << column;
  }
}

TEST_F(PlacementFixture, ShowsThePositionInKilometresWithYUpwards) {
  // The halves cancel those of the cursor start, so the results are whole: 180 / 10 and 84 / 7.
  // The cursor is below the origin on the screen, hence the minus for Y.
  projection = MapProjection{100.5, 99.5, 10};
  keys.type("C");
  place(RadioProgram::thranal);
  EXPECT_EQ(row(24, 1, 12), "X =  18.0 km") << "(280.5 - 100.5) / 10";
  EXPECT_EQ(row(25, 1, 12), "Y = -12.0 km") << "-(183.5 - 99.5) / 7";
}

TEST_F(PlacementFixture, ADigitSetsTheStepForAllLaterMoves) {
  // Right 5, down twice 5, then left 5. If the 0 had set the step, the last move would not have
  // brought x back to its start.
  keys.type("5").press(Kind::right).press(Kind::down, 2).type("0").press(Kind::left).type("+\n\nC");
  place(RadioProgram::thranal);
  ASSERT_EQ(table.count(), 1);
  EXPECT_EQ(table[1].x, 280.5f + 5 - 5) << "0 leaves the step at 5";
  EXPECT_EQ(table[1].y, 183.5f + 10);
}

TEST_F(PlacementFixture, MinusRemovesOnlyAtTheExactPosition) {
  // Right and left bring the cursor back to exactly the same float, so the first minus finds the
  // station and makes it a hole. The second plus at that spot goes into a new place at the end of
  // the table and does not fill the hole.
  keys.type("+\n\n").press(Kind::right).press(Kind::left).type("-");
  keys.type("+\n\n").press(Kind::right).type("-").type("\x1b");
  const PlacementResult result = place(RadioProgram::thranal);
  ASSERT_EQ(table.count(), 2) << "Esc leaves the holes in the table";
  EXPECT_TRUE(table[1].isHole());
  EXPECT_FALSE(table[2].isHole()) << "one step off removes nothing";
  EXPECT_FALSE(result.compacted);
}

TEST_F(PlacementFixture, OneMinusRemovesTwoStationsAtOnePositionAndCCompacts) {
  // Two stations at the start position, a third one step up, then back down for the minus. The
  // default step is 3, so the survivor is at 183.5 - 3 = 180.5.
  keys.type("+\n\n+\n\n").press(Kind::up).type("+\n\n").press(Kind::down).type("-C");
  place(RadioProgram::thranal);
  ASSERT_EQ(table.count(), 1);
  EXPECT_EQ(table[1].y, 180.5f);
}

TEST_F(PlacementFixture, AFullTableRefusesThePlacementWithANotice) {
  table = BaseStationTable(2);
  // The third plus is refused before height and gain are asked, so no replies follow it. The
  // dialog then waits for a key, which ends the input and leaves the notice readable on the
  // screen.
  keys.type("+\n\n+\n\n+");
  EXPECT_THROW(place(RadioProgram::thranal), InputEnded);
  EXPECT_EQ(table.count(), 2);
  EXPECT_EQ(row(4, 40, 73), "No room for more base stations (2)");
}

TEST_F(PlacementFixture, StationHeightAndGainEnterTheRadii) {
  // 200 is twice the default height of 100 m and K goes with its square, hence the 4; the gain of
  // 2 gives the rest. The noise exponent is the radius to the fourth over K, so the radius grows
  // by 1.68 to about 18.20 km.
  keys.type("+200\n2\nC");
  place(RadioProgram::thranal);
  // K grows by 4 * 2 = 8: radii by 8^(1/4).
  EXPECT_NEAR(table[1].r10Km, 10.82 * std::pow(8.0, 0.25), 0.01);
}

TEST_F(PlacementFixture, AStationHeightOrGainBelowZeroIsExplainedAndAskedAgain) {
  // Each refused value is followed by an empty reply that takes the default, so the radius must
  // come out as if nothing wrong had been typed.
  keys.type("+-5\n\n-2\n\nC");
  place(RadioProgram::thranal);
  EXPECT_NEAR(table[1].r10Km, 10.82, 0.005);
  EXPECT_EQ(row(6, 40, 65), std::string(26, ' ')) << "the explanation is blanked";
}

TEST(PlacementExplanation, NamesTheRefusedValueWhileItIsAskedAgain) {
  for (const auto& [typed, explanation] :
       {std::pair<std::string, std::string>{"+-5\n", "The height must be above 0"},
        {"+\n-2\n", "The gain must be above 0"}}) {
    // A new screen for each case, so that no text or station of the previous one is left. The keys
    // stop right after the refused value, which freezes the screen while the explanation is still
    // there.
    PlacementScreen screen;
    screen.keys.type(typed);
    EXPECT_THROW(screen.place(RadioProgram::thranal), InputEnded) << typed;
    EXPECT_EQ(screen.row(6, 40, 39 + static_cast<int>(explanation.size())), explanation);
  }
}

TEST_F(PlacementFixture, PollthrAsksTheChannelUntilItIsFromOneToSeven) {
  table = BaseStationTable(30);
  // 0, 8 and -1 are refused and 2.5 is taken: a channel need not be whole. The second station gets
  // 3, and Esc ends the dialog instead of C.
  keys.type("+\n\n0\n8\n-1\n2.5\n").press(Kind::right).type("+\n\n3\n\x1b");
  const PlacementResult result = place(RadioProgram::pollthr);
  ASSERT_EQ(table.count(), 2);
  EXPECT_EQ(table[1].channel, 2.5f);
  EXPECT_EQ(table[2].channel, 3.0f);
  EXPECT_NEAR(result.stationHeight, 0.1, 1e-7) << "km";
  EXPECT_EQ(result.channelCount, 2) << "counted on Esc as well";
}

TEST_F(PlacementFixture, ThrsimStartsAtItsOwnPositionWithoutPositionLines) {
  console.setWorldWindow({0, 0, 640, 320});
  keys.type("+\n\n");
  // Only the table matters here, so the dialog may also stop for lack of keys; the station is
  // already in the table by then.
  try {
    place(RadioProgram::thrsim);
  } catch (const InputEnded&) {
  }
  EXPECT_EQ(table[1].x, 280.0f);
  EXPECT_EQ(table[1].y, 183.0f);
  EXPECT_NEAR(table[1].r10Km, 10.82, 0.005) << "metres divided by 1000";
}

// The same stations typed with "+" (from the cursor start, one step right) and listed.
TEST_F(PlacementFixture, ListedStationsAreTheTypedOnes) {
  struct Case {
    RadioProgram program;
    const char* secondReplies;
    ListedStation second;
  };
  // The second station is one default step of 3 to the right of the start: 283.5, or 283 for
  // thrsim. Only pollthr asks for a third reply, the channel.
  const Case cases[] = {
      {RadioProgram::thranal, "60\n2\n", {283.5f, 183.5f, 60, 2, 0}},
      {RadioProgram::thrsim, "60\n2\n", {283, 183, 60, 2, 0}},
      {RadioProgram::pollthr, "60\n2\n2\n", {283.5f, 183.5f, 60, 2, 2}},
  };
  for (const Case& c : cases) {
    // The dialog adds to the table it is given, so each case starts with an empty one of the
    // capacity its program allows.
    table = BaseStationTable(stationCapacity(c.program));
    keys.type(c.program == RadioProgram::pollthr ? "+\n\n1\n" : "+\n\n");
    keys.press(Kind::right).type("+").type(c.secondReplies).type("C");
    const PlacementResult typed = place(c.program);
    const WorldPoint start = placementCursorStart(c.program);
    // A 0 in a listed station stands for an empty reply: default height and gain, and for pollthr
    // channel 1, which the typed form has to enter itself.
    const std::vector<ListedStation> listed{
        {static_cast<float>(start.x), static_cast<float>(start.y), 0, 0, 0}, c.second};
    const RadioParams params = radioParamsOf(PropagationEntries{}, c.program);
    const PlacedStations placed = placeListedStations(listed, params, c.program);
    ASSERT_EQ(placed.table.count(), 2);
    EXPECT_EQ(placed.table.capacity, table.capacity);
    for (int j = 1; j <= 2; ++j) {
      // Compared exactly, so typed and listed stations must go through the same arithmetic.
      EXPECT_EQ(placed.table[j].x, table[j].x) << j;
      EXPECT_EQ(placed.table[j].y, table[j].y) << j;
      EXPECT_EQ(placed.table[j].r10Km, table[j].r10Km) << j;
      EXPECT_EQ(placed.table[j].r90Km, table[j].r90Km) << j;
      EXPECT_EQ(placed.table[j].channel, table[j].channel) << j;
    }
    EXPECT_EQ(placed.placement.stationConstant, typed.stationConstant) << "K of the last";
    EXPECT_EQ(placed.placement.stationHeight, typed.stationHeight);
    EXPECT_EQ(placed.placement.channelCount, typed.channelCount);
    EXPECT_TRUE(placed.placement.compacted);
  }
}

TEST(ListedStations, StopAtTheCapacityAsAFullTableRefusesThePlacement) {
  // All 25 share one position, so stations at the same place are neither merged nor refused.
  const std::vector<ListedStation> listed(25, ListedStation{100, 100});
  const RadioParams params = radioParamsOf(PropagationEntries{}, RadioProgram::thranal);
  EXPECT_EQ(placeListedStations(listed, params, RadioProgram::thranal).table.count(), 20);
  EXPECT_EQ(placeListedStations(listed, params, RadioProgram::pollthr).table.count(), 25);
  // The check looks at the total: 21 is one too many for thrsim, while 30 just fills a pollthr
  // table.
  EXPECT_TRUE(stationCountRefusal(21, RadioProgram::thrsim).has_value());
  EXPECT_FALSE(stationCountRefusal(30, RadioProgram::pollthr).has_value());
}

// What the placement dialog refuses after its defaults, and the window the cursor moves in.
TEST(PlacementRefusals, AreThoseOfTheDialog) {
  EXPECT_EQ(stationHeightRefusal(-5), "must be above 0");
  EXPECT_FALSE(stationHeightRefusal(0.001f));
  EXPECT_EQ(stationGainRefusal(-2), "must be above 0");
  EXPECT_FALSE(stationGainRefusal(0.25f));
  // 0.99 shows that the value is not rounded before it is tested; 1 and 7 themselves are allowed.
  for (float channel : {0.0f, 8.0f, -1.0f, 0.99f}) {
    EXPECT_TRUE(stationChannelRefusal(channel)) << channel;
  }
  for (float channel : {1.0f, 2.5f, 7.0f}) EXPECT_FALSE(stationChannelRefusal(channel)) << channel;

  // The edges belong to the window: x up to 640 and y up to 320, from 1 for thranal and pollthr
  // but from 0 for thrsim.
  EXPECT_TRUE(isInsidePlacementWindow(1, 320, RadioProgram::thranal));
  EXPECT_FALSE(isInsidePlacementWindow(0.5f, 100, RadioProgram::pollthr));
  EXPECT_TRUE(isInsidePlacementWindow(0, 0, RadioProgram::thrsim));
  EXPECT_FALSE(isInsidePlacementWindow(640.5f, 100, RadioProgram::thrsim));
  EXPECT_FALSE(isInsidePlacementWindow(100, 321, RadioProgram::thranal));
  EXPECT_EQ(placementCursorStart(RadioProgram::thranal).x, 280.5);
  EXPECT_EQ(placementCursorStart(RadioProgram::thrsim).y, 183);
}

TEST(BaseStationTable, CompactionKeepsOrderAndChannelsCountDistinctValues) {
  BaseStationTable table(30);
  table.stations.push_back({10, 10, 1, 2, 1});
  table.stations.push_back({0, 0, 0, 0, 5});  // a hole keeps its channel
  table.stations.push_back({20, 20, 1, 2, 1});
  table.stations.push_back({30, 30, 1, 2, 2});
  // Channels 1, 1 and 2 make two distinct values; with the 5 of the hole it would be three.
  EXPECT_EQ(distinctChannelCount(table), 2) << "the hole's channel is not counted";
  compactStations(table);
  ASSERT_EQ(table.count(), 3);
  // Stations count from 1, so this is the one that stood third: it moved up into the place of the
  // hole.
  EXPECT_EQ(table[2].x, 20);
}

TEST(BaseStationTable, ChannelColours) {
  EXPECT_EQ(channelColour(1, 15), 4);
  EXPECT_EQ(channelColour(7, 15), 9);
  // A channel that is not whole has no colour of its own and gets the second argument, here 15 and
  // below 8.
  EXPECT_EQ(channelColour(2.5f, 15), 15);
  EXPECT_EQ(channelColour(2.5f, 8), 8);
}

}  // namespace
}  // namespace qelt
