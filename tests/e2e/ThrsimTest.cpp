// Scripted runs of the slotted-ALOHA simulation: the message limit, a hand-made message run
// whose slots are known, and the whole pipeline from import to thrsim on the sample network.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "RunQelt.h"
#include "StageChecks.h"

namespace qelt::e2e {
namespace {

namespace fs = std::filesystem;
using checks::numberAtEnd;
using checks::slotsWithATransmission;

// thrsim's keys from its start: the traffic map, the two propagation screens with the
// defaults (four values and the wait, three values and the wait).
constexpr const char* throughTheScreensKeys =
    "\n"
    "\n\n\n\n\n"
    "\n\n\n\n";
// One station at the cursor's start with the default height and gain, then "C".
constexpr const char* oneStationKeys = "+\n\nC";
// After the last picture: option 3 of thrmenu, then "q" at the splash screen of mainmenu.
constexpr const char* leaveKeys = "3\nq\n";

fs::path importedSampleHome(const std::string& name) {
  const fs::path home = initHome(name);
  const RunResult result = runScript(home, "mainmenu", std::string(importSampleKeys) + "q\n");
  EXPECT_EQ(result.status, 0) << result.err;
  return home;
}

std::string number(double value) {
  std::ostringstream text;
  text << value;
  return " " + text.str() + " ";
}

struct Message {
  float time, x, y, speed;
};

// The files of a message run as the simulation and the sort leave them, written by hand, and an
// assignment result with no traffic on any link.
void writeMessageRun(const fs::path& work, float slotLength, const std::vector<Message>& messages,
                     double announced) {
  std::istringstream links(readFile(work / "schakels"));
  int linkCount = 0;
  links >> linkCount;
  std::string traffic = number(linkCount) + "\r\n";
  for (int i = 1; i <= linkCount; ++i) traffic += " 1  2  1  0 \r\n";
  writeFile(work / "tijdflow", traffic);
  writeFile(work / "wfa.10", " 1  20  20000  60 \r\n");
  writeFile(work / "number.mes", " 0 \r\n" + number(announced) + "\r\n");
  std::string sorts = number(slotLength) + "\r\n";
  int vehicle = 0;
  for (const Message& m : messages) {
    sorts +=
        number(++vehicle) + number(m.time) + number(m.x) + number(m.y) + number(m.speed) + "\r\n";
  }
  sorts += " 9999  9999  9999  9999  9999 \r\n";
  writeFile(work / "sorts", sorts);
}

const Shot* findShot(const std::vector<Shot>& shots, const std::string& text) {
  for (const Shot& shot : shots)
    if (shot.contains(text)) return &shot;
  return nullptr;
}

const Shot* lastShotWith(const std::vector<Shot>& shots, const std::string& text) {
  for (auto shot = shots.rbegin(); shot != shots.rend(); ++shot) {
    if (shot->contains(text)) return &*shot;
  }
  return nullptr;
}

TEST(Thrsim, AboveTheLimitOfMessagesItSaysSoAndReturnsToTheMenuWithoutReadingMore) {
  const fs::path home = importedSampleHome("thrsim-limit");
  writeFile(home / "sample" / "number.mes", " 0 \r\n 10000 \r\n");  // no traffic, no messages
  const RunResult result = runScript(home, "thrsim", std::string("\n") + leaveKeys);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<Shot> shots = readShots(home / "shots");
  ASSERT_GE(shots.size(), 2u);
  EXPECT_EQ(shots[0].header, "thrsim menu");
  EXPECT_EQ(shots[0].text(4, 11, 49), "     Number of messages is  10000 (limit is 9999)");
  EXPECT_EQ(shots[0].text(5, 1, 22), "<enter> voor hoofdmenu");
  EXPECT_EQ(shots[1].header, "thrmenu menu");
}

TEST(Thrsim, TheLimitItselfIsAcceptedAndTheTrafficStateIsNeededNext) {
  const fs::path home = importedSampleHome("thrsim-at-limit");
  writeFile(home / "sample" / "number.mes", " 0 \r\n 9999 \r\n");
  const RunResult result = runScript(home, "thrsim", "\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("thrsim: " + (home / "sample").string() + "/tijdflow"),
            std::string::npos)
      << result.err;
}

TEST(Thrsim, OneStationDecidesEachSlotWithATransmissionOnce) {
  const fs::path home = importedSampleHome("thrsim-hand-made");
  // The station lands at the cursor's start, (280, 183). Slots of 0.2 minutes: one with a
  // single message beside the station (received: noise only, P = 1 in single precision), one
  // with two messages at equal distances (P = 0.2), one with a far interferer (P = 1), and a
  // message at minute 60 that no slot takes.
  writeMessageRun(home / "sample", 0.2f,
                  {{1.0f, 281, 183, 45},
                   {2.0f, 290, 183, 5},
                   {2.0f, 270, 183, 95},
                   {3.0f, 600, 300, 120},
                   {3.0f, 280, 184, 60},
                   {60.0f, 280, 183, 60}},
                  6);
  const RunResult result =
      runScript(home, "thrsim",
                std::string(throughTheScreensKeys) + oneStationKeys + "\n" + "\n" + leaveKeys);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<Shot> shots = readShots(home / "shots");

  const Shot* transmitted = findShot(shots, "Transmitted Traffic Messages using Slotted ALOHA");
  ASSERT_NE(transmitted, nullptr);
  EXPECT_EQ(transmitted->header, "thrsim map");
  EXPECT_EQ(transmitted->text(10, 5, 13), "Speed in km/h");
  EXPECT_EQ(transmitted->text(11, 5, 15), "-----     -  20");
  EXPECT_EQ(transmitted->colour(11, 5, 1), "4");
  EXPECT_EQ(transmitted->text(17, 5, 15), "----- 100 -    ");
  EXPECT_EQ(transmitted->colour(17, 5, 1), "9");

  checks::expectNoRefusalTraces(shots);

  const Shot* station = findShot(shots, "BASE STATION  1");
  ASSERT_NE(station, nullptr);
  EXPECT_EQ(station->text(1, 5, 65),
            "Received Traffic Messages using Slotted ALOHA Transmission Scheme");
  EXPECT_EQ(station->colour(3, 34, 1), "e");
  EXPECT_EQ(station->text(5, 25, 29), "Messages transmitted :      6");
  EXPECT_EQ(station->text(6, 25, 29), "Total Time Slots     :    300");
  EXPECT_EQ(station->text(10, 2, 22), "Area 10% =   368.0 km2");
  EXPECT_EQ(station->text(11, 2, 22), "Area 90% =  1720.2 km2");
  EXPECT_EQ(station->text(12, 2, 21), "X        =    28.0 km");
  EXPECT_EQ(station->text(13, 2, 21), "Y        =    23.8 km");
  EXPECT_EQ(station->text(3, 64, 12), "P(Pr>ZN)=0.1");
  const int successes = numberAtEnd(*station, 7);
  const int notReceived = numberAtEnd(*station, 8);
  EXPECT_EQ(station->text(8, 25, 22), "Messages not received:");
  EXPECT_GE(successes, 2) << "the two sure slots";
  EXPECT_EQ(successes + notReceived - 1, 3) << "three slots carried messages";

  const Shot* received = findShot(shots, "Traffic Messages Received in Traffic Centre");
  ASSERT_NE(received, nullptr);
  EXPECT_EQ(received->text(1, 15, 43), "Traffic Messages Received in Traffic Centre");
  EXPECT_EQ(received->text(10, 5, 13), "Speed in km/h");
  EXPECT_EQ(shots.back().header.substr(0, 8), "mainmenu");
}

// Negative gains and power are refused, explained and asked again, so the station's areas are
// those of the defaults; the screens keep no trace of the refusals once a value is taken.
TEST(Thrsim, NegativeGainsAndPowerAreRefusedAndLeaveNoTrace) {
  const fs::path home = importedSampleHome("thrsim-refusals");
  writeMessageRun(home / "sample", 0.2f, {{1.0f, 281, 183, 45}}, 1);
  // The traffic map; Gt -1 and Pt -2, the noise factor -1 typed first; the station gain -3.
  const RunResult result = runScript(home, "thrsim",
                                     "\n"
                                     "\n-1\n\n-2\n\n\n\n"
                                     "\n-1\n\n\n\n"
                                     "+\n-3\n\nC" +
                                         std::string("\n\n") + leaveKeys);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<Shot> shots = readShots(home / "shots");
  EXPECT_NE(lastShotWith(shots, " The value must be above 0"), nullptr);
  checks::expectBareExplanationRows(shots);
  checks::expectGainRefusedThenPlaced(shots, 24);
  const Shot* station = findShot(shots, "BASE STATION  1");
  ASSERT_NE(station, nullptr);
  EXPECT_EQ(station->text(10, 2, 22), "Area 10% =   368.0 km2");
  EXPECT_EQ(station->text(11, 2, 22), "Area 90% =  1720.2 km2");
}

TEST(Thrsim, WithoutStationsItGoesFromThePlacementToTheReceivedMessages) {
  const fs::path home = importedSampleHome("thrsim-no-station");
  writeMessageRun(home / "sample", 0.2f, {{1.0f, 281, 183, 45}}, 1);
  const RunResult result =
      runScript(home, "thrsim", std::string(throughTheScreensKeys) + "C" + "\n" + leaveKeys);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<Shot> shots = readShots(home / "shots");
  EXPECT_EQ(findShot(shots, "BASE STATION"), nullptr);
  EXPECT_NE(findShot(shots, "Traffic Messages Received in Traffic Centre"), nullptr);
}

TEST(Thrsim, AStationRemovedAndLeftWithEscIsSkipped) {
  const fs::path home = importedSampleHome("thrsim-hole");
  writeMessageRun(home / "sample", 0.2f, {{1.0f, 281, 183, 45}}, 1);
  // A station at the start, a second one step to the right, the first one removed, then Esc.
  const RunResult result = runScript(home, "thrsim",
                                     std::string(throughTheScreensKeys) +
                                         "+\n\n{Right}+\n\n{Left}-{Esc}" + "\n" + "\n" + leaveKeys);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<Shot> shots = readShots(home / "shots");
  EXPECT_EQ(findShot(shots, "BASE STATION  1"), nullptr);
  EXPECT_NE(findShot(shots, "BASE STATION  2"), nullptr);
}

TEST(Thrsim, ASlotLengthOfZeroInSortsIsAFatalErrorAfterThePropagationScreens) {
  const fs::path home = importedSampleHome("thrsim-zero-slot");
  writeMessageRun(home / "sample", 0, {{1.0f, 281, 183, 45}}, 1);
  const RunResult result = runScript(home, "thrsim", throughTheScreensKeys);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("thrsim: " + (home / "sample").string() +
                            "/sorts: line 1: the slot length must be above 0"),
            std::string::npos)
      << result.err;
}

TEST(Thrsim, AnAssignmentResultWithFewerLinksThanTheNetworkIsAFatalError) {
  const fs::path home = importedSampleHome("thrsim-short-traffic");
  writeMessageRun(home / "sample", 0.2f, {}, 0);
  writeFile(home / "sample" / "tijdflow", " 1 \r\n 1  2  1  0 \r\n");
  const RunResult result = runScript(home, "thrsim", "\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("/tijdflow: holds 1 links, \"schakels\" 164"), std::string::npos)
      << result.err;
}

TEST(Thrsim, AfterTheWholePipelineOneStationCountsEverySlotWithATransmission) {
  const fs::path home = importedSampleHome("thrsim-pipeline");
  // The assignment with its defaults and the three maps, back to the splash screen.
  RunResult result = runScript(home, "mainmenu", "\n2\n\n\n\n\n\n\nq\n");
  ASSERT_EQ(result.status, 0) << result.err;
  // The message menu, its traffic map, the simulation with its defaults (a key to start, the
  // share of probe vehicles, the interval, the message length, the closing entry), the sort,
  // back to the message menu and to the splash screen.
  result = runScript(home, "msgmenu", "2\n\nx\n\n\n\n3\nq\n");
  ASSERT_EQ(result.status, 0) << result.err;
  const fs::path work = home / "sample";
  ASSERT_TRUE(fs::exists(work / "sorts"));
  std::istringstream numberMes(readFile(work / "number.mes"));
  double keep = 0, messages = 0;
  numberMes >> keep >> messages;
  ASSERT_GT(messages, 0);
  ASSERT_LE(messages, 9999) << "the run must stay within thrsim's limit";

  result = runScript(home, "thrsim",
                     std::string(throughTheScreensKeys) + oneStationKeys + "\n\n" + leaveKeys);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<Shot> shots = readShots(home / "shots");
  const Shot* station = findShot(shots, "BASE STATION  1");
  ASSERT_NE(station, nullptr);
  EXPECT_EQ(station->text(6, 25, 29), "Total Time Slots     :    300");
  EXPECT_EQ(numberAtEnd(*station, 5), static_cast<int>(messages));
  const int successes = std::max(numberAtEnd(*station, 7), 0);  // no line before a success
  const int failures = numberAtEnd(*station, 8) - 1;
  EXPECT_EQ(successes + failures, slotsWithATransmission(work / "sorts"))
      << successes << " successful, " << failures << " not";
}

}  // namespace
}  // namespace qelt::e2e
