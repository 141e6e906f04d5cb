// Scripted runs of the polling throughput: three stations on two channels, the coverage map,
// and the lines of the last station.
#include <gtest/gtest.h>

#include "RunQelt.h"
#include "StageChecks.h"
#include "ThroughputHomes.h"

namespace qelt::e2e {
namespace {

namespace fs = std::filesystem;

// Two stations on channel 1 left and right of the start, and one on channel 2 below them.
const std::string threeStationKeys =
    "9{Left}{Left}{Left}{Left}+\n\n1\n"
    "{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}+\n\n1\n"
    "{Left}{Left}{Left}{Left}{Down}{Down}{Down}+\n\n2\nC";

const Shot* lastShotWith(const std::vector<Shot>& shots, const std::string& text) {
  for (auto shot = shots.rbegin(); shot != shots.rend(); ++shot) {
    if (shot->contains(text)) return &*shot;
  }
  return nullptr;
}

class PollthrOn : public ::testing::TestWithParam<const char*> {};

TEST_P(PollthrOn, ThreeStationsOnTwoChannelsShowTheLinesOfTheLastStation) {
  const std::string network = GetParam();
  const fs::path home = pipelineHome("pollthr-" + network, network);
  if (home.empty()) GTEST_SKIP() << test::absentSharedNetwork(network);
  const fs::path work = home / network;

  // Defaults, placement, Enter at the coverage map, "n" at the legend, Enter at the
  // throughput map, Enter to leave.
  const RunResult result =
      runScript(home, "pollthr",
                std::string(propagationDefaultKeys) + "\n\n\n" + threeStationKeys + "\nn\n\n\n");
  const std::vector<Shot> shots = readShots(home / "shots");
  EXPECT_EQ(result.status, 3) << result.err;
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(shots.back().header, "mainmenu menu") << "pollthr returns to the main menu";

  checks::expectNoRefusalTraces(shots);

  const Shot* coverage = lastShotWith(shots, "COVERAGE AREAS OF RECEIVING BASE STATIONS");
  ASSERT_NE(coverage, nullptr);
  EXPECT_EQ(coverage->text(8, 1, 28), "--------frequency channel  I");
  EXPECT_EQ(coverage->text(28, 2, 18), "<enter> to continu");

  const Shot* end = lastShotWith(shots, "<a> to see demo again");
  ASSERT_NE(end, nullptr);
  checks::expectPollingStationLines(*end, 3, 2);

  const std::string zeros = " 0             0             0 \r\n";
  EXPECT_EQ(readFile(work / "transmit"),
            " .1            60            18 \r\n" + zeros + zeros + zeros);
}

INSTANTIATE_TEST_SUITE_P(Networks, PollthrOn, ::testing::Values("sample", "siouxfls"));

TEST(Pollthr, ChannelsAreCountedWhenPlacementEndsWithEsc) {
  const fs::path home = pipelineHome("pollthr-esc", "sample");
  // One station on channel 3, placement ended with Esc: the run goes on to the end.
  const RunResult result = runScript(home, "pollthr",
                                     std::string(propagationDefaultKeys) +
                                         "10\n\n\n+\n\n3\n\x1b"
                                         "\nn\n\n\n");
  const std::vector<Shot> shots = readShots(home / "shots");
  EXPECT_EQ(result.status, 3) << result.err;
  const Shot* end = lastShotWith(shots, "<a> to see demo again");
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->text(19, 1, 21), "Freq. channel :  3   ");
  EXPECT_NE(end->text(21, 17, 5), "    0") << "cars served at 10 %";
}

// Negative gains and power are refused, explained and asked again; the screens keep no trace of
// the refusals once a value is taken.
TEST(Pollthr, NegativeGainsAndPowerAreRefusedAndLeaveNoTrace) {
  const fs::path home = pipelineHome("pollthr-refusals", "sample");
  // Gt -1 and Pt -2 on the path-loss screen, the bit rate -9600 on the reception screen, the
  // station gain -3 at the placement; each is asked again and given its default.
  const RunResult result = runScript(home, "pollthr",
                                     "\n-1\n\n-2\n\n\n\n"
                                     "\n\n-9600\n\n\n"
                                     "\n\n\n+\n-3\n\n1\nC"
                                     "\nn\n\n\n");
  const std::vector<Shot> shots = readShots(home / "shots");
  EXPECT_EQ(result.status, 3) << result.err;
  EXPECT_NE(lastShotWith(shots, " The value must be above 0"), nullptr);
  checks::expectBareExplanationRows(shots);
  const Shot* receptionEnd = lastShotWith(shots, "Probability of Succesful Reception");
  EXPECT_EQ(receptionEnd->text(17, 60, 18), std::string(18, ' ')) << "the refused -9600 is gone";

  checks::expectGainRefusedThenPlaced(shots, 24);
  const Shot* placed = lastShotWith(shots, "Radius 10% :");
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->text(8, 53, 22), "Radius 10% :  10.82 km");
  const Shot* end = lastShotWith(shots, "<a> to see demo again");
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->text(19, 1, 21), "Freq. channel :  1   ");
}

}  // namespace
}  // namespace qelt::e2e
