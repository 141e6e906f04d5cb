// Scripted runs of the console demonstration: shots, refusals, the end of a script, bad scripts.
#include <gtest/gtest.h>

#include "RunQelt.h"

namespace qelt::e2e {
namespace {

namespace fs = std::filesystem;

// Four script lines answer four waits: "abc" is refused at the number prompt, "42" is accepted,
// and the two bare Enters pass the Enter prompt and the map. The fifth shot is the state at the
// end.
TEST(ConsoleDemo, ScriptedRunWritesAShotAtEveryWaitAndAtTheEnd) {
  const fs::path dir = freshDirectory("console-demo");
  writeFile(dir / "keys", "abc\n42\n\n\n");
  const RunResult result =
      run(qeltExecutable(), {"console-demo", "--script", "keys", "--shots", "shots"}, dir);
  ASSERT_EQ(result.status, 0) << result.err;

  const std::vector<Shot> shots = readShots(dir / "shots");
  // Fatal, because the checks below index into the list.
  ASSERT_EQ(shots.size(), 5u) << "number prompt, its refusal, Enter prompt, map, the end";
  for (int n = 1; n <= 5; ++n) {
    // File names count from 0001 while the list counts from 0, so shots[0] is 0001.png.
    char name[16];
    std::snprintf(name, sizeof name, "%04d.png", n);
    EXPECT_TRUE(fs::exists(dir / "shots" / name)) << name;
  }
  EXPECT_EQ(shots[0].header, "console-demo menu");
  EXPECT_EQ(shots[0].rows.size(), 25u);
  // The arguments are row, first column and length. The panel starts at column 10, which makes
  // column 9 the cell just left of it.
  EXPECT_EQ(shots[0].text(5, 10, 60),
            "             PERFORMANCE OF QELT RADIO NETWORK              ");
  EXPECT_EQ(shots[0].colour(5, 10, 60), std::string(60, 'f')) << "white panel line";
  EXPECT_EQ(shots[0].colour(8, 10, 1), "e") << "yellow heading";
  EXPECT_EQ(shots[0].colour(5, 9, 1), ".") << "nothing printed left of the panel";
  // Sixteen characters are compared, so the expected message stops in mid-word.
  EXPECT_EQ(shots[1].text(20, 52, 16), "? ?Redo from sta");
  EXPECT_EQ(shots[2].text(21, 10, 24), "     You typed     42.00");
  EXPECT_EQ(shots[3].header, "console-demo map");
  EXPECT_EQ(shots[3].rows.size(), 30u);
  EXPECT_EQ(shots[3].text(27, 1, 19), "<enter> to continue");
}

TEST(ConsoleDemo, ScriptThatEndsEarlyGivesStatusThreeAndSaysWhatWasAwaited) {
  const fs::path dir = freshDirectory("console-demo-early");
  // The one line satisfies the number prompt, so the script runs out at the wait after it.
  writeFile(dir / "keys", "7\n");
  const RunResult result = run(qeltExecutable(), {"console-demo", "--script", "keys"}, dir);
  EXPECT_EQ(result.status, 3);
  EXPECT_NE(result.err.find("console-demo: script ended while waiting for an entry at row 23"),
            std::string::npos)
      << result.err;
}

TEST(ConsoleDemo, BadScriptsAreUsageErrorsNamingTheLine) {
  struct Case {
    std::string script;
    std::string expected;
  };
  for (const Case& c : {Case{"1\n{Home}\n", "line 2"}, Case{"\n\n\xff\n", "line 3"}}) {
    const fs::path dir = freshDirectory("console-demo-bad");
    writeFile(dir / "keys", c.script);
    const RunResult result = run(qeltExecutable(), {"console-demo", "--script", "keys"}, dir);
    EXPECT_EQ(result.status, 2) << c.script;
    EXPECT_NE(result.err.find(c.expected), std::string::npos) << result.err;
  }
}

TEST(ConsoleDemo, WithoutDisplayOrScriptItSaysHowToRunHeadless) {
  const fs::path dir = freshDirectory("console-demo-headless");
  const RunResult result = run(qeltExecutable(), {"console-demo"}, dir);
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("--script"), std::string::npos) << result.err;
}

// Status 2 covers an unknown option, an unknown program name and a known option whose value is out
// of range.
TEST(ConsoleDemo, UnknownOptionsAreUsageErrors) {
  const fs::path dir = freshDirectory("console-demo-usage");
  EXPECT_EQ(run(qeltExecutable(), {"console-demo", "--bogus"}, dir).status, 2);
  EXPECT_EQ(run(qeltExecutable(), {"nosuchprogram"}, dir).status, 2);
  EXPECT_EQ(run(qeltExecutable(), {"mainmenu", "--threads", "0"}, dir).status, 2);
}

}  // namespace
}  // namespace qelt::e2e
