// Scripted runs of the main menu, the settings program and `qelt init`.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "RunQelt.h"

namespace qelt::e2e {
namespace {

namespace fs = std::filesystem;

// Tells a file that was replaced from one left alone, even when old and new contents are equal.
ino_t inodeOf(const fs::path& path) {
  struct stat status {};
  stat(path.c_str(), &status);
  return status.st_ino;
}

// Checks what a new home holds, then that its main menu runs. The first line of instel is the home
// and the second the import directory, both with a closing slash and CR LF line ends.
TEST(QeltInit, MakesAHomeWhoseMainMenuStarts) {
  const fs::path home = initHome("init-home");
  EXPECT_EQ(readFile(home / "instel"),
            home.string() + "/\r\n" + (home / "import").string() + "/\r\n");
  EXPECT_EQ(readFile(home / "variant"), " 0 \r\n 0 \r\n");
  EXPECT_EQ(readFile(home / "menu"), " 0 \r\n");
  EXPECT_TRUE(fs::exists(home / "import" / "file" / "sample.net"));
  EXPECT_TRUE(fs::exists(home / "import" / "file" / "sample.hbt"));
  // The network's name fills a field of eight characters: the six of "sample" and two blanks.
  EXPECT_EQ(readFile(home / "filebib").substr(0, 8), "sample  ");
  for (const char* program : {"mainmenu", "setdirs", "netsel", "flowasg", "msgmenu", "msganal",
                              "msgsim", "msgsort", "thrmenu", "thranal", "thrsim", "pollthr"})
    EXPECT_TRUE(fs::is_symlink(home / program)) << program;

  // The empty line leaves the splash screen and 6 ends the suite. That gives three shots: splash,
  // menu and final screen.
  const RunResult result = runScript(home, "mainmenu", "\n6\n");
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<Shot> shots = readShots(home / "shots");
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(shots[1].header, "mainmenu menu");
  // The arguments are row, column and width, so this reads 60 characters of row 10 from column 10.
  EXPECT_EQ(shots[1].text(10, 10, 60),
            "    [1]  SELECT ROAD NETWORK                                ");
  EXPECT_EQ(shots[1].colour(21, 10, 1), "e");
}

// A refusal must leave the folder as it was, so the test counts its entries afterwards: still one,
// the note written here.
TEST(QeltInit, RefusesAFolderWithOtherFilesAndChangesNothing) {
  const fs::path dir = freshDirectory("init-busy");
  writeFile(dir / "notes.txt", "mine");
  const RunResult result = run(qeltExecutable(), {"init", dir.string()}, dir.parent_path());
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("holds other files"), std::string::npos) << result.err;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(QeltDemo, WithoutADisplayRunsTheTourThroughEveryProgramAndSaysWhereItsShotsAre) {
  const fs::path data = freshDirectory("demo-data");
  for (int run = 1; run <= 2; ++run) {  // the tour starts from a fresh home each time
    // The loop variable hides the function run, hence the qualified name. XDG_DATA_HOME sends the
    // demo's home and shots into the test's own directory.
    const RunResult result =
        e2e::run(qeltExecutable(), {"demo"}, data, 300, {{"XDG_DATA_HOME", data.string()}});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find((data / "qelt" / "demo-shots").string()), std::string::npos)
        << result.out;
    std::set<std::string> programs;
    // A header such as "mainmenu menu" is cut at its first blank, and the set merges repeated
    // shots of one program.
    for (const Shot& shot : readShots(data / "qelt" / "demo-shots"))
      programs.insert(shot.header.substr(0, shot.header.find(' ')));
    EXPECT_EQ(programs,
              (std::set<std::string>{"mainmenu", "netsel", "flowasg", "msgmenu", "msganal",
                                     "msgsim", "thrmenu", "thranal", "thrsim", "pollthr"}))
        << "msgsort waits for nothing, so it has no shot";
    // A file left in the sample network's directory shows that the tour produced results as well
    // as screens.
    EXPECT_TRUE(fs::exists(data / "qelt" / "demo-tour" / "sample" / "thrtable.out"));
  }
}

TEST(MainMenu, SplashScreenShowsItsPanelAndHidesTheEntry) {
  const fs::path home = initHome("splash");
  // Without instel the run would fail if the program read its directories before the splash screen
  // was answered, so a status of 0 proves the order.
  fs::remove(home / "instel");  // "q" ends before the directories are read
  const RunResult result = runScript(home, "mainmenu", "q\n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(home / "menu"), " 0 \r\n");
  const std::vector<Shot> shots = readShots(home / "shots");
  ASSERT_EQ(shots.size(), 2u);
  const Shot& splash = shots[0];
  EXPECT_EQ(splash.text(5, 10, 60), "             PERFORMANCE OF QELT RADIO NETWORK              ");
  EXPECT_EQ(splash.text(8, 10, 60), "                        June, 1994                          ");
  // colour gives one letter for each character cell, so a row of 60 cells in one colour equals 60
  // equal letters.
  EXPECT_EQ(splash.colour(8, 10, 60), std::string(60, 'e'));
  EXPECT_EQ(splash.colour(10, 10, 1), ".") << "rows 10 to 12 stay grey";
  EXPECT_EQ(splash.text(22, 31, 21), " <enter> to continue ");
  EXPECT_EQ(splash.colour(22, 31, 21), std::string(21, 'e'));
}

// 6 is the offered way out, but an empty line, numbers outside the range and a fraction end the
// suite just as quietly. In each case the flag in menu reads 0 afterwards and the status is 0.
TEST(MainMenu, AnswersOtherThanOneToFiveEndTheSuite) {
  const fs::path home = initHome("menu-answers");
  for (const char* answer : {"6", "", "0", "7", "2.5"}) {
    const RunResult result = runScript(home, "mainmenu", std::string("\n") + answer + "\n");
    EXPECT_EQ(result.status, 0) << answer << result.err;
    EXPECT_EQ(readFile(home / "menu"), " 0 \r\n") << answer;
  }
}

// Answer 2 starts flowasg, which fails because no network is selected. Its status and message
// become those of the whole run, and the flag already reads 1, so it was written before the
// program could fail.
TEST(MainMenu, AnswerStartsTheProgramAfterWritingTheFlag) {
  const fs::path home = initHome("menu-start");
  const RunResult result = runScript(home, "mainmenu", "\n2\n");
  EXPECT_EQ(result.status, 1);
  // The double slash belongs to the expected text: the home is stored with a closing slash, and
  // another follows it. Once a network is selected its name comes after them, as in
  // "//sample/delay".
  EXPECT_EQ(result.err, "flowasg: " + home.string() +
                            "//knopen: file not found; no network is selected yet: run netsel "
                            "(option 1 of the main menu) first\n");
  EXPECT_EQ(readFile(home / "menu"), " 1 \r\n");
}

// Before a network is selected, every program of the pipeline says what to run first; once
// one is, a missing file of an earlier stage is reported as it stands.
TEST(MainMenu, ProgramsRunBeforeANetworkIsSelectedSayToRunNetselFirst) {
  const fs::path home = initHome("menu-no-network");
  for (const char* program : {"msgsim", "msganal", "thrsim"}) {
    const RunResult result = runScript(home, program, "x\n5\n\n\n");
    EXPECT_EQ(result.status, 1) << program;
    // rfind with position 0 can match only at the start, so this checks that the message begins
    // with the program's name.
    EXPECT_EQ(result.err.rfind(program, 0), 0u) << result.err;
    EXPECT_NE(result.err.find(": file not found; no network is selected yet: run netsel (option "
                              "1 of the main menu) first\n"),
              std::string::npos)
        << result.err;
  }
  // Selects the sample network through the menus. The same run of msgsim then still fails, but the
  // exact comparison shows that the hint about netsel is gone.
  ASSERT_EQ(runScript(home, "mainmenu", std::string(importSampleKeys) + "q\n").status, 0);
  const RunResult result = runScript(home, "msgsim", "x\n5\n\n\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "msgsim: " + home.string() + "//sample/delay: file not found\n");
}

// Asking for help succeeds and prints to standard output. Giving no arguments prints the same text
// to standard error with status 2, which sets a usage error apart from the status 1 of a failed
// run.
TEST(QeltUsage, HelpAndVersionSucceedAndNoArgumentsIsAUsageError) {
  const fs::path dir = freshDirectory("usage");
  for (const char* help : {"help", "--help", "-h"}) {
    const RunResult result = run(qeltExecutable(), {help}, dir);
    EXPECT_EQ(result.status, 0) << help;
    EXPECT_EQ(result.out.rfind("usage: qelt PROGRAM", 0), 0u) << result.out;
    for (const char* name : {"mainmenu", "netsel", "pollthr", "init DIR", "demo", "import-tntp"})
      EXPECT_NE(result.out.find(name), std::string::npos) << name;
  }
  RunResult result = run(qeltExecutable(), {}, dir);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, run(qeltExecutable(), {"help"}, dir).out) << "the usage, on stderr";
  result = run(qeltExecutable(), {"--version"}, dir);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out.rfind("qelt ", 0), 0u) << result.out;
  // One line break in all, so the version is a single line.
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << result.out;
}

// Points instel at a second directory that holds no programs. The error must name that directory,
// which shows that programs are looked up through instel and not where mainmenu was started.
TEST(MainMenu, HomeWithoutTheProgramFilesEndsWithTheFatalReportNamingThePath) {
  const fs::path home = initHome("menu-noprograms");
  const fs::path other = freshDirectory("menu-other-home");
  writeFile(home / "instel", other.string() + "/\r\n" + other.string() + "/\r\n");
  // Needed to get as far as starting a program: without variant the main menu stops earlier with
  // an error about that file.
  writeFile(other / "variant", " 0 \r\n 0 \r\n");
  const RunResult result = runScript(home, "mainmenu", "\n1\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("mainmenu: " + other.string() + "/netsel: no such program"),
            std::string::npos)
      << result.err;
  // The flag lands in the directory named by instel, and it is written although the program then
  // cannot be started.
  EXPECT_EQ(readFile(other / "menu"), " 1 \r\n");
}

TEST(MainMenu, MissingFilesAreFatalErrorsNamingThem) {
  const fs::path home = initHome("menu-missing");
  fs::remove(home / "menu");
  RunResult result = runScript(home, "mainmenu", "\n6\n");
  EXPECT_EQ(result.status, 1);
  // The menu file is reported by its bare name, while variant below is reported with the home's
  // path in front.
  EXPECT_EQ(result.err, "mainmenu: menu: file not found; run qelt init DIR or qelt demo first\n");
  EXPECT_EQ(readShots(home / "shots").size(), 1u) << "nothing but the final screen";

  // Puts menu back so that the second run gets past it and fails on variant instead.
  writeFile(home / "menu", " 0 \r\n");
  fs::remove(home / "variant");
  result = runScript(home, "mainmenu", "\n6\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find(home.string() + "/variant"), std::string::npos) << result.err;
}

TEST(SetDirs, ChangingTheImportDirectoryRewritesInstelAndReturnsToTheMainMenu) {
  const fs::path home = initHome("setdirs-import");
  // The keys choose option 2, type the new directory, confirm with an empty line, leave the
  // settings with 9 and end the main menu with q.
  const RunResult result = runScript(home, "setdirs", "2\n/data/new\n\n9\nq\n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(home / "instel"), home.string() + "/\r\n/data/new/\r\n");
  const std::vector<Shot> shots = readShots(home / "shots");
  ASSERT_GE(shots.size(), 5u);
  const Shot& settings = shots[0];
  EXPECT_EQ(settings.header, "setdirs menu");
  EXPECT_EQ(settings.text(8, 10, 60),
            "     I N S T E L L I N G E N                                ");
  // Option 5 has a number but no text: 8 characters and 52 blanks fill the 60 columns.
  EXPECT_EQ(settings.text(14, 10, 60), "     [5]" + std::string(52, ' '));
  EXPECT_EQ(settings.text(20, 10, 44), "<Geef het nummer van de gewenste menu-optie>");
  const Shot& directory = shots[1];
  EXPECT_EQ(directory.text(10, 10, 20), "     Directorie TFTP");
  // The width is the five blanks of the margin plus the path's own length, as the path differs
  // from one machine to another.
  EXPECT_EQ(directory.text(14, 10, 5 + (home / "import").string().size()),
            "     " + (home / "import").string());
  // Column 15 is the path's first character, after a margin of five blanks from column 10.
  EXPECT_EQ(directory.colour(14, 15, 1), "e");
  const Shot& confirmation = shots[2];
  EXPECT_EQ(confirmation.text(20, 10, 14), "     /data/new");
  EXPECT_EQ(confirmation.text(23, 10, 26), "     <enter> to continue? ");
  // Five answers give shots 0 to 4, one before each. The last is the menu itself, so coming back
  // from the settings skips the splash screen.
  EXPECT_EQ(shots[4].header, "mainmenu menu");
}

TEST(SetDirs, VisitingAScreenRewritesInstelEvenWithoutANewName) {
  const fs::path home = initHome("setdirs-visit");
  const std::string before = readFile(home / "instel");
  const ino_t inode = inodeOf(home / "instel");
  // Option 1, an empty name and an empty confirmation keep the home as it is; 0 leaves the
  // settings, as 9 does elsewhere.
  ASSERT_EQ(runScript(home, "setdirs", "1\n\n\n0\nq\n").status, 0);
  EXPECT_EQ(readFile(home / "instel"), before);
  // The contents are equal, so only the changed inode reveals that the file was written again.
  EXPECT_NE(inodeOf(home / "instel"), inode) << "written anew";

  const ino_t rewritten = inodeOf(home / "instel");
  // Answer 4 stands for the group named below. It takes no further input, so the 0 after it
  // already leaves the settings.
  ASSERT_EQ(runScript(home, "setdirs", "4\n0\nq\n").status, 0);
  EXPECT_EQ(inodeOf(home / "instel"), rewritten) << "answers 3 to 8 change nothing";
}

TEST(SetDirs, TrailingSeparatorIsDoubledAndShownOnce) {
  const fs::path home = initHome("setdirs-separator");
  ASSERT_EQ(runScript(home, "setdirs", "2\n/data/\n\n9\nq\n").status, 0);
  // A slash is added to whatever was typed, so "/data/" is stored as "/data//".
  EXPECT_EQ(readFile(home / "instel"), home.string() + "/\r\n/data//\r\n");
  // Twelve columns hold the margin of five, the six characters of "/data/" and one blank, which
  // proves that no second slash is shown.
  EXPECT_EQ(readShots(home / "shots")[2].text(20, 10, 12), "     /data/ ");
}

TEST(SetDirs, NewHomeGetsInstelAndTheOldOneIsLeftAsItWas) {
  const fs::path home = initHome("setdirs-home");
  const fs::path other = freshDirectory("setdirs-other");
  const std::string before = readFile(home / "instel");
  // There is no closing q because the run ends at 9: the main menu is then sought in the new home,
  // which has no programs.
  const RunResult result = runScript(home, "setdirs", "1\n" + other.string() + "\n\n9\n");
  EXPECT_EQ(result.status, 1) << "no mainmenu in the new home";
  EXPECT_NE(result.err.find(other.string() + "/mainmenu: no such program"), std::string::npos)
      << result.err;
  EXPECT_EQ(readFile(home / "instel"), before);
  // The new home's instel names itself on the first line and carries over the import directory of
  // the old one.
  EXPECT_EQ(readFile(other / "instel"),
            other.string() + "/\r\n" + (home / "import").string() + "/\r\n");
}

}  // namespace
}  // namespace qelt::e2e
