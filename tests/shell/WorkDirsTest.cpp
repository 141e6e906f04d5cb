// Resolving "instel" and "variant" into the directories of a run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/FatalError.h"
#include "shell/WorkDirs.h"
#include "support/TestDirectory.h"

namespace qelt {
namespace {

namespace fs = std::filesystem;

// Runs each test with a fresh temporary directory as the current one, because readWorkDirs() takes
// no path and finds "instel" there. "instel" names X/ as the home and imp/ as the import
// directory; a test then writes X/variant and compares the resolved directories or expects a
// FatalError.
class WorkDirsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(start_ / "X");
    // The old directory has to be saved before the change, and the change has to come before the
    // write, since "instel" is a relative name.
    previous_ = fs::current_path();
    fs::current_path(start_);
    write("instel", (start_ / "X").string() + "/\r\n" + start_.string() + "/imp/\r\n");
  }
  // Runs before directory_ is destroyed, so the process has left the temporary directory by the
  // time it is removed.
  void TearDown() override { fs::current_path(previous_); }
  void write(const fs::path& path, const std::string& content) { test::writeFile(path, content); }
  // Count and index are passed as text so that a test can give fractions or negative numbers. The
  // two names are padded to eight characters.
  void writeVariant(const std::string& count, const std::string& index) {
    write(start_ / "X" / "variant", " " + count + " \r\n " + index +
                                        " \r\nA       \r\n .5 \r\nfirst one\r\nB       \r\n .75 "
                                        "\r\nsecond\r\n");
  }
  std::string home() const { return (start_ / "X").string() + "/"; }

  test::TestDirectory directory_;
  // Initialised from directory_, which therefore has to be declared first.
  const fs::path start_ = directory_.path();
  fs::path previous_;
};

TEST_F(WorkDirsFixture, CurrentIndexNamesTheWorkingDirectory) {
  writeVariant("2", "2");
  EXPECT_EQ(readWorkDirs().workDir, home() + "B/");
  // The name keeps its padding to eight characters, while the directory made from it drops the
  // blanks.
  EXPECT_EQ(readWorkDirs().netName, "B       ");
  // The home already ends in "/", so this form gives "X//B/".
  EXPECT_EQ(readWorkDirs(WorkDirsForm::doubledSeparator).workDir, home() + "/B/");
  EXPECT_EQ(readWorkDirs(WorkDirsForm::integerReads).workDir, home() + "B/");
  EXPECT_EQ(readWorkDirs().import, start_.string() + "/imp/");
}

TEST_F(WorkDirsFixture, IndexRoundsHalvesToTheEvenEntry) {
  struct Case {
    const char* index;
    const char* workDir;
  };
  // A half goes to the even neighbour: 1.5 and 2.5 both become 2 and name B, while 1.4 becomes 1
  // and names A. Index 0 names no entry, so only the "/" follows the home.
  for (const Case& c : {Case{"1.5", "B/"}, Case{"2.5", "B/"}, Case{"1.4", "A/"}, Case{"0", "/"}}) {
    writeVariant("2", c.index);
    EXPECT_EQ(readWorkDirs().workDir, home() + c.workDir) << c.index;
  }
}

TEST_F(WorkDirsFixture, IndexOutsideTheListIsFatal) {
  // With two entries, 3 lies past the end and -1 below the 0 that is still accepted.
  for (const char* index : {"3", "-1"}) {
    writeVariant("2", index);
    EXPECT_THROW(readWorkDirs(), FatalError) << index;
  }
}

TEST_F(WorkDirsFixture, EmptyListAndShortListsAndMissingFiles) {
  write(start_ / "X" / "variant", " 0 \r\n 0 \r\n");
  EXPECT_EQ(readWorkDirs().workDir, home() + "/");
  // Index 1 does have its record here, so the error comes from the count of 3 and not from the
  // entry asked for.
  write(start_ / "X" / "variant", " 3 \r\n 1 \r\nA\r\n .5 \r\nx\r\n");
  EXPECT_THROW(readWorkDirs(), FatalError) << "fewer records than the count";
  // "variant" goes first, while "instel" still resolves, so that each missing file is met in turn.
  fs::remove(start_ / "X" / "variant");
  EXPECT_THROW(readWorkDirs(), FatalError);
  fs::remove(start_ / "instel");
  EXPECT_THROW(readWorkDirs(), FatalError);
}

// What is read back from "variant" and "instel" is checked as the import checks it: a name that
// would lead out of the home, a count beyond any list, a directory a data file cannot hold.
TEST_F(WorkDirsFixture, NamesCountsAndDirectoriesReadBackAreChecked) {
  struct Case {
    const char* file;
    std::string content;
    std::string problem;
  };
  const std::string variant = (start_ / "X" / "variant").string();
  const std::vector<Case> cases = {
      {"variant", " 1 \r\n 1 \r\n../outside\r\n .5 \r\nx\r\n",
       "line 3: \"../outside\" is not a plain network name (one to eight letters, digits, \"_\" "
       "or \"-\")"},
      {"variant", " 1E+30 \r\n 1 \r\n",
       "line 1: the count of networks 1E+30 is too large (at most 32767)"},
      {"variant", " -1 \r\n 0 \r\n", "line 1: the count of networks is negative"},
      {"instel", "\"/a,b/\"\r\n/imp/\r\n",
       "line 1: the home directory \"/a,b/\" holds a comma, which ends a field of a data file"},
      {"instel", "\"\"\r\n/imp/\r\n", "line 1: the home directory \"\" is empty"},
  };
  for (const Case& c : cases) {
    // Comparing with a std::string compares the text; two const char* would compare addresses.
    const fs::path file = c.file == std::string("instel") ? start_ / "instel" : fs::path(variant);
    write(file, c.content);
    try {
      readWorkDirs();
      ADD_FAILURE() << c.content << " was taken";
    } catch (const FatalError& error) {
      EXPECT_EQ(error.problem(), c.problem) << c.content;
    }
    // A case spoils one of the two files, so both are put back; otherwise the next case could fail
    // on the file left by this one.
    write(start_ / "instel", home() + "\r\n" + start_.string() + "/imp/\r\n");
    writeVariant("2", "1");
  }
}

TEST_F(WorkDirsFixture, NetworkListRoundTrips) {
  NetworkList list;
  list.currentIndex = 2;
  list.entries = {{"A       ", 0.5f, "first one"}, {"B       ", 0.75f, "no explanation"}};
  // The relative name lands in the current directory, not in X. The lengths 0.5 and 0.75 are exact
  // in binary, so they can be compared for equality after the trip through text.
  writeNetworkList("variant", list);
  const NetworkList read = readNetworkList("variant");
  ASSERT_EQ(read.count(), 2);
  EXPECT_EQ(read.currentIndex, 2);
  EXPECT_EQ(read.entries[1].name, "B       ");
  EXPECT_EQ(read.entries[1].sectionLengthKm, 0.75f);
  EXPECT_EQ(read.entries[0].explanation, "first one");
}

}  // namespace
}  // namespace qelt
