// Scripted runs of the analytical slotted-ALOHA throughput: two stations placed by keys, the
// table it writes, the legend, a repeat, and the transmission parameters it saves.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "RunQelt.h"
#include "StageChecks.h"
#include "ThroughputHomes.h"

namespace qelt::e2e {
namespace {

namespace fs = std::filesystem;
using checks::lastShotWith;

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

std::string repeated(const std::string& key, int times) {
  std::string keys;
  for (int k = 0; k < times; ++k) keys += key;
  return keys;
}

class ThranalOn : public ::testing::TestWithParam<const char*> {};

TEST_P(ThranalOn, TwoStationsByKeysDefaultsAndARepeatWriteTheTable) {
  const std::string network = GetParam();
  const fs::path home = pipelineHome("thranal-" + network, network);
  if (home.empty()) GTEST_SKIP() << test::absentSharedNetwork(network);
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
  checks::expectNoRefusalTraces(shots);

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

// A negative gain or power would give a negative station constant: radii of "%NaN km" and
// reception probabilities above 1. Refused values are explained and asked again, and once a
// value is taken neither the explanation nor the refused reply stays on the screen.
TEST(Thranal, NegativeGainsAndPowerAreRefusedAndLeaveNoTrace) {
  const fs::path home = pipelineHome("thranal-refusals", "sample");
  const std::string pathLoss = "\n-1\n\n-2\n\n\n\n";  // Gt -1, Pt -2, each asked again
  const std::string reception = "-1\n4\n\n\n\n";      // z -1, then 4 typed
  const std::string placement = "+-5\n\n-2\n\nC";     // height -5, gain -2, each asked again
  const RunResult result =
      runScript(home, "thranal", pathLoss + reception + "\n\n\n" + placement + "n\n\n");
  const std::vector<Shot> shots = readShots(home / "shots");
  expectThrmenuStarted(result, shots);

  const Shot* refused = lastShotWith(shots, " The value must be above 0");
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->text(21, 9, 26), " The value must be above 0");
  const Shot* pathLossEnd = lastShotWith(shots, "PATH LOSS [Model Egli]");
  ASSERT_NE(pathLossEnd, nullptr);
  EXPECT_EQ(pathLossEnd->text(16, 60, 18), "     1            ");
  EXPECT_EQ(pathLossEnd->text(17, 60, 18), "     1 watt       ");
  EXPECT_EQ(pathLossEnd->colour(21, 9, 34), std::string(34, '.')) << "the explanation is gone";
  const Shot* receptionEnd = lastShotWith(shots, "Probability of Succesful Reception");
  ASSERT_NE(receptionEnd, nullptr);
  EXPECT_EQ(receptionEnd->text(13, 42, 36), "  4               4                 ")
      << "the value in use and its reply, without the refused -1";
  EXPECT_EQ(receptionEnd->colour(21, 9, 34), std::string(34, '.'));

  EXPECT_NE(lastShotWith(shots, "The height must be above 0"), nullptr);
  checks::expectGainRefusedThenPlaced(shots, 26);
  const Shot* placed = lastShotWith(shots, "Radius 10% :");
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->text(8, 53, 22), "Radius 10% :  10.82 km");
  EXPECT_EQ(placed->text(9, 53, 22), "Radius 90% :  23.40 km");
}

// Two default stations, in the city and north-east of it as the demo tour places them, cover a
// part of the sample's region: the map shows links of several received classes, and links out
// of reach of both stations are grey.
TEST(Thranal, TwoDefaultStationsLeaveGapsInTheSampleRegion) {
  const fs::path home = pipelineHome("thranal-gaps", "sample");
  const std::string stations = "9" + repeated("{Right}", 5) + "{Up}+\n\n" +
                               repeated("{Right}", 15) + repeated("{Up}", 6) + "+\n\nC";
  const RunResult result = runScript(
      home, "thranal", std::string(propagationDefaultKeys) + "5\n\n\n" + stations + "n\n\n");
  const std::vector<Shot> shots = readShots(home / "shots");
  expectThrmenuStarted(result, shots);
  int end = 0;
  for (std::size_t k = 0; k < shots.size(); ++k) {
    if (shots[k].contains("<a> to see demo again")) end = static_cast<int>(k) + 1;
  }
  ASSERT_GT(end, 0);
  // Right of the legend's texts, between the title lines and the progress lines.
  const std::map<int, int> colours = checks::pictureColours(
      home / "shots" / (std::to_string(10000 + end).substr(1) + ".png"), 210, 32, 639, 368);
  int classes = 0;
  for (int classColour : {4, 2, 1}) classes += colours.count(classColour) ? 1 : 0;
  EXPECT_GE(classes, 2) << "links of at least two received classes";
  EXPECT_GT(colours.count(7) ? colours.at(7) : 0, 100) << "grey links";

  // Links whose nearest station is beyond the 10 % radius receive next to nothing.
  std::vector<std::pair<double, double>> distanceAndQ;
  double largestQ = 0;
  for (const std::string& line : lines(home / "sample" / "thrtable.out")) {
    std::istringstream fields(line);
    std::vector<std::string> values;
    for (std::string field; fields >> field;) values.push_back(field);
    if (values.size() != 10) continue;
    distanceAndQ.push_back({std::stod(values[7]), std::stod(values[6])});
    largestQ = std::max(largestQ, distanceAndQ.back().second);
  }
  int unserved = 0;
  for (const auto& [distanceKm, q] : distanceAndQ) {
    if (distanceKm <= 23.40) continue;
    ++unserved;
    EXPECT_LT(q, 0.02 * largestQ) << "a link " << distanceKm << " km from the nearest station";
  }
  EXPECT_GT(unserved, 50) << "links out of reach of both stations";
}

// "stuur.var" with no fifth value: msgmenu, msganal and thranal read only four.
TEST(Thranal, AControlFileOfFourValuesDoesForTheProgramsThatReadFour) {
  const fs::path home = pipelineHome("thranal-four-values", "sample");
  writeFile(home / "sample" / "stuur.var", " 0             56            316           8 \r\n");
  const RunResult model = runScript(home, "msgmenu", "1\n\n\n\n\n\n");
  EXPECT_EQ(model.status, 3) << "the script ends back in msgmenu: " << model.err;
  EXPECT_EQ(readShots(home / "shots").back().header, "msgmenu menu");
  const RunResult result =
      runScript(home, "thranal", std::string(propagationDefaultKeys) + "\n\n\nCn\n\n");
  expectThrmenuStarted(result, readShots(home / "shots"));
}

TEST(Thranal, WithoutStationsNothingIsReceived) {
  const fs::path home = pipelineHome("thranal-none", "sample");
  const RunResult result =
      runScript(home, "thranal", std::string(propagationDefaultKeys) + "\n\n\nCn\n\n");
  expectThrmenuStarted(result, readShots(home / "shots"));
  for (const std::string& line : lines(home / "sample" / "thrtable.out")) {
    if (line.size() > 20) {
      // Link numbers above 999 overflow their field, so the columns are found by the blanks.
      std::istringstream fields(line);
      std::string field;
      for (int k = 1; k <= 7; ++k) fields >> field;
      EXPECT_EQ(field, "0.000000000") << "Q: " << line;
    }
  }
}

}  // namespace
}  // namespace qelt::e2e
