// Loaders of the network files: values in order wherever they stand, the two value forms, and
// the refusal of links to nodes that do not exist.
#include <gtest/gtest.h>

#include <limits>

#include "TestFiles.h"
#include "network/RoadNetwork.h"
#include "shell/DataFilePath.h"
#include "shell/FatalError.h"

namespace qelt {
namespace {

using test::writeFile;

// The problem of the FatalError `load` throws, or "" when it throws none.
template <typename Load>
std::string problemOf(Load load) {
  // Only FatalError is turned into text. Another exception type passes through and fails the test,
  // so it cannot be mistaken for the expected refusal.
  try {
    load();
  } catch (const FatalError& error) {
    return error.problem();
  }
  return "";
}

// Only the file name is put in lower case. Changing the directory too would break paths on file
// systems that tell cases apart.
TEST(DataFilePath, PutsTheNameInLowerCaseAfterTheDirectoryAsItStands) {
  EXPECT_EQ(dataFilePath("Home/Net/", "ODmatrix"), "Home/Net/odmatrix");
  EXPECT_EQ(dataFilePath("", "TIJDFLOW"), "tijdflow");
  EXPECT_EQ(dataFilePath("/x/", "wfS.xy"), "/x/wfs.xy");
}

TEST(LoadNodes, ReadsPositionsAsRealsOrAsNearest16BitIntegers) {
  test::TestDirectory dir;
  const std::string path = dir.dir() + "knopen";
  // The layout is deliberately uneven: node 2 has its x on one line and its y on the next, and
  // node 3 uses a comma and an exponent. A loader that took one record per line would fail here.
  writeFile(path, " 3 \r\n 123.4  50.5 \r\n 2.5\r\n 7 \r\n-3.5 , 1E2\r\n");
  const std::vector<Node> real = loadNodes(path, ValueForm::real);
  ASSERT_EQ(real.size(), 4u);
  EXPECT_EQ(real[0].x, 0.0f) << "index 0 holds a zero record";
  EXPECT_FLOAT_EQ(real[1].x, 123.4f);
  EXPECT_FLOAT_EQ(real[1].y, 50.5f);
  EXPECT_FLOAT_EQ(real[2].x, 2.5f);
  EXPECT_FLOAT_EQ(real[3].y, 100.0f);

  const std::vector<Node> whole = loadNodes(path, ValueForm::integer16);
  // Ordinary fractions go to the nearest integer, halves to the even one: 123.4 gives 123, 50.5
  // gives 50, 2.5 gives 2 and -3.5 gives -4.
  EXPECT_EQ(whole[1].x, 123.0f);
  EXPECT_EQ(whole[1].y, 50.0f) << "halves go to the even neighbour";
  EXPECT_EQ(whole[2].x, 2.0f);
  EXPECT_EQ(whole[3].x, -4.0f);
}

TEST(LoadNodes, RefusesAPositionOutsideThe16BitRangeOnlyWhenReadAsAnInteger) {
  test::TestDirectory dir;
  const std::string path = dir.dir() + "knopen";
  writeFile(path, " 1 \r\n 40000  10 \r\n");
  EXPECT_FLOAT_EQ(loadNodes(path, ValueForm::real)[1].x, 40000.0f);
  EXPECT_NE(problemOf([&] { loadNodes(path, ValueForm::integer16); }).find("line 2, field 1"),
            std::string::npos);
}

TEST(LoadNodes, RefusesAFileThatEndsBeforeItsCountIsMet) {
  test::TestDirectory dir;
  const std::string path = dir.dir() + "knopen";
  // The count promises three nodes but only two follow. The loader must not return a shorter list,
  // since links refer to nodes by number.
  writeFile(path, " 3 \r\n 1 1 \r\n 2 2 \r\n");
  EXPECT_NE(problemOf([&] { loadNodes(path, ValueForm::real); }).find("read past the end"),
            std::string::npos);
}

TEST(LoadLinks, ReadsTheEightValuesInOrderAndTheEndNodesAsNearestIntegers) {
  test::TestDirectory dir;
  const std::string path = dir.dir() + "schakels";
  // The first record is spread over two lines, as some writers leave it; the second is packed.
  writeFile(path, " 2 \r\n 1.5  3  9  1000.5 \r\n 2.25  1.2  7  8 \r\n 3 2.5 0 40000 1 .5 0 0\r\n");
  // The second argument is the number of nodes, against which the link ends are checked. The
  // result has one entry more than the file has links, because numbering starts at 1.
  const std::vector<Link> links = loadLinks(path, 3, ValueForm::real);
  ASSERT_EQ(links.size(), 3u);
  const Link& first = links[1];
  EXPECT_EQ(first.from, 2) << "1.5 goes to the even neighbour";
  EXPECT_EQ(first.to, 3);
  EXPECT_FLOAT_EQ(first.value3, 9.0f);
  EXPECT_FLOAT_EQ(first.capacity, 1000.5f);
  EXPECT_FLOAT_EQ(first.tMin, 2.25f);
  EXPECT_FLOAT_EQ(first.lengthKm, 1.2f);
  EXPECT_FLOAT_EQ(first.value7, 7.0f);
  EXPECT_FLOAT_EQ(first.value8, 8.0f);
  EXPECT_EQ(links[2].to, 2) << "2.5 goes to the even neighbour";
  // Read as a real, a capacity above 32767 is accepted; the next test shows the integer form
  // refusing it.
  EXPECT_FLOAT_EQ(links[2].capacity, 40000.0f);
}

TEST(LoadLinks, ReadsTheCapacityAsANearest16BitIntegerWhereTheProgramsUseIt) {
  test::TestDirectory dir;
  const std::string path = dir.dir() + "schakels";
  // 1000.5 lies halfway and goes to the even 1000, not to 1001.
  writeFile(path, " 1 \r\n 1 2 9 1000.5 2 1 0 0\r\n");
  EXPECT_EQ(loadLinks(path, 2, ValueForm::integer16)[1].capacity, 1000.0f);
  writeFile(path, " 1 \r\n 1 2 9 40000 2 1 0 0\r\n");
  EXPECT_NE(problemOf([&] { loadLinks(path, 2, ValueForm::integer16); }).find("line 2, field 4"),
            std::string::npos);
}

TEST(LoadLinks, RefusesAnEndNodeThatIsNotANodeOfTheNetwork) {
  test::TestDirectory dir;
  const std::string path = dir.dir() + "schakels";
  struct Case {
    const char* record;
    const char* problem;
  };
  // The range is checked after rounding, which decides the border cases: 30.5 becomes 30 and is
  // accepted, while .4 becomes 0 and is refused although it is positive.
  const Case cases[] = {
      {" 0 2 1 1 1 1 0 0", "link 2: node 0 is not a node of the network (1 to 30)"},
      {" 1 -2 1 1 1 1 0 0", "link 2: node -2 is not a node of the network (1 to 30)"},
      {" 31 2 1 1 1 1 0 0", "link 2: node 31 is not a node of the network (1 to 30)"},
      {" 1 30.5 1 1 1 1 0 0", ""},  // 30.5 is node 30
      {" 1 .4 1 1 1 1 0 0", "link 2: node 0 is not a node of the network (1 to 30)"},
  };
  for (const Case& c : cases) {
    // A good record comes first, so "link 2" in the message shows that links are numbered by their
    // place in the file.
    writeFile(path, std::string(" 2 \r\n 1 2 1 1 1 1 0 0 \r\n") + c.record + "\r\n");
    EXPECT_EQ(problemOf([&] { loadLinks(path, 30, ValueForm::real); }), c.problem) << c.record;
  }
}

TEST(LoadLinks, NamesTheFileOfABadLink) {
  test::TestDirectory dir;
  const std::string path = dir.dir() + "schakels.sec";
  // Node 9 does not exist among 3. The name "schakels.sec" differs from the usual one, so a fixed
  // file name in the error would be noticed.
  writeFile(path, " 1 \r\n 1 9 1 1 1 1 0 0 \r\n");
  try {
    loadLinks(path, 3, ValueForm::real);
    ADD_FAILURE() << "no error";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.path(), path);
  }
}

TEST(LoadControlValues, ReadsTheFiveValues) {
  test::TestDirectory dir;
  const std::string path = dir.dir() + "stuur.var";
  // x0, y0 and the scale are the second, third and fourth values; the first and last are zero
  // here.
  writeFile(path, " 0             236.39        309.97        29.45         0 \r\n");
  const ControlValues values = loadControlValues(path);
  EXPECT_FLOAT_EQ(values.x0, 236.39f);
  EXPECT_FLOAT_EQ(values.y0, 309.97f);
  EXPECT_FLOAT_EQ(values.mapUnitsPerKm, 29.45f);
}

// msgmenu, msganal, thranal and pollthr read four values; flowasg, msgsim and thrsim read five.
TEST(LoadControlValues, TakesAFileOfFourValuesWhereFourAreRead) {
  test::TestDirectory dir;
  const std::string path = dir.dir() + "stuur.var";
  writeFile(path, " 0             236.39        309.97        29.45 \r\n");
  const ControlValues values = loadControlValues(path, ControlValuesRead::firstFour);
  EXPECT_FLOAT_EQ(values.mapUnitsPerKm, 29.45f);
  // The value that was not read stays zero instead of being undefined.
  EXPECT_EQ(values.value5, 0.0f);
  // Reading all five is the default, so the same file that serves the four-value form is too short
  // here.
  EXPECT_NE(problemOf([&] { loadControlValues(path); }).find("read past the end"),
            std::string::npos)
      << "all five";
}

TEST(LoadOdMatrix, ReadsTheLeadingNumberAndTheTripsRowByRow) {
  test::TestDirectory dir;
  const std::string path = dir.dir() + "odmatrix";
  // The first number stands apart from the trips. The trip from o to d is then number (o - 1) x 3
  // + d: from 2 to 3 that is the sixth, 23.
  writeFile(path, " 7 \r\n 0  12  13  21  0  23  31  32  0 \r\n");
  const OdMatrix matrix = loadOdMatrix(path, 3);
  EXPECT_FLOAT_EQ(matrix.leadingNumber, 7.0f);
  EXPECT_FLOAT_EQ(matrix.at(1, 2), 12.0f);
  EXPECT_FLOAT_EQ(matrix.at(2, 3), 23.0f);
  EXPECT_FLOAT_EQ(matrix.at(3, 1), 31.0f);
  // Four nodes need 16 trips and the file has 9. The node count comes from the caller, so a
  // mismatch is noticed as a file that ends too soon.
  EXPECT_NE(problemOf([&] { loadOdMatrix(path, 4); }).find("read past the end"), std::string::npos);
}

TEST(LoadOdMatrix, RefusesAShortFileWithoutReservingForTheTripsOfAHugeNodeCount) {
  // A million nodes would be 4 TB of trips, a count near the 32-bit limit more than any memory:
  // the short file is the fault, not the allocation.
  test::TestDirectory dir;
  const std::string path = dir.dir() + "odmatrix";
  writeFile(path, " 7 \r\n 0  12  13 \r\n");
  // Both counts, when squared, exceed the range of a 32-bit integer. The expected error is the
  // same as for a small network.
  for (const int nodeCount : {1'000'000, std::numeric_limits<int>::max()}) {
    EXPECT_NE(problemOf([&] { loadOdMatrix(path, nodeCount); }).find("read past the end"),
              std::string::npos)
        << nodeCount << " nodes";
  }
}

TEST(LoadSectionTable, ReadsTheCountOfRecordsItIsGiven) {
  test::TestDirectory dir;
  const std::string path = dir.dir() + "schakels.tmp";
  // This file has no count in front, unlike the node and link files, so the caller has to know it.
  // The records describe link 1 cut in two: from node 1 to 5, then from 5 to 2.
  writeFile(path,
            " 1             5             1             2 \r\n 5             2             1       "
            "      2 \r\n");
  const std::vector<SectionRecord> sections = loadSectionTable(path, 2);
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[2].from, 5);
  EXPECT_EQ(sections[2].to, 2);
  EXPECT_EQ(sections[2].link, 1);
  EXPECT_EQ(sections[2].sectionCount, 2);
  // Asking for one record more than there are must fail rather than give an empty record.
  EXPECT_NE(problemOf([&] { loadSectionTable(path, 3); }).find("read past the end"),
            std::string::npos);
}

TEST(LoadRoadNetwork, ReadsTheNetworkFilesOfAWorkingDirectory) {
  test::TestDirectory dir;
  writeFile(dir.dir() + "knopen", " 2 \r\n 10 20 \r\n 30 40 \r\n");
  writeFile(dir.dir() + "schakels", " 1 \r\n 1 2 1 900 1 1 0 0 \r\n");
  // The sectioned files describe the same road with node 3 added halfway, at (20,30), so the link
  // of 1 km becomes two of .5 km. The different counts show which pair of files was read.
  writeFile(dir.dir() + "knopen.sec", " 3 \r\n 10 20 \r\n 30 40 \r\n 20 30 \r\n");
  writeFile(dir.dir() + "schakels.sec", " 2 \r\n 1 3 1 900 1 .5 0 0 \r\n 3 2 1 900 1 .5 0 0 \r\n");
  const RoadNetwork network = loadRoadNetwork(dir.dir(), ValueForm::integer16);
  EXPECT_EQ(network.nodeCount(), 2);
  EXPECT_EQ(network.linkCount(), 1);
  const RoadNetwork sectioned = loadSectionedNetwork(dir.dir(), ValueForm::integer16);
  EXPECT_EQ(sectioned.nodeCount(), 3);
  EXPECT_EQ(sectioned.links[2].from, 3);
  // Index 0 is normally a filler record that does not count. A default network lacks even that,
  // and its count must still be 0, not -1.
  EXPECT_EQ(RoadNetwork().nodeCount(), 0) << "an empty network has no nodes";
}

// The directory is empty, so both network files are missing; the error names "knopen", the node
// file.
TEST(LoadRoadNetwork, RefusesAMissingFileNamingIt) {
  test::TestDirectory dir;
  try {
    loadRoadNetwork(dir.dir(), ValueForm::real);
    ADD_FAILURE() << "no error";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.path(), dir.dir() + "knopen");
  }
}

}  // namespace
}  // namespace qelt
