// Scripted runs of the two sub-menus: the message menu with its traffic map, and the throughput
// menu.
#include <gtest/gtest.h>

#include "RunQelt.h"

namespace qelt::e2e {
namespace {

namespace fs = std::filesystem;

// From the splash screen after an import: option 2, Enter at the three parameter prompts and at
// the three maps, back at the splash screen.
constexpr const char* assignmentKeys = "\n2\n\n\n\n\n\n\n";

// Gives a home in which the sample network is imported but not yet assigned, by typing the import
// into mainmenu and leaving with "q". The status is checked with EXPECT because an ASSERT cannot
// be used in a function that returns a value.
fs::path importedHome(const std::string& name) {
  const fs::path home = initHome(name);
  const RunResult result = runScript(home, "mainmenu", std::string(importSampleKeys) + "q\n");
  EXPECT_EQ(result.status, 0) << result.err;
  return home;
}

TEST(MsgMenu, BeforeAnAssignmentBothModelsEndOnTheMissingTrafficFile) {
  const fs::path home = importedHome("msgmenu-unassigned");
  for (const char* answer : {"1\n", "2\n"}) {
    const RunResult result = runScript(home, "msgmenu", answer);
    EXPECT_EQ(result.status, 1) << answer;
    // The message must name the file by its full path in the network's directory.
    EXPECT_NE(result.err.find("msgmenu: " + (home / "sample" / "tijdflow").string()),
              std::string::npos)
        << result.err;
  }
  const Shot menu = readShots(home / "shots")[0];
  EXPECT_EQ(menu.header, "msgmenu menu");
  // The text is compared over a fixed width of 60 cells, so the blanks up to the frame's end count
  // too.
  EXPECT_EQ(menu.text(8, 10, 60), "     CALCULATION OF TRANSMITTED MESSAGES                    ");
  EXPECT_EQ(menu.text(10, 10, 60), "     [1]  ANALYTICAL MODEL (supply)                         ");
  EXPECT_EQ(menu.text(22, 31, 20), " Input menu-option? ");
  EXPECT_EQ(menu.colour(22, 31, 1), "e");
}

// Neither an empty answer nor a fraction such as 1.5 is taken for option 1 or 2. The "q" is then
// read by mainmenu, which ends the run with status 0.
TEST(MsgMenu, OtherAnswersGoBackToTheMainMenu) {
  const fs::path home = importedHome("msgmenu-back");
  for (const char* answer : {"3\n", "\n", "1.5\n"}) {
    const RunResult result = runScript(home, "msgmenu", std::string(answer) + "q\n");
    EXPECT_EQ(result.status, 0) << answer << result.err;
    EXPECT_EQ(readShots(home / "shots")[1].header, "mainmenu menu") << answer;
  }
}

TEST(MsgMenu, AfterTheAssignmentShowsIterationTwentyThenStartsTheModel) {
  const fs::path home = importedHome("msgmenu-assigned");
  // Writes the traffic file whose absence stops both models in the test above.
  const RunResult assigned = runScript(home, "mainmenu", std::string(assignmentKeys) + "q\n");
  ASSERT_EQ(assigned.status, 0) << assigned.err;

  // "1" chooses the model and "42" answers the map's "< enter > to continue?", where text before
  // Enter makes no difference. No key is left for msganal.
  const RunResult result = runScript(home, "msgmenu", "1\n42\n");
  EXPECT_EQ(result.status, 3) << "msganal waits for its first entry: " << result.err;
  const std::vector<Shot> shots = readShots(home / "shots");
  // Guards the fixed indexes below: menu, map and the first picture of msganal.
  ASSERT_GE(shots.size(), 3u);
  const Shot& map = shots[1];
  EXPECT_EQ(map.header, "msgmenu map");
  EXPECT_EQ(map.text(14, 1, 10), "ASSIGNMENT");
  EXPECT_EQ(map.text(15, 1, 13), "Iteration  20");
  EXPECT_EQ(map.text(1, 10, 48), " Delay function : Tflow = Tmin*{1+1*FLOW/Cap)^4}");
  EXPECT_EQ(map.text(27, 1, 23), "< enter > to continue? ");
  EXPECT_EQ(map.colour(27, 1, 1), "e");
  EXPECT_EQ(shots[2].header, "msganal map");
}

TEST(ThrMenu, StartsItsProgramsFromTheCurrentDirectoryWithoutReadingFiles) {
  const fs::path home = initHome("thrmenu");
  fs::remove(home / "instel");  // thrmenu reads no file
  RunResult result = runScript(home, "thrmenu", "3\nq\n");
  EXPECT_EQ(result.status, 0) << result.err;
  std::vector<Shot> shots = readShots(home / "shots");
  ASSERT_GE(shots.size(), 2u);
  EXPECT_EQ(shots[0].header, "thrmenu menu");
  EXPECT_EQ(shots[1].header, "mainmenu menu");
  EXPECT_EQ(shots[0].text(8, 10, 60),
            "     CALCULATION OF THROUGHPUT (ALOHA/supply)               ");
  EXPECT_EQ(shots[0].text(11, 10, 60),
            "     [2]  SIMULATION MODEL                                  ");

  // Option 2 now has nothing to start in the current directory, so thrmenu must report the program
  // by name and end with status 1.
  fs::remove(home / "thrsim");
  result = runScript(home, "thrmenu", "2\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("thrmenu: thrsim: no such program"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace qelt::e2e
