// The radio link formulas with the default parameters, and the propagation screens.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "RadioTestSupport.h"
#include "radio/BaseStations.h"
#include "radio/RadioParams.h"

namespace qelt {
namespace {

// Turns propagation entries into link parameters and checks the formulas built on them, first by
// direct calls and then through the two propagation screens. The program passed along picks the
// units: thranal and pollthr work in km, thrsim in metres, and the station height handed to
// stationCoverage must be in the same unit. The screen tests queue their replies before
// showPropagationScreens runs, then check the parameters it returns and the text and colours it
// leaves behind. The last test covers the refusals and default values without a console.
RadioParams defaultsFor(RadioProgram program) {
  return radioParamsOf(PropagationEntries{}, program);
}

TEST(RadioParams, DefaultsGiveTheMobileFactorInEachUnitAndTheNoisePower) {
  // The factor holds the squared vehicle height times (40 / f)^2. For 2 m and 800 MHz that is
  // 0.002^2 / 400 = 1e-8 in km and 2^2 / 400 = 0.01 in metres.
  EXPECT_NEAR(defaultsFor(RadioProgram::thranal).mobileFactor, 1e-8, 1e-14) << "km units";
  EXPECT_NEAR(defaultsFor(RadioProgram::pollthr).mobileFactor, 1e-8, 1e-14) << "km units";
  EXPECT_NEAR(defaultsFor(RadioProgram::thrsim).mobileFactor, 0.01, 1e-8) << "metre units";
  // 4e-21 times the default bit rate: 4e-21 * 48000 = 1.92e-16.
  EXPECT_NEAR(defaultsFor(RadioProgram::thranal).noisePower, 1.92e-16, 1e-21);
  EXPECT_EQ(defaultsFor(RadioProgram::thranal).threshold, 4);
}

TEST(RadioParams, DefaultStationHasTheSameRadiiAndAreasInAllThreePrograms) {
  for (RadioProgram program :
       {RadioProgram::thranal, RadioProgram::thrsim, RadioProgram::pollthr}) {
    const RadioParams params = defaultsFor(program);
    const float height = usesMetres(program) ? 100.0f : 0.1f;
    const StationCoverage coverage = stationCoverage(height, 1, params, program);
    // The constant is the squared station height times the mobile factor: 100^2 * 0.01 = 100 in
    // metres, 0.1^2 * 1e-8 = 1e-10 in km. The two differ by 1000^4, which cancels against the
    // fourth power of the distance.
    EXPECT_NEAR(coverage.stationConstant, usesMetres(program) ? 100 : 1e-10,
                usesMetres(program) ? 1e-3 : 1e-15);
    // R10 is the radius at which 10% is lost, so reception there is 0.9: r^4 = -ln(0.9) * 1e-10 /
    // (4 * 1.92e-16) = 13719, and r = 10.82 km. The radius comes back in km for thrsim as well.
    EXPECT_NEAR(coverage.r10Km, 10.82, 0.005) << "R10";
    EXPECT_NEAR(coverage.r90Km, 23.40, 0.005) << "R90";
    EXPECT_NEAR(areaPi * coverage.r10Km * coverage.r10Km, 368, 1) << "area 10%";
    EXPECT_NEAR(areaPi * coverage.r90Km * coverage.r90Km, 1720, 1) << "area 90%";
  }
}

TEST(RadioParams, DoublingPowerOrGainWidensTheRadiiByTheFourthRootOfTwo) {
  // Received power falls with the fourth power of the distance, so a doubled power moves a radius
  // by 2^(1/4), about 1.19.
  const float root = std::pow(2.0f, 0.25f);
  const RadioParams base = defaultsFor(RadioProgram::thranal);
  const float r10 = stationCoverage(0.1f, 1, base, RadioProgram::thranal).r10Km;
  const float r90 = stationCoverage(0.1f, 1, base, RadioProgram::thranal).r90Km;

  PropagationEntries doubledPower;
  doubledPower.transmitPowerW = 2;
  PropagationEntries doubledGain;
  doubledGain.vehicleGain = 2;
  PropagationEntries doubledBitRate;
  // A doubled bit rate doubles the noise power, which shrinks the radii by the same root.
  doubledBitRate.bitRate = 96000;
  for (const auto& [entries, factor] : {std::pair{doubledPower, root}, std::pair{doubledGain, root},
                                        std::pair{doubledBitRate, 1 / root}}) {
    const RadioParams params = radioParamsOf(entries, RadioProgram::thranal);
    const StationCoverage coverage = stationCoverage(0.1f, 1, params, RadioProgram::thranal);
    EXPECT_NEAR(coverage.r10Km / r10, factor, 1e-5);
    EXPECT_NEAR(coverage.r90Km / r90, factor, 1e-5);
  }
  // The station gain is an argument of stationCoverage and not part of the entries, so it can't
  // join the loop above.
  const StationCoverage doubledStationGain = stationCoverage(0.1f, 2, base, RadioProgram::thranal);
  EXPECT_NEAR(doubledStationGain.r10Km / r10, root, 1e-5) << "Gr";
}

TEST(RadioParams, CoverageRadiusIsWhereReceptionHasThatProbability) {
  const RadioParams params = defaultsFor(RadioProgram::thranal);
  const float k = stationConstant(0.1f, 1, params);
  for (float p : {0.1f, 0.5f, 0.9f}) {
    // The radius and the probability must be inverses of each other. A higher p gives a smaller
    // radius: 10.82 km for 0.9, about 17.3 km for 0.5 and 23.40 km for 0.1.
    EXPECT_NEAR(receptionProbability(k, coverageRadius(k, p, params), params), p, 1e-5);
  }
  EXPECT_FLOAT_EQ(receptionProbability(k, 0, params), 1) << "at the station";
}

TEST(CaptureProbability, IsOneOverOnePlusZAtEqualDistancesAndTendsToOne) {
  EXPECT_FLOAT_EQ(captureProbability(3, 3, 4), 0.2f);
  // The arguments are plain distances, where coChannelFactor takes squared ones: 1 / (1 + 4 (1 /
  // 2)^4) = 1 / 1.25 = 0.8.
  EXPECT_FLOAT_EQ(captureProbability(1, 2, 4), 16.0f / 20);
  EXPECT_GT(captureProbability(1, 100, 4), 0.9999f);
}

struct ScreensFixture : ::testing::Test {
  test::TypedKeys keys;
  Console console{keys};
};

TEST_F(ScreensFixture, EnterAtEveryPromptGivesTheDefaults) {
  // The first screen takes four values and an Enter to leave it, the second three values and an
  // Enter.
  keys.type(
      "\n\n\n\n\n"
      "\n\n\n\n");
  const RadioParams params = showPropagationScreens(console, RadioProgram::thranal);
  EXPECT_NEAR(params.mobileFactor, 1e-8, 1e-14);
  EXPECT_NEAR(params.noisePower, 1.92e-16, 1e-21);
  EXPECT_EQ(params.threshold, 4);
  // An empty queue shows that the screens asked for exactly these nine replies.
  EXPECT_TRUE(keys.keys.empty());
}

TEST_F(ScreensFixture, ZeroTakesTheDefaultAndValuesAreRedisplayed) {
  keys.type(
      "0\n0\n2\n0\n\n"
      "0\n0\n0\n\n");
  const RadioParams params = showPropagationScreens(console, RadioProgram::thranal);
  EXPECT_NEAR(params.mobileFactor, 2e-8, 1e-14) << "Pt = 2, the rest defaults";
  EXPECT_EQ(params.threshold, 4);
  // The screen shows the value in use, not the 0 that was typed.
  EXPECT_EQ(test::rowText(console.screen(), 13, 42, 58), "  4              ");
  EXPECT_EQ(test::rowText(console.screen(), 16, 42, 58), "  1              ");
}

// A refused reply goes with its prompt, and its explanation goes once a value is taken: the
// frame is bare grey there again, without a bar of the background colour.
TEST_F(ScreensFixture, RefusedValuesAreAskedAgainAndLeaveNothingBehind) {
  // Each refused reply uses up a line and the same prompt comes again: -1, -2 and -800 are refused
  // for the gain, the power and the frequency. The Enter after each of the first two takes the
  // default, and 400 answers the third.
  keys.type(
      "\n-1\n\n-2\n\n-800\n400\n\n"
      "-1\n2\n\n\n\n");
  const RadioParams params = showPropagationScreens(console, RadioProgram::thranal);
  // (40 / 400)^2 is four times (40 / 800)^2, so 1e-8 becomes 4e-8.
  EXPECT_NEAR(params.mobileFactor, 4e-8, 1e-13) << "Gt = 1 and f = 400 (doubles 40 / f)";
  EXPECT_EQ(params.threshold, 2);
  EXPECT_TRUE(keys.keys.empty());

  const Raster& screen = console.screen();
  EXPECT_EQ(test::rowText(screen, 13, 42, 77), "  2               2                 ")
      << "the value in use and the echo of 2; the reply -1 is gone";
  for (int column = 9; column <= 42; ++column) {
    // Character 0 marks a cell without text; a blank printed over the explanation would fail here.
    EXPECT_EQ(screen.cell(21, column).character, 0u) << "column " << column;
  }
  const int y = 20 * 14 + 7;  // the middle of row 21
  // The first pixel of column 9, one in between and the last pixel of column 42, at 8 pixels a
  // column. Colour has to be checked apart from the text, since erasing text can leave a bar
  // behind.
  for (int x : {8 * 8, 8 * 30, 8 * 42 - 1}) {
    EXPECT_EQ(screen.shownColour(screen.pixel(x, y)), 7) << "pixel " << x;
  }
  EXPECT_EQ(screen.shownColour(screen.pixel(8 * 70, 13 * 14 + 7)), 7) << "row 14 after the text";
}

TEST_F(ScreensFixture, AValueTakenAtOnceLeavesTheExplanationsRowGrey) {
  keys.type(
      "\n\n\n\n\n"
      "\n\n\n\n");
  showPropagationScreens(console, RadioProgram::pollthr);
  // The same columns as after a refusal, so a prompt answered at once must not print or clear
  // anything there.
  for (int column = 9; column <= 42; ++column) {
    EXPECT_EQ(console.screen().cell(21, column).character, 0u) << "column " << column;
  }
}

TEST_F(ScreensFixture, ThrsimKeepsTheVehicleHeightInMetres) {
  keys.type(
      "\n\n\n\n\n"
      "\n\n\n\n");
  const RadioParams params = showPropagationScreens(console, RadioProgram::thrsim);
  EXPECT_NEAR(params.mobileFactor, 0.01, 1e-8);
  EXPECT_EQ(test::rowText(console.screen(), 14, 42, 59), "  4 10^-21 / To   ");
}

TEST_F(ScreensFixture, PollthrNamesCoChannelCells) {
  keys.type(
      "\n\n\n\n\n"
      "\n\n\n\n");
  showPropagationScreens(console, RadioProgram::pollthr);
  EXPECT_EQ(test::rowText(console.screen(), 5, 9, 59),
            "            without Co-Channel Cells               ");
}

// What the two screens refuse after their defaults.
TEST(PropagationRefusal, AreThoseOfTheScreens) {
  using Entry = PropagationEntry;
  struct Case {
    Entry entry;
    float value;
    // Empty when the value is accepted.
    std::optional<std::string> refusal;
  };
  const Case cases[] = {
      {Entry::vehicleHeightM, -1, "must be above 0"},   {Entry::vehicleHeightM, 0.5f, std::nullopt},
      {Entry::vehicleGain, -3, "must be above 0"},      {Entry::vehicleGain, 0.5f, std::nullopt},
      {Entry::transmitPowerW, -1, "must be above 0"},   {Entry::transmitPowerW, 25, std::nullopt},
      {Entry::frequencyMHz, -800, "must be above 0"},   {Entry::threshold, 0, std::nullopt},
      {Entry::threshold, -0.5f, "must not be below 0"}, {Entry::noiseFactor, -1, "must be above 0"},
      {Entry::bitRate, -48000, "must be above 0"},      {Entry::bitRate, 9600, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(propagationRefusal(c.entry, c.value), c.refusal)
        << static_cast<int>(c.entry) << " " << c.value;
  }
  // A zero counts as not filled in and takes the default, while the 900 must come through
  // unchanged.
  PropagationEntries typed{};
  typed.vehicleHeightM = 0;
  typed.bitRate = 0;
  typed.frequencyMHz = 900;
  const PropagationEntries used = withPropagationDefaults(typed);
  EXPECT_EQ(used.vehicleHeightM, 2);
  EXPECT_EQ(used.bitRate, 48000);
  EXPECT_EQ(used.frequencyMHz, 900);
}

}  // namespace
}  // namespace qelt
