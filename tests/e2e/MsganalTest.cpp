// Scripted runs of the analytical message model: the sectioned travel times it writes, the
// transmission parameters it saves, and its screens on a first showing and on a repeat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "RunQelt.h"
#include "StageChecks.h"

namespace qelt::e2e {
namespace {

namespace fs = std::filesystem;
using checks::expectSectionedTimesOfTheLinks;
using checks::numberLines;

// Pads every item but the last with blanks to 14 columns and ends the line with CR LF: three items
// " 0 " give 14 + 14 + 3 + 2 = 33 bytes. An item must not be longer than 14 characters, because 14
// - item.size() is unsigned and would wrap to a huge count.
std::string zonedLine(std::initializer_list<std::string> items) {
  std::string line;
  std::size_t index = 0;
  for (const std::string& item : items) {
    line += item;
    if (++index < items.size()) line += std::string(14 - item.size(), ' ');
  }
  return line + "\r\n";
}

// A home with the sample network imported.
fs::path importedSampleHome(const std::string& name) {
  const fs::path home = initHome(name);
  const RunResult result = runScript(home, "mainmenu", std::string(importSampleKeys) + "q\n");
  // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
  // value; after a failed import the caller still gets the home and goes on.
  EXPECT_EQ(result.status, 0) << result.err;
  return home;
}

// An assignment result in place of the assignment's own: link i of "schakels" takes i / 10
// minutes and carries 100 + i vehicles an hour.
void writeTrafficOfTheLinks(const fs::path& work) {
  // The first line of "schakels" holds the link count, so the row of link i is links[i]. Its first
  // two fields are copied, which makes the traffic file name the same links in the same order as
  // the network.
  const std::vector<std::vector<double>> links = numberLines(work / "schakels");
  const int count = static_cast<int>(links[0][0]);
  std::string content = " " + std::to_string(count) + " \r\n";
  for (int i = 1; i <= count; ++i) {
    std::ostringstream time;
    // A stream prints the shortest form, "0.1" for link 1 and "1" for link 10, where
    // std::to_string would give "0.100000".
    time << i / 10.0;
    content += zonedLine({" " + std::to_string(static_cast<int>(links[i][0])) + " ",
                          " " + std::to_string(static_cast<int>(links[i][1])) + " ",
                          " " + time.str() + " ", " " + std::to_string(100 + i) + " "});
  }
  writeFile(work / "tijdflow", content);
}

// msganal ends by starting msgmenu, which waits for its menu option when the keys ran out.
void expectMsgmenuStarted(const RunResult& result, const std::vector<Shot>& shots) {
  EXPECT_EQ(result.status, 3) << result.err;
  EXPECT_NE(result.err.find("msgmenu: script ended"), std::string::npos) << result.err;
  // A fatal failure here leaves only this helper, not the test that called it, so the tests check
  // the number of shots again before they index them.
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(shots.back().header, "msgmenu menu");
  EXPECT_TRUE(shots.back().contains("CALCULATION OF TRANSMITTED MESSAGES"));
}

// Counts the shots whose header starts with "msganal ", the prompts as well as the maps; the blank
// in the prefix keeps out a longer program name with the same beginning.
int msganalShotCount(const std::vector<Shot>& shots) {
  return static_cast<int>(std::count_if(shots.begin(), shots.end(), [](const Shot& shot) {
    return shot.header.rfind("msganal ", 0) == 0;
  }));
}

TEST(Msganal, TheDefaultsGiveTheSectionedTimesTheMapAndRecordOneOfTransmit) {
  const fs::path home = importedSampleHome("msganal-defaults");
  const fs::path work = home / "sample";
  writeTrafficOfTheLinks(work);
  // Read before the run, which rewrites the file. The four zero lines expected of it show that the
  // later change in line one is the run's own.
  const std::string transmitBefore = readFile(work / "transmit");

  // One Enter for each of the three prompts and one to leave the map, so shots 0 to 2 are the
  // prompts, shot 3 is the map, and what follows belongs to msgmenu.
  const RunResult result = runScript(home, "msganal", "\n\n\n\n");
  const std::vector<Shot> shots = readShots(home / "shots");
  expectMsgmenuStarted(result, shots);
  expectSectionedTimesOfTheLinks(work);

  const std::string zeros = zonedLine({" 0 ", " 0 ", " 0 "});
  EXPECT_EQ(transmitBefore, zeros + zeros + zeros + zeros);
  EXPECT_EQ(readFile(work / "transmit"),
            zonedLine({" .1 ", " 60 ", " 18 "}) + zeros + zeros + zeros);

  ASSERT_GE(shots.size(), 4u);
  const Shot& penetration = shots[0];
  EXPECT_EQ(penetration.header, "msganal map");
  // The third argument is the length of the expected string, blanks at both ends included, so the
  // comparison also covers the blanks around the words.
  EXPECT_EQ(penetration.text(1, 14, 34), " Probe vehicle penetration rate ? ");
  EXPECT_EQ(penetration.colour(1, 14, 1), "e");
  EXPECT_EQ(penetration.text(2, 14, 34), "           (default = .1%)        ");
  EXPECT_EQ(shots[1].text(1, 14, 42), "Mean time interval between transmission ? ");
  EXPECT_EQ(shots[1].text(2, 25, 22), "(default = 60 seconds)");
  EXPECT_EQ(shots[2].text(1, 14, 48), "Preserved probe vehicle time slots per second ? ");
  EXPECT_EQ(shots[2].text(2, 25, 27), "(default = 18 slots/second)");

  const Shot& map = shots[3];
  EXPECT_EQ(map.text(1, 1, 80),
            "     MEAN NUMBER OF PROBE VEHICLES PER LINK TRANSMITTING TRAFFIC MESSAGES       ");
  EXPECT_EQ(map.colour(1, 6, 1), "f");
  // The same rate appears in two forms: " .1 " in "transmit" and "0.10%", with two decimals, on
  // the map.
  EXPECT_EQ(map.text(2, 1, 76),
            "Penetration rate  0.10%, time interval 60 seconds,  18 time slots per second");
  EXPECT_EQ(map.colour(2, 1, 1), "e");
  EXPECT_EQ(map.text(4, 1, 20), "transmitted messages");
  EXPECT_EQ(map.text(8, 1, 12), "-------- 2.0");
  EXPECT_EQ(map.colour(8, 1, 1), "7");
  EXPECT_EQ(map.text(28, 2, 48), "<a> to see demo again, <enter> to return to menu");
  EXPECT_EQ(map.colour(28, 2, 1), "e");
}

TEST(Msganal, ARepeatShowsThePreviousMapFirstAndSavesTheNewParameters) {
  const fs::path home = importedSampleHome("msganal-repeat");
  const fs::path work = home / "sample";
  writeTrafficOfTheLinks(work);

  // Pass 1 with the defaults, "A", Enter at the previous map, 5 % and the defaults, Enter.
  const RunResult result = runScript(home, "msganal", "\n\n\nA\n\n5\n\n\n\n");
  // Pass 1 takes shots 0 to 3 as in the test of the defaults, shot 4 is the previous map, 5 to 7
  // are the prompts asked again, and 8 is the new map.
  const std::vector<Shot> shots = readShots(home / "shots");
  expectMsgmenuStarted(result, shots);
  const std::string zeros = zonedLine({" 0 ", " 0 ", " 0 "});
  // Pass 2 writes over record one instead of filling the next: 5 stands where pass 1 put .1, and
  // the other three records stay zero.
  EXPECT_EQ(readFile(work / "transmit"),
            zonedLine({" 5 ", " 60 ", " 18 "}) + zeros + zeros + zeros);

  ASSERT_GE(shots.size(), 9u);
  const Shot& previous = shots[4];
  EXPECT_EQ(previous.header, "msganal map");
  EXPECT_EQ(previous.text(2, 1, 23), "Penetration rate  0.10%") << "the map of pass 1";
  EXPECT_EQ(previous.text(26, 2, 32), "Change transmission parameters  ");
  EXPECT_EQ(previous.text(27, 2, 19), "<enter> to coninu  ");
  EXPECT_EQ(previous.colour(27, 2, 1), "e");
  EXPECT_EQ(previous.text(28, 2, 48), std::string(48, ' '))
      << "the repeat prompt is gone with the redrawn map";

  const Shot& dialog = shots[5];
  EXPECT_EQ(dialog.text(1, 14, 34), " Probe vehicle penetration rate ? ");
  EXPECT_EQ(dialog.text(26, 2, 30), std::string(30, ' ')) << "the prompt is erased";
  EXPECT_EQ(dialog.text(27, 2, 22), std::string(22, ' '));

  const Shot& map = shots[8];
  EXPECT_EQ(map.text(2, 1, 76),
            "Penetration rate  5.00%, time interval 60 seconds,  18 time slots per second");
  EXPECT_EQ(map.text(28, 2, 48), "<a> to see demo again, <enter> to return to menu");
}

TEST(Msganal, OnlyAOrCapitalARepeats) {
  const fs::path home = importedSampleHome("msganal-replies");
  writeTrafficOfTheLinks(home / "sample");
  // "aa" shows that the whole reply is compared and not just its first letter; the empty reply is
  // a plain Enter.
  for (const char* reply : {"b", "aa", ""}) {
    const RunResult result = runScript(home, "msganal", std::string("\n\n\n") + reply + "\n");
    const std::vector<Shot> shots = readShots(home / "shots");
    expectMsgmenuStarted(result, shots);
    // A repeat would add at least the previous map to the four shots. The same count on each turn
    // of the loop also needs "shots" to hold the latest run alone.
    EXPECT_EQ(msganalShotCount(shots), 4) << "reply \"" << reply << "\": three prompts and the map";
  }
}

TEST(Msganal, WithoutAnAssignmentTheMissingTrafficFileIsReported) {
  const fs::path home = importedSampleHome("msganal-unassigned");
  // With no keys at all, the error has to come before msganal waits for an entry; status 1 sets it
  // apart from the 3 of a script that ran out.
  const RunResult result = runScript(home, "msganal", "");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("msganal: " + (home / "sample").string() + "/tijdflow: "),
            std::string::npos)
      << result.err;
}

TEST(Msganal, SectionsFromAnotherNetworkVersionAreReportedWithTheLine) {
  const fs::path home = importedSampleHome("msganal-versions");
  const fs::path work = home / "sample";
  writeTrafficOfTheLinks(work);
  // Replaces the matching traffic with a file that is well formed by itself, two links between
  // nodes 1 and 2, so that the run fails on the comparison with the network and not on reading.
  writeFile(work / "tijdflow", " 2 \r\n 1  2  1  100 \r\n 2  1  1  100 \r\n");
  const RunResult result = runScript(home, "msganal", "");
  EXPECT_EQ(result.status, 1);
  // The number after "line " is left open, so the test does not depend on which line is the first
  // to disagree.
  EXPECT_NE(result.err.find("schakels.tmp: line "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("different versions of the network"), std::string::npos) << result.err;
  // The sectioned times must not be left behind by a run that failed, where a later program could
  // take them for valid.
  EXPECT_FALSE(fs::exists(work / "tijdflow.sec"));
}

// The whole pipeline: import, the assignment with Enter at every prompt, then the message
// model from the message menu.
class MsganalPipeline : public ::testing::TestWithParam<const char*> {};

TEST_P(MsganalPipeline, RunsOnTheAssignedTrafficOfTheNetwork) {
  const std::string name = GetParam();
  const fs::path home = homeWithNetwork("msganal-pipeline-" + name, name);
  // homeWithNetwork gives an empty path when the network is absent; the test is then skipped, not
  // failed, and leaves here.
  if (home.empty()) GTEST_SKIP() << test::absentSharedNetwork(name);
  // Import, then option 2: three parameters and the three traffic maps, then the splash screen.
  const RunResult assigned =
      runScript(home, "mainmenu", std::string(importSampleKeys) + "\n2\n\n\n\n\n\n\nq\n");
  // Fatal, because the second run works on the "tijdflow" that this one leaves.
  ASSERT_EQ(assigned.status, 0) << assigned.err;
  const fs::path work = home / name;
  ASSERT_TRUE(fs::exists(work / "tijdflow"));

  // Splash, option 3, choice 1, Enter at the traffic map, the defaults, Enter; back in the
  // message menu option 3 returns to the main menu, where "q" ends the suite.
  const RunResult result = runScript(home, "mainmenu", "\n3\n1\n\n\n\n\n\n3\nq\n");
  ASSERT_EQ(result.status, 0) << result.err;
  expectSectionedTimesOfTheLinks(work);
  const std::string zeros = zonedLine({" 0 ", " 0 ", " 0 "});
  EXPECT_EQ(readFile(work / "transmit"),
            zonedLine({" .1 ", " 60 ", " 18 "}) + zeros + zeros + zeros);

  const std::vector<Shot> shots = readShots(home / "shots");
  // Neighbouring shots with the same header are folded into one entry, so the list gives the order
  // of the screens however many shots each took; the four of msganal become one "msganal map".
  std::vector<std::string> programs;
  for (const Shot& shot : shots)
    if (programs.empty() || programs.back() != shot.header) programs.push_back(shot.header);
  EXPECT_EQ(programs, (std::vector<std::string>{"mainmenu menu", "msgmenu menu", "msgmenu map",
                                                "msganal map", "msgmenu menu", "mainmenu menu"}));
  EXPECT_EQ(msganalShotCount(shots), 4);
  // The prompts carry the header "msganal map" too, so the finished map is found by the text of
  // its repeat prompt.
  const auto map = std::find_if(shots.begin(), shots.end(), [](const Shot& shot) {
    return shot.header == "msganal map" && shot.contains("<a> to see demo again");
  });
  // Fatal, since the lines below dereference the iterator, which must not be done with end().
  ASSERT_NE(map, shots.end());
  EXPECT_EQ(map->text(2, 1, 76),
            "Penetration rate  0.10%, time interval 60 seconds,  18 time slots per second");
  EXPECT_TRUE(map->contains("MEAN NUMBER OF PROBE VEHICLES PER LINK"));
}

// Each network runs as a test of its own, in a home of its own, as its name is part of the home's
// name.
INSTANTIATE_TEST_SUITE_P(Networks, MsganalPipeline, ::testing::Values("sample", "siouxfls"));

}  // namespace
}  // namespace qelt::e2e
