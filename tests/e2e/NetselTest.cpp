// Scripted runs of network selection and import through the main menu.
#include <gtest/gtest.h>

#include "RunQelt.h"

namespace qelt::e2e {
namespace {

namespace fs = std::filesystem;

// Directory order is unspecified, so the names are sorted to let two listings compare equal. Only
// the top level is listed; a change inside a subdirectory does not show.
std::vector<std::string> directoryNames(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename();
    if (name != "keys.script" && name != "shots") names.push_back(name);  // the test's own
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Netsel, ImportsTheSampleNetworkFromAFreshHomeAndReturnsToTheMainMenu) {
  const fs::path home = initHome("netsel-import");
  const RunResult result = runScript(home, "mainmenu", std::string(importSampleKeys) + "q\n");
  ASSERT_EQ(result.status, 0) << result.err;

  // The whole file is compared, so padding and line ends count too: the name fills eight columns,
  // and .5 is the 500 m of the length screen in kilometres.
  EXPECT_EQ(readFile(home / "variant"), " 1 \r\n 1 \r\nsample  \r\n .5 \r\nMy town\r\n");
  const fs::path work = home / "sample";
  for (const char* file : {"knopen", "schakels", "stuur.var", "odmatrix", "number.mes", "transmit",
                           "knopen.sec", "schakels.sec", "schakels.tmp"})
    EXPECT_TRUE(fs::exists(work / file)) << file;
  EXPECT_FALSE(fs::exists(work / "knopen.tmp"));
  // Digits stand 14 columns apart: " 0" fills columns 1 and 2, thirteen blanks follow, and the
  // next digit lands in column 16, a third one in column 30.
  const std::string zoned = std::string(13, ' ') + "0";  // " 0 " ends in column 3
  EXPECT_EQ(readFile(work / "number.mes"), " 0" + zoned + " \r\n");
  std::string transmit;
  for (int record = 0; record < 4; ++record) transmit += " 0" + zoned + zoned + " \r\n";
  EXPECT_EQ(readFile(work / "transmit"), transmit);
  // The first line holds the count and each node has a line of its own: 50 nodes here, 164 links
  // below.
  EXPECT_EQ(lineCount(work / "knopen"), 1 + 50);
  EXPECT_EQ(lineCount(work / "schakels"), 1 + 164);
  EXPECT_EQ(lineCount(work / "odmatrix"), 2);
  EXPECT_EQ(lineCount(work / "schakels.sec"), lineCount(work / "schakels.tmp") + 1);

  const std::vector<Shot> shots = readShots(home / "shots");
  // An assertion, since the indexes below rely on this order: 2 is the selection, 3 the
  // explanation and 4 the section length.
  ASSERT_EQ(shots.size(), 7u) << "splash, menu, number, explanation, length, splash, end";
  const Shot& selection = shots[2];
  EXPECT_EQ(selection.header, "netsel menu");
  EXPECT_EQ(selection.text(5, 10, 60),
            "     PERFORMANCE OF QELT RADIO NETWORK             10.05.94 ");
  EXPECT_EQ(selection.text(12, 10, 24), "     No network selected");
  EXPECT_EQ(selection.colour(12, 10, 1), "e");
  EXPECT_EQ(selection.text(14, 10, 18), "     [ 1] sample  ");
  EXPECT_EQ(selection.text(23, 10, 37), "     Input number of desired network:");
  const Shot& explanation = shots[3];
  EXPECT_EQ(explanation.text(12, 38, 25), "sample  (no explanation) ");
  // The padded name in columns 38 to 45 has colour e throughout, blanks included; the bracket in
  // column 46 has f.
  EXPECT_EQ(explanation.colour(12, 38, 9), "eeeeeeeef");
  EXPECT_EQ(explanation.text(23, 10, 31), "     Give explanation + <enter>");
  const Shot& length = shots[4];
  EXPECT_EQ(length.text(14, 10, 40), "     Present section-length is   500 m. ");
  // The number is right-aligned in columns 41 to 45, so the digits of 500 take 43 to 45, the cells
  // whose colour is checked next.
  EXPECT_EQ(length.text(14, 41, 5), "  500");
  EXPECT_EQ(length.colour(14, 43, 3), "eee");
}

TEST(Netsel, PagesOfTwentyOneEntriesAndASelectionAboveTheListRedrawsTheScreen) {
  const fs::path home = initHome("netsel-pages");
  // With the 24 names below, 25 entries make a full page of 21 and a second page of four. Padding
  // makes "net" start in column 10 whatever the length of the name.
  std::string filebib = "sample   net\r\n";
  for (int i = 2; i <= 25; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "net%02d    net\r\n", i);
    filebib += line;
  }
  writeFile(home / "filebib", filebib);
  // page 1, p, page 2, 26 (above M), page 1 again, on to the number prompt, 1, the
  // explanation, 750 m, back at the splash screen.
  const RunResult result = runScript(home, "mainmenu", "\n1\np\n26\n\n1\n\n750\nq\n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(home / "variant"), " 1 \r\n 1 \r\nsample  \r\n .75 \r\nno explanation\r\n");

  const std::vector<Shot> shots = readShots(home / "shots");
  ASSERT_GE(shots.size(), 6u);
  // A page has three columns of seven entries in rows 14 to 20, filled downwards: 7 ends the first
  // column, 8 starts the second at the top, 21 ends the third.
  const Shot& page1 = shots[2];
  EXPECT_EQ(page1.text(14, 10, 18), "     [ 1] sample  ");
  EXPECT_EQ(page1.text(20, 15, 13), "[ 7] net07   ");
  EXPECT_EQ(page1.text(14, 31, 13), "[ 8] net08   ");
  EXPECT_EQ(page1.text(14, 47, 13), "[15] net15   ");
  EXPECT_EQ(page1.text(20, 47, 13), "[21] net21   ");
  EXPECT_EQ(page1.text(23, 10, 26), "     <p> to see next page ");
  const Shot& page2 = shots[3];
  EXPECT_EQ(page2.text(14, 10, 18), "     [22] net22   ");
  EXPECT_EQ(page2.text(17, 10, 18), "     [25] net25   ");
  // Four entries end in row 17, so blanks here and in the second column show that the entries of
  // page 1 were erased.
  EXPECT_EQ(page2.text(18, 10, 18), std::string(18, ' '));
  EXPECT_EQ(page2.text(14, 31, 13), std::string(13, ' '));
  EXPECT_EQ(page2.text(23, 10, 37), "     Input number of desired network:");
  EXPECT_EQ(shots[4].text(23, 10, 26), "     <p> to see next page ") << "redrawn from page 1";
}

TEST(Netsel, ZeroKeepsTheCurrentNetworkAndRewritesItsSections) {
  const fs::path home = initHome("netsel-keep");
  ASSERT_EQ(runScript(home, "mainmenu", "\n1\n1\nFirst\n\nq\n").status, 0);
  const std::string variant = readFile(home / "variant");
  // With the file removed, finding it after the second run proves that the sections were written
  // again and are not left over from the first.
  fs::remove(home / "sample" / "knopen.sec");
  const RunResult result = runScript(home, "netsel", "0\n\nq\n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(home / "variant"), variant);
  EXPECT_TRUE(fs::exists(home / "sample" / "knopen.sec"));
  const Shot selection = readShots(home / "shots")[0];  // a copy: the list is a temporary
  EXPECT_EQ(selection.text(12, 10, 43), "     The present network is sample  (First)");
  // Fifteen columns from 38: the padded name takes eight in e, the opening bracket one in f,
  // "First" five in e, the closing bracket one in f.
  EXPECT_EQ(selection.colour(12, 38, 15), "eeeeeeeefeeeeef");
}

TEST(Netsel, WithNothingToChooseTheEmptyEntryMeetsTheMissingFiles) {
  const fs::path home = initHome("netsel-empty");
  writeFile(home / "filebib", "");
  // With no candidates the first question is already the section length, which the 500 answers.
  const RunResult result = runScript(home, "netsel", "500\n");
  EXPECT_EQ(result.status, 1);
  // The double slash comes from the empty network name between the home and the file name.
  EXPECT_NE(result.err.find("netsel: " + home.string() + "//knopen"), std::string::npos)
      << result.err;
  EXPECT_EQ(readShots(home / "shots")[0].text(23, 10, 29), "     Input new section-length");
}

TEST(Netsel, AFailedImportLeavesTheHomeAsItWas) {
  const fs::path home = initHome("netsel-failed");
  writeFile(home / "filebib", "broken   net\r\nsample   net\r\n");
  const std::string net = readFile(home / "import" / "file" / "sample.net");
  // The first half of a good network file: the data breaks off partway, and the error must name
  // this file.
  writeFile(home / "import" / "file" / "broken.net", net.substr(0, net.size() / 2));
  writeFile(home / "import" / "file" / "broken.hbt", " 0 \r\n");
  // Taken after the test has written its own files, so that a difference later can only come from
  // the run.
  const std::vector<std::string> before = directoryNames(home);
  const std::string variant = readFile(home / "variant");

  const RunResult result = runScript(home, "netsel", "1\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("netsel: " + (home / "import" / "file" / "broken.net").string()),
            std::string::npos)
      << result.err;
  EXPECT_EQ(directoryNames(home), before);
  EXPECT_EQ(readFile(home / "variant"), variant);
}

TEST(Netsel, AnExistingDirectoryEndsTheImport) {
  const fs::path home = initHome("netsel-existing");
  // An empty directory with the network's name is enough to stop the import, and "variant" keeps
  // its two zeros without a name.
  fs::create_directory(home / "sample");
  const RunResult result = runScript(home, "netsel", "1\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("already exists"), std::string::npos) << result.err;
  EXPECT_EQ(readFile(home / "variant"), " 0 \r\n 0 \r\n");
}

TEST(Netsel, RefusesANegativeSectionLengthAndAnExplanationWithAComma) {
  const fs::path home = initHome("netsel-refusals");
  // Each refused answer is followed by a good one, so the run still ends with status 0 and stores
  // 200 m as .2.
  const RunResult result = runScript(home, "netsel", "1\n\"a,b\"\nquiet town\n-5\n200\nq\n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(home / "variant"), " 1 \r\n 1 \r\nsample  \r\n .2 \r\nquiet town\r\n");
  // Shots: the number, the explanation, its refusal, the length, its refusal, the end.
  const std::vector<Shot> shots = readShots(home / "shots");
  ASSERT_EQ(shots.size(), 7u) << "number, explanation twice, length twice, splash, end";
  EXPECT_EQ(shots[2].text(24, 10, 39), "     An explanation cannot hold a comma");
  EXPECT_EQ(shots[3].text(24, 10, 60), std::string(60, ' ')) << "the refusal is gone";
  // Blanks printed over the refusal would pass the text check above, so the colours are compared
  // as well, one dot for each of the 60 cells.
  EXPECT_EQ(shots[3].colour(24, 10, 60), std::string(60, '.')) << "and the bare frame is back";
  EXPECT_EQ(shots[4].text(24, 10, 40), "     A section length cannot be negative");
}

// Row 24 is the refusals' line: a value taken at once leaves it as the frame drew it.
TEST(Netsel, AnExplanationAndALengthTakenAtOnceLeaveTheRefusalLineBare) {
  const fs::path home = initHome("netsel-bare-row");
  ASSERT_EQ(runScript(home, "netsel", "1\nquiet town\n\nq\n").status, 0);
  const std::vector<Shot> shots = readShots(home / "shots");
  ASSERT_EQ(shots.size(), 5u) << "number, explanation, length, splash, end";
  EXPECT_EQ(shots[2].colour(24, 1, 80), std::string(80, '.')) << "after the explanation";
}

// A "filebib" entry whose name cannot be a directory name is refused when chosen, and the
// selection is asked again; a plain candidate is then imported.
TEST(Netsel, ACandidateWithoutAPlainNameIsRefusedAndTheSelectionAskedAgain) {
  const fs::path home = initHome("netsel-unplain");
  writeFile(home / "filebib", "my.town  net\r\nsample   net\r\n");
  // Entry 1 is refused for the dot in its name and entry 2 is taken; two Enters then accept the
  // explanation and the length.
  const RunResult result = runScript(home, "netsel", "1\n2\n\n\nq\n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(home / "variant"), " 1 \r\n 1 \r\nsample  \r\n .5 \r\nno explanation\r\n");
  const std::vector<Shot> shots = readShots(home / "shots");
  ASSERT_GE(shots.size(), 3u);
  EXPECT_EQ(shots[1].text(24, 10, 57),
            "     \"my.town\" is not a plain name: letters, digits, _, -");
  EXPECT_EQ(shots[1].text(23, 10, 37), "     Input number of desired network:");
  EXPECT_EQ(shots[2].colour(24, 1, 80), std::string(80, '.')) << "gone once a choice is taken";
  EXPECT_FALSE(fs::exists(home / "my.town"));
}

// Data file names are not case-sensitive: import files named in capitals are found.
TEST(Netsel, FindsImportFilesWhateverTheCaseOfTheirNames) {
  const fs::path home = initHome("netsel-capitals");
  const fs::path files = home / "import" / "file";
  fs::rename(files / "sample.net", files / "SAMPLE.NET");
  fs::rename(files / "sample.hbt", files / "Sample.Hbt");
  // The list says SAMPLE NET while one file is Sample.Hbt, so neither all capitals nor all small
  // letters would match both files. The new directory takes the list's spelling.
  writeFile(home / "filebib", "SAMPLE   NET\r\n");
  const RunResult result = runScript(home, "netsel", "1\n\n\nq\n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::exists(home / "SAMPLE" / "knopen.sec"));
}

class SharedNetworks : public ::testing::TestWithParam<const char*> {};

TEST_P(SharedNetworks, ImportThroughNetselAtHalfAKilometre) {
  const std::string name = GetParam();
  const fs::path home = homeWithNetwork("netsel-shared-" + name, name);
  // A network that is not present gives an empty home, and the test is then skipped, not failed.
  if (home.empty()) GTEST_SKIP() << test::absentSharedNetwork(name);
  const RunResult result = runScript(home, "netsel", "1\n\n\nq\n");
  ASSERT_EQ(result.status, 0) << result.err;
  const fs::path work = home / name;
  EXPECT_TRUE(fs::exists(work / "knopen.sec"));
  EXPECT_TRUE(fs::exists(work / "schakels.sec"));
  EXPECT_FALSE(fs::exists(work / "knopen.tmp"));
}

// Each name is also the directory name and fits the eight columns of the name field: anaheim has
// seven letters, the others eight.
INSTANTIATE_TEST_SUITE_P(Published, SharedNetworks,
                         ::testing::Values("siouxfls", "friedrch", "anaheim", "chicagsk"));

}  // namespace
}  // namespace qelt::e2e
