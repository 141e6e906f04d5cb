// Import of a network from its ".net" and ".hbt" files: layouts, line-layout independence, and
// refusals that leave home as it was.
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "network/ImportNetwork.h"
#include "network/RoadNetwork.h"
#include "shell/FatalError.h"

namespace qelt {
namespace {

using test::readFile;
using test::snapshot;

// The fixtures lie in QELT_NETWORK_FIXTURES/file/, so that directory is the import directory.
// The small network of the fixtures:
//
//   1 (100,50) ---- 2 (123.4,50)        links: 1->2, 2->1 (1.2 km), 1->3 (0.2 km),
//   |                \                         3->4 (1.25 km), 2->4 (1.75 km)
//   3 (100,120) ---- 4 (200,120)
const std::string importDir = std::string(QELT_NETWORK_FIXTURES) + "/";

// Every test here imports from the shared fixture directory into a home of its own. Home is a
// temporary directory, so the network directory that one test creates cannot make a later import
// of the same name fail as already existing.
class ImportNetworkTest : public ::testing::Test {
 protected:
  // Home starts with a "variant" holding two zeros. The tests that take a snapshot of home expect
  // to find it unchanged after a refused import.
  void SetUp() override { test::writeFile(home() + "variant", " 0 \r\n 0 \r\n"); }
  // Names are appended straight to this path, so it has to end in a separator.
  std::string home() const { return temp_.dir(); }

  test::TestDirectory temp_;
};

// The six files that the layout test below pins byte for byte; the test after it compares them
// across import layouts.
const char* const networkFiles[] = {"knopen",   "schakels",   "stuur.var",
                                    "odmatrix", "number.mes", "transmit"};

// The comparisons are exact, down to blanks and line ends, because the padding and number forms
// are part of what is tested. This also makes "zeroz" a usable reference for the next test.
TEST_F(ImportNetworkTest, WritesTheNetworkFilesInTheirLayouts) {
  const ImportedNetwork imported = importNetwork(home(), importDir, "zeroz");
  const std::string dir = home() + "zeroz/";
  EXPECT_EQ(imported.workDir, dir);
  EXPECT_EQ(imported.nodeCount, 4);
  EXPECT_EQ(imported.linkCount, 5);

  // The count stands on a line of its own, then one record per node. Values start every 14 columns
  // with a blank in the sign position: " 100" is followed by ten blanks before " 50" begins.
  EXPECT_EQ(readFile(dir + "knopen"),
            " 4 \r\n"
            " 100           50 \r\n"
            " 123.4         50 \r\n"
            " 100           120 \r\n"
            " 200           120 \r\n");
  // Each link record has eight values in the same 14-column steps. A fraction below one is written
  // without its leading zero, so the 0.2 km of link 3 appears as ".2".
  EXPECT_EQ(readFile(dir + "schakels"),
            " 5 \r\n"
            " 1             2             1             1000          1.5           1.2           "
            "0             0 \r\n"
            " 2             1             1             1000          1.5           1.2           "
            "0             0 \r\n"
            " 1             3             2             800           2             .2            "
            "0             0 \r\n"
            " 3             4             2             800           2             1.25          "
            "0             0 \r\n"
            " 2             4             3             1200          3             1.75          "
            "7             8 \r\n");
  EXPECT_EQ(readFile(dir + "stuur.var"),
            " 0             50            300           80            0 \r\n");
  // After the leading number come the 4 x 4 = 16 trips, row by row on one line. Row 1 is 0, 10,
  // 20, 30 and row 2 is 40, 0, 50, 60, so the zeros at places 1, 6, 11 and 16 are the diagonal.
  EXPECT_EQ(readFile(dir + "odmatrix"),
            " 1 \r\n"
            " 0  10  20  30  40  0  50  60  70  80  0  90  100  110  120  0 \r\n");
  EXPECT_EQ(readFile(dir + "number.mes"), " 0             0 \r\n");
  // "transmit" has one record of three zeros per node, hence four copies of the line for this
  // network.
  const std::string zeros = " 0             0             0 \r\n";
  EXPECT_EQ(readFile(dir + "transmit"), zeros + zeros + zeros + zeros);
}

// Values are taken in order wherever the line breaks fall, so three differently laid out sources
// must give identical output.
TEST_F(ImportNetworkTest, GivesTheSameFilesWhateverTheLineLayoutOfTheImportFiles) {
  // oneline: every value on one line; perline: one value per line; both with two pairs in the
  // skipped second section. zeroz: a record per line, no pairs, the trips three to a line.
  for (const char* name : {"oneline", "perline", "zeroz"}) importNetwork(home(), importDir, name);
  // All three networks lie side by side in the same home by now. "zeroz" serves as the expected
  // text because its content is checked literally in the test above.
  for (const char* file : networkFiles) {
    const std::string expected = readFile(home() + "zeroz/" + file);
    EXPECT_EQ(readFile(home() + "oneline/" + file), expected) << file;
    EXPECT_EQ(readFile(home() + "perline/" + file), expected) << file;
  }
}

// The import keeps the fraction in the file, and rounding happens when a loader asks for integers.
// Node 2 at 123.4 therefore gives 123.4 as a real and 123 as an integer from the same "knopen".
TEST_F(ImportNetworkTest, KeepsAPositionThatTheMapProgramsReadAsItsNearestInteger) {
  importNetwork(home(), importDir, "zeroz");
  const std::string knopen = home() + "zeroz/knopen";
  EXPECT_FLOAT_EQ(loadNodes(knopen, ValueForm::real)[2].x, 123.4f);
  EXPECT_EQ(loadNodes(knopen, ValueForm::integer16)[2].x, 123.0f);
}

TEST_F(ImportNetworkTest, ReadsTheImportFilesInLowerCaseAndNamesTheDirectoryAsListed) {
  // The padded name of a list entry; the files on disk are "mixcase.net" and "mixcase.hbt".
  const ImportedNetwork imported = importNetwork(home(), importDir, "MixCase ");
  // The trailing blank is dropped but the capitals stay, while the lookup of the import files uses
  // lower case. On a file system that tells cases apart, mixing up the two would miss either the
  // source or the directory.
  EXPECT_EQ(imported.workDir, home() + "MixCase/");
  EXPECT_TRUE(test::exists(home() + "MixCase/odmatrix"));
}

// The name becomes a directory below home, so path separators and dots have to be refused before a
// path is built from it.
TEST(IsPlainName, AcceptsOneToEightLettersDigitsUnderscoresAndHyphensBeforeThePadding) {
  struct Case {
    const char* name;
    bool plain;
  };
  // The length counts after trailing blanks are dropped: "siouxfls" has eight characters and
  // passes, "toolongnm" has nine and fails, "abc" with five blanks counts as three. Blanks alone
  // leave an empty name, and a blank in front or in the middle is no padding.
  const Case cases[] = {
      {"sample", true},   {"siouxfls", true}, {"abc     ", true},     {"A_b-9", true},
      {"x", true},        {"", false},        {"        ", false},    {"toolongnm", false},
      {" lead", false},   {"a b", false},     {"../up", false},       {"a/b", false},
      {"dot.net", false}, {"tab\t", false},   {"uml\xc3\xa4", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isPlainName(c.name), c.plain) << '"' << c.name << '"';
}

// A refused import: the FatalError's path and problem, and home exactly as it was before.
struct Refusal {
  const char* name;
  const char* pathEnd;  // the path of the error ends with this
  const char* problem;  // the problem contains this
};

// Joins the temporary home of the base fixture to one refusal per test, so each bad import starts
// from a fresh home and fails under its own name.
class ImportRefusalTest : public ImportNetworkTest,
                          public ::testing::WithParamInterface<Refusal> {};

TEST_P(ImportRefusalTest, NamesFileAndPlaceAndLeavesHomeAsItWas) {
  const Refusal& refusal = GetParam();
  // The snapshot has to be taken before the import, since it is the measure for the last check of
  // the test.
  const auto before = snapshot(home());
  try {
    importNetwork(home(), importDir, refusal.name);
    // Without this line an accepted import would skip the catch block and its checks on the error
    // would silently not run.
    ADD_FAILURE() << "the import of \"" << refusal.name << "\" was not refused";
  } catch (const FatalError& error) {
    const std::string path = error.path();
    const std::string end = refusal.pathEnd;
    // The size is compared first because the subtraction is unsigned: for a path shorter than the
    // expected end it would wrap round and compare() would throw. With "file/letter.net" the last
    // 15 characters are compared, which leaves the import directory in front out of the test.
    EXPECT_TRUE(path.size() >= end.size() &&
                path.compare(path.size() - end.size(), end.size(), end) == 0)
        << path;
    EXPECT_NE(error.problem().find(refusal.problem), std::string::npos) << error.problem();
  }
  // This stands after the catch block so that it also runs when the import was wrongly accepted.
  EXPECT_EQ(snapshot(home()), before);
}

// The faults lie in either import file, and some are found only after other values have been read;
// home must stay unchanged in all these cases. Four nodes need 4 x 4 = 16 trips, so 15 are
// refused. The fixture name doubles as the test name, so it may hold only characters that
// GoogleTest allows there.
INSTANTIATE_TEST_SUITE_P(
    BadImportFiles, ImportRefusalTest,
    ::testing::Values(Refusal{"letter", "file/letter.net",
                              "line 11, field 4: \"8OO\" is not a number"},
                      Refusal{"short", "file/short.net", "read past the end"},
                      Refusal{"badnode", "file/badnode.net",
                              "link 3: node 5 is not a node of the network (1 to 4)"},
                      Refusal{"blankend", "file/blankend.hbt", "read past the end"},
                      Refusal{"shorthbt", "file/shorthbt.hbt", "holds 15 trip counts"},
                      Refusal{"nohbt", "file/nohbt.hbt", "file not found"},
                      Refusal{"absent", "file/absent.net", "file not found"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The error carries the name itself as its path, as there is no file to blame yet. For the empty
// name the expected end is empty and matches whatever path is given, so that case rests on the
// problem text. Tests are named by index because "../zeroz" or an empty string is no valid test
// name.
INSTANTIATE_TEST_SUITE_P(
    NamesThatAreNotPlain, ImportRefusalTest,
    ::testing::Values(Refusal{"../zeroz", "../zeroz", "is not a plain network name"},
                      Refusal{"zero z", "zero z", "is not a plain network name"},
                      Refusal{"zerozzzzz", "zerozzzzz", "is not a plain network name"},
                      Refusal{"", "", "is not a plain network name"}),
    [](const auto& testInfo) { return "case" + std::to_string(testInfo.index); });

TEST_F(ImportNetworkTest, RefusesADirectoryThatAlreadyExistsAndLeavesItAsItWas) {
  std::filesystem::create_directory(home() + "zeroz");
  // A file under the name of one the import writes, with content it would not write, shows up in
  // the snapshot if it is overwritten or removed.
  test::writeFile(home() + "zeroz/knopen", "left over");
  const auto before = snapshot(home());
  try {
    // The padded name must still be recognised as the existing "zeroz"; the error then gives the
    // path without the blanks and without a closing slash.
    importNetwork(home(), importDir, "zeroz   ");
    ADD_FAILURE() << "an existing directory was imported into";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.path(), home() + "zeroz");
    EXPECT_EQ(error.problem(), "directory already exists");
  }
  EXPECT_EQ(snapshot(home()), before);
}

TEST_F(ImportNetworkTest, CanBeRepeatedOnceAFailedImportFilesAreMended) {
  // The refused import left nothing behind, so the same name imports once its files are whole.
  test::TestDirectory mended;
  std::filesystem::create_directory(mended.dir() + "file");
  std::filesystem::copy_file(importDir + "file/blankend.net", mended.dir() + "file/blankend.net");
  std::filesystem::copy_file(importDir + "file/blankend.hbt", mended.dir() + "file/blankend.hbt");
  // This first attempt fails on the ".hbt" file. Had it left its directory in home, the second
  // attempt would be refused because the directory exists.
  EXPECT_THROW(importNetwork(home(), mended.dir(), "blankend"), FatalError);

  // copy_file reports an error when the target exists, so overwriting has to be asked for. The
  // trips of "zeroz" fit because both networks have four nodes.
  std::filesystem::copy_file(importDir + "file/zeroz.hbt", mended.dir() + "file/blankend.hbt",
                             std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(importNetwork(home(), mended.dir(), "blankend").linkCount, 5);
}

TEST_F(ImportNetworkTest, ChecksCountsAndLinkEndsAsTheWrittenFilesReadThemBack) {
  // Seven significant digits are written: 1.4999999 is read back as 1.5, a count of 2 nodes,
  // and 3.4999998 as 3.5, node 4. The import goes by what its files will say.
  test::TestDirectory files;
  std::filesystem::create_directory(files.dir() + "file");
  // Rounded to seven digits the count becomes 1.500000, and that half goes to the even neighbour
  // 2. Rounding 1.4999999 directly would give 1 node, and the second position would then be taken
  // for the values that follow the nodes.
  test::writeFile(files.dir() + "file/count.net",
                  "1.4999999\r\n1 1\r\n2 2\r\n0\r\n1\r\n1 2 0 10 1 1 0 0\r\n1 2 3 4 5 6 7 8\r\n");
  // Two nodes need 2 x 2 = 4 trips after the leading number.
  test::writeFile(files.dir() + "file/count.hbt", "1\r\n0 5 6 0\r\n");
  const ImportedNetwork imported = importNetwork(home(), files.dir(), "count");
  EXPECT_EQ(imported.nodeCount, 2);
  EXPECT_EQ(loadRoadNetwork(imported.workDir, ValueForm::real).nodeCount(), 2);

  // Direct rounding would turn 3.4999998 into node 3, which exists. By way of the written 3.5 it
  // becomes node 4 of 3, so the link must be refused.
  test::writeFile(files.dir() + "file/linkend.net",
                  "3\r\n1 1\r\n2 2\r\n3 3\r\n0\r\n1\r\n1 3.4999998 0 10 1 1 0 0\r\n"
                  "1 2 3 4 5 6 7 8\r\n");
  // Nine zeros are the full 3 x 3 trips, which leaves the link end as the sole reason for a
  // refusal.
  test::writeFile(files.dir() + "file/linkend.hbt", "1\r\n0 0 0 0 0 0 0 0 0\r\n");
  try {
    importNetwork(home(), files.dir(), "linkend");
    ADD_FAILURE() << "a link to node 3.5 of 3 was imported";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.problem(), "link 1: node 4 is not a node of the network (1 to 3)");
  }
  EXPECT_FALSE(test::exists(home() + "linkend"));
}

}  // namespace
}  // namespace qelt
