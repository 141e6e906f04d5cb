// Scripted runs of the analytical slotted-ALOHA throughput: two stations placed by keys, the
// table it writes, the legend, a repeat, and the transmission parameters it saves.
#include <gtest/gtest.h>

#include <sstream>

#include "RunQelt.h"
#include "StageChecks.h"
#include "ThroughputHomes.h"

namespace qelt::e2e {
namespace {

namespace fs = std::filesystem;

// Two stations: one a little up and left of the start, one 18 map units right and 9 down.
const std::string twoStationKeys = "{Left}{Left}{Up}+\n\n9{Right}{Right}{Down}+\n\nC";

// thranal ends by starting thrmenu, which waits for its option when the keys ran out.
void expectThrmenuStarted(const RunResult& result, const std::vector<Shot>& shots) {
  EXPECT_EQ(result.status, 3) << result.err;
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(shots.back().header, "thrmenu menu");
}

std::vector<std::string> lines(const fs::path& path) {
  std::vector<std::string> result;
  std::istringstream content(readFile(path));
  std::string line;
  while (std::getline(content, line)) result.push_back(line);
  return result;
}

const Shot* lastShotWith(const std::vector<Shot>& shots, const std::string& text) {
  for (auto shot = shots.rbegin(); shot != shots.rend(); ++shot) {
    if (shot->contains(text)) return &*shot;
  }
  return nullptr;
}

class ThranalOn : public ::testing::TestWithParam<const char*> {};

TEST_P(ThranalOn, TwoStationsByKeysDefaultsAndARepeatWriteTheTable) {
  const std::string network = GetParam();
  const fs::path home = pipelineHome("thranal-" + network, network);
  if (home.empty()) GTEST_SKIP() << "no " << network << " in the shared data";
  const fs::path work = home / network;
  const int links = sectionLinkCount(work);

  const std::string pass = "\n\n\n" + twoStationKeys + "n\n";
  const RunResult result =
      runScript(home, "thranal", propagationDefaultKeys + pass + "a\n" + "\n" + pass + "\n");
  const std::vector<Shot> shots = readShots(home / "shots");
  expectThrmenuStarted(result, shots);

  checks::expectThroughputTable(work, " .001 ");

  const std::string zeros = " 0             0             0 \r\n";
  EXPECT_EQ(readFile(work / "transmit"),
            " .1            60            18 \r\n" + zeros + zeros + zeros);

  const Shot* placement = lastShotWith(shots, "Radius 10% :");
  ASSERT_NE(placement, nullptr);
  EXPECT_EQ(placement->text(8, 53, 22), "Radius 10% :  10.82 km");
  EXPECT_EQ(placement->text(9, 53, 22), "Radius 90% :  23.40 km");

  const Shot* end = lastShotWith(shots, "<a> to see demo again");
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->text(1, 1, 80),
            "       RECEIVED TRAFFIC MESSAGES USING SLOTTED ALOHA TRANSMISSION SCHEME        ");
  std::ostringstream present;
  present << "Present link  " << std::string(links < 1000 ? 1 : 0, ' ') << links;
  EXPECT_EQ(end->text(25, 1, 18), present.str());
  EXPECT_EQ(end->text(27, 1, 28), "(messages per km per minute)");
  EXPECT_EQ(end->colour(27, 1, 1), "7");
  EXPECT_TRUE(lastShotWith(shots, "Change transmission parameters") != nullptr)
      << "the repeat starts with the previous map";
}

INSTANTIATE_TEST_SUITE_P(Networks, ThranalOn, ::testing::Values("sample", "siouxfls"));

TEST(Thranal, TheLegendLimitsCanBeChangedAndFivePercentIsSavedAsFive) {
  const fs::path home = pipelineHome("thranal-legend", "sample");
  const fs::path work = home / "sample";
  const RunResult result = runScript(
      home, "thranal",
      std::string(propagationDefaultKeys) + "5\n\n\n" + twoStationKeys + "y\n3\n2\n1\nn\n\n");
  const std::vector<Shot> shots = readShots(home / "shots");
  expectThrmenuStarted(result, shots);

  const Shot* legend = lastShotWith(shots, "Change distinctive amounts <Y/N>");
  ASSERT_NE(legend, nullptr);
  EXPECT_EQ(legend->text(8, 1, 18), "-------- 3.000 AID");
  EXPECT_EQ(legend->text(10, 1, 21), "-------- 2.000 ATM/IS");
  EXPECT_EQ(legend->text(12, 1, 20), "-------- 1.000 TM/IS");

  EXPECT_EQ(lines(work / "thrtable.out")[0], " .05 \r");
  EXPECT_EQ(readFile(work / "transmit").substr(0, 32), " 5             60            18 ");
}

TEST(Thranal, ZerosInTransmitAreShownAndUsedAsTheDefaults) {
  const fs::path home = pipelineHome("thranal-zeros", "sample");
  const fs::path work = home / "sample";
  const std::string zeros = " 0             0             0 \r\n";
  writeFile(work / "transmit", zeros + zeros + zeros + zeros);
  const RunResult result = runScript(
      home, "thranal", std::string(propagationDefaultKeys) + "1\n\n\n" + twoStationKeys + "n\n\n");
  const std::vector<Shot> shots = readShots(home / "shots");
  expectThrmenuStarted(result, shots);
  const Shot* interval = lastShotWith(shots, "Mean time interval between transmission ?");
  ASSERT_NE(interval, nullptr);
  EXPECT_EQ(interval->text(2, 14, 29), "(current value =  60 seconds)");
  EXPECT_EQ(readFile(work / "transmit"),
            " 1             60            18 \r\n" + zeros + zeros + zeros);
}

TEST(Thranal, WithoutStationsNothingIsReceived) {
  const fs::path home = pipelineHome("thranal-none", "sample");
  const RunResult result =
      runScript(home, "thranal", std::string(propagationDefaultKeys) + "\n\n\nCn\n\n");
  expectThrmenuStarted(result, readShots(home / "shots"));
  for (const std::string& line : lines(home / "sample" / "thrtable.out")) {
    if (line.size() > 20) {
      EXPECT_EQ(line.substr(68, 11), "0.000000000") << "Q: " << line;
    }
  }
}

}  // namespace
}  // namespace qelt::e2e
