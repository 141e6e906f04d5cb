// Sectioned travel times: every section of a link gets an equal share of its time and the
// link's whole flow; a section table from another network version is refused.
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "messages/SectionTravelTimes.h"
#include "support/TestDirectory.h"

namespace qelt {
namespace {

// Checks how link travel times are shared over sections, first as a calculation on tables in
// memory and then through the functions that read and write files in a temporary directory. Tables
// and results count from 1, so the two helpers put an unused record at index 0 and the checks
// start at index 1. The file tests must first write "tijdflow", "schakels.sec" and "schakels.tmp",
// because building "tijdflow.sec" stops with a fatal error at the first of these that is missing
// or short.
std::vector<LinkTraffic> parents(std::initializer_list<LinkTraffic> links) {
  std::vector<LinkTraffic> result(1);
  result.insert(result.end(), links);
  return result;
}

// A record holds from node, to node, parent link and the number of sections of that link: {4, 5,
// 1, 3} runs from node 4 to 5 and is one of the three sections of link 1.
std::vector<SectionRecord> sectionTable(std::initializer_list<SectionRecord> records) {
  std::vector<SectionRecord> result(1);
  result.insert(result.end(), records);
  return result;
}

TEST(SectionTravelTimes, ALinkCutIntoThreeGivesEachSectionAThirdOfItsTimeAndItsWholeFlow) {
  //   1 ---link 1, 6 min, 900 veh/h---> 2       cut as 1 -> 4 -> 5 -> 2
  //   2 ---link 2, 1.5 min, 300 veh/h---> 3     not cut
  const std::vector<LinkTraffic> result = sectionTravelTimes(
      parents({{1, 2, 6, 900}, {2, 3, 1.5f, 300}}),
      sectionTable({{1, 4, 1, 3}, {4, 5, 1, 3}, {5, 2, 1, 3}, {2, 3, 2, 1}}), "schakels.tmp");
  // Three sections of link 1 and one of link 2, plus the unused record 0.
  ASSERT_EQ(result.size(), 5u);
  // 6 min / 3 sections = 2 min each; the flow is not divided, since the same 900 veh/h pass
  // through the sections one after another.
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(result[j].travelTime, 2.0f) << "section " << j;
    EXPECT_EQ(result[j].flow, 900.0f) << "section " << j;
  }
  EXPECT_EQ(result[2].from, 4.0f) << "the end nodes are those of the section";
  EXPECT_EQ(result[2].to, 5.0f);
  EXPECT_EQ(result[4].travelTime, 1.5f) << "a link of one section is copied";
  EXPECT_EQ(result[4].flow, 300.0f);
}

TEST(SectionTravelTimes, AParentLinkOutsideTheAssignmentNamesTheLineAndTheVersionMismatch) {
  // With two parents only 1 and 2 are valid. 0 needs its own check because index 0 does exist in
  // the table, as the unused record; 3 is just past the end and -1 lies before it.
  for (int link : {0, 3, -1}) {
    const FatalError error = test::fatalErrorOf([&] {
      sectionTravelTimes(parents({{1, 2, 6, 900}, {2, 1, 6, 900}}),
                         sectionTable({{1, 2, 1, 1}, {2, 1, link, 1}}), "net/schakels.tmp");
    });
    EXPECT_EQ(error.path(), "net/schakels.tmp");
    // The wrong parent is in the second record; "schakels.tmp" has no count line in front, so
    // record and line numbers agree.
    EXPECT_NE(error.problem().find("line 2"), std::string::npos) << error.problem();
    EXPECT_NE(error.problem().find("link number " + std::to_string(link)), std::string::npos)
        << error.problem();
    EXPECT_NE(error.problem().find("different versions of the network"), std::string::npos)
        << error.problem();
  }
}

// The section count divides the link's time, so 0 must be refused before the division. It is the
// fourth value of the record, hence "field 4".
TEST(SectionTravelTimes, ASectionCountBelowOneIsRefused) {
  const FatalError error = test::fatalErrorOf([] {
    sectionTravelTimes(parents({{1, 2, 6, 900}}), sectionTable({{1, 2, 1, 0}}), "schakels.tmp");
  });
  EXPECT_EQ(error.problem(), "line 1, field 4: section count 0 is below 1");
}

struct WorkDirFixture : ::testing::Test {
  test::TestDirectory dir;
  // Appends the name without a separator, so it relies on dir() ending in one.
  std::string path(const char* name) const { return dir.dir() + name; }
};

TEST_F(WorkDirFixture, BuildSectionTravelTimesWritesTheSectionedFileInTheDataForm) {
  // A count, then from node, to node, minutes and flow for each link of the assignment.
  test::writeFile(path("tijdflow"),
                  " 2 \r\n 1             2             6             900 \r\n"
                  " 2             1             1.25          40.5 \r\n");
  test::writeFile(path("schakels.sec"), " 4 \r\n");  // only the count is read
  test::writeFile(path("schakels.tmp"),
                  " 1  3  1  3 \r\n 3  4  1  3 \r\n 4  2  1  3 \r\n 2  1  2  1 \r\n");
  buildSectionTravelTimes(dir.dir());
  // Link 1 gives 6 / 3 = 2 for each of its sections and link 2 keeps 1.25 / 1. The text is
  // compared whole, so zone widths, blanks and CR LF count too.
  EXPECT_EQ(test::readFile(path("tijdflow.sec")),
            " 4 \r\n"
            " 1             3             2             900 \r\n"
            " 3             4             2             900 \r\n"
            " 4             2             2             900 \r\n"
            " 2             1             1.25          40.5 \r\n");
  // The second argument is the number of sections the caller expects; it has to match the count at
  // the head of the file.
  const std::vector<LinkTraffic> read = loadSectionTraffic(dir.dir(), 4);
  ASSERT_EQ(read.size(), 5u);
  EXPECT_EQ(read[4].travelTime, 1.25f);
  EXPECT_EQ(read[4].flow, 40.5f);
}

TEST_F(WorkDirFixture, ReadingTheSectionTimesWritesNothingAndBuildingWritesWhatWasRead) {
  test::writeFile(path("tijdflow"), " 1 \r\n 1  2  6  900 \r\n");
  test::writeFile(path("schakels.sec"), " 2 \r\n");
  test::writeFile(path("schakels.tmp"), " 1  3  1  2 \r\n 3  2  1  2 \r\n");
  const std::vector<LinkTraffic> read = readSectionTravelTimes(dir.dir());
  // Must come before the build further down, which does create the file.
  EXPECT_FALSE(std::filesystem::exists(path("tijdflow.sec")))
      << "a program reads every input before it writes";
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[2].from, 3.0f);
  // 6 min over two sections; record 2 is the second half, from node 3 to node 2.
  EXPECT_EQ(read[2].travelTime, 3.0f);
  EXPECT_EQ(read[2].flow, 900.0f);

  buildSectionTravelTimes(dir.dir());
  const std::vector<LinkTraffic> written = loadSectionTraffic(dir.dir(), 2);
  ASSERT_EQ(written.size(), read.size());
  // Exact comparison is possible because 3 and 900 survive the trip through text without rounding.
  for (std::size_t j = 1; j < read.size(); ++j) {
    EXPECT_EQ(written[j].from, read[j].from) << "section " << j;
    EXPECT_EQ(written[j].to, read[j].to) << "section " << j;
    EXPECT_EQ(written[j].travelTime, read[j].travelTime) << "section " << j;
    EXPECT_EQ(written[j].flow, read[j].flow) << "section " << j;
  }
}

// The inputs are added one at a time, so each failure names the next file in reading order:
// "tijdflow", "schakels.sec", "schakels.tmp".
TEST_F(WorkDirFixture, MissingOrShortInputsAreFatalErrorsNamingTheFile) {
  EXPECT_EQ(test::fatalErrorOf([&] { buildSectionTravelTimes(dir.dir()); }).path(),
            path("tijdflow"))
      << "no assignment yet";
  test::writeFile(path("tijdflow"), " 1 \r\n 1  2  6  900 \r\n");
  EXPECT_EQ(test::fatalErrorOf([&] { buildSectionTravelTimes(dir.dir()); }).path(),
            path("schakels.sec"));
  test::writeFile(path("schakels.sec"), " 2 \r\n");
  // One record where "schakels.sec" announces two.
  test::writeFile(path("schakels.tmp"), " 1  2  1  1 \r\n");
  EXPECT_EQ(test::fatalErrorOf([&] { buildSectionTravelTimes(dir.dir()); }).path(),
            path("schakels.tmp"))
      << "fewer records than schakels.sec counts";
  // None of the three failed builds may leave a partial result behind.
  EXPECT_FALSE(std::filesystem::exists(path("tijdflow.sec")));
}

TEST_F(WorkDirFixture, ASectionedFileOfAnotherSectioningIsRefusedOnReading) {
  // The file is consistent in itself, one record for a count of 1; it is refused only because the
  // caller expects 3.
  test::writeFile(path("tijdflow.sec"), " 1 \r\n 1  2  6  900 \r\n");
  const FatalError error = test::fatalErrorOf([&] { loadSectionTraffic(dir.dir(), 3); });
  EXPECT_EQ(error.path(), path("tijdflow.sec"));
  EXPECT_NE(error.problem().find("holds 1 section links but \"schakels.sec\" 3"), std::string::npos)
      << error.problem();
}

}  // namespace
}  // namespace qelt
