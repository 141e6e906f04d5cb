// Import of TNTP networks: the readers, the conversion, the map fit and the files written, on
// small fixtures, and on the published TNTP networks where they are at hand.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <numeric>

#include "TestFiles.h"
#include "network/ImportNetwork.h"
#include "network/RoadNetwork.h"
#include "network/TntpImport.h"
#include "shell/FatalError.h"
#include "support/SharedNetworks.h"

namespace qelt {
namespace {

namespace fs = std::filesystem;

// The paths below are built from this string during static initialisation, which runs from top to
// bottom within one source file, so it has to stay above them.
const std::string fixtures = std::string(QELT_TNTP_FIXTURES) + "/";
const std::string squareNet = fixtures + "square_net.txt";
const std::string squareTrips = fixtures + "square_trips.txt";
const std::string squareNodes = fixtures + "square_node.txt";     // longitude, latitude
const std::string squareNodesM = fixtures + "square_node_m.txt";  // planar, metres

// The square of the fixtures:
//
//   4 ------3.0 km------ 3        zones 1, 2, 3; node 5 is joined to the corners 1 and 3 by
//   |          .         |        connectors without length and time, of capacities 999999
//  2.0 km      5       2.0 km     (1-5, 5-1), 40000 (3-5) and 32767.4 (5-3)
//   |    .               |
//   1 ------3.0 km------ 2
const double connectorKm = std::hypot(1.5, 1.0);

// A home as `qelt init` leaves it, as far as the import looks: "instel", "variant", "filebib"
// and the import directory with its subdirectory "file".
struct TestHome {
  // As a member it is constructed before the constructor body runs, so the directory is there when
  // the files are written. Its dir() ends in a slash, which is why names are appended to it
  // directly.
  test::TestDirectory dir;
  TestHome() {
    fs::create_directories(dir.dir() + "import/file");
    test::writeFile(dir.dir() + "instel", dir.dir() + "\r\n" + dir.dir() + "import/\r\n");
    test::writeFile(dir.dir() + "variant", " 0 \r\n 0 \r\n");
    test::writeFile(dir.dir() + "filebib", "sample   net\r\n");
  }
  std::string home() const { return dir.dir(); }
  std::string importFile(const std::string& name) const {
    return dir.dir() + "import/file/" + name;
  }
};

// The options stay at their defaults. That is enough for the default node file, whose degrees are
// detected without a unit; the planar file needs a unit as well, as metres() gives it.
TntpImportRequest squareRequest(const TestHome& home, const std::string& nodes = squareNodes) {
  TntpImportRequest request;
  request.home = home.home();
  request.name = "square";
  request.netPath = squareNet;
  request.tripsPath = squareTrips;
  request.nodesPath = nodes;
  return request;
}

// Runs the readers and the conversion without a home, so nothing is written. An empty nodesPath
// stands for a network without a node file and passes a null pointer, on which the conversion
// draws a layout of its own. The trips and the nodes are read after the network because their
// readers check against its counts.
TntpConversion convertSquare(const std::string& nodesPath, const TntpConversionOptions& options) {
  const TntpNetwork network = readTntpNetwork(squareNet);
  const TntpTrips trips = readTntpTrips(squareTrips, network);
  if (nodesPath.empty()) return convertTntp(network, trips, nullptr, options);
  const TntpNodes nodes = readTntpNodes(nodesPath, network.nodeCount);
  return convertTntp(network, trips, &nodes, options);
}

// Options for the planar fixture: 3000 coordinate units times 0.001 are the 3 km of the square's
// long side. Stating a unit also settles that the coordinates are planar, so no detection of
// degrees gets in the way.
TntpConversionOptions metres() {
  TntpConversionOptions options;
  options.kmPerCoordinate = 0.001;
  return options;
}

// Map length of a link in km by the control values (y differences undo the 0.7 squeeze).
double mapKm(const TntpConversion& conversion, int link) {
  // The converted network counts nodes and links from 1, so `link` runs from 1 to linkCount(). For
  // link 3 of the planar square, from (630, 298) to (630, 42), the 256 units become 256 / 0.7 /
  // 183.3 = 1.995 km, against 2 km on the ground.
  const Link& l = conversion.network.links[link];
  const Node& a = conversion.network.nodes[l.from];
  const Node& b = conversion.network.nodes[l.to];
  return std::hypot(b.x - a.x, (b.y - a.y) / 0.7) / conversion.control.mapUnitsPerKm;
}

TEST(TntpReaders, ReadTheMetadataTheLinkRecordsAndTheTripsByOrigin) {
  const TntpNetwork network = readTntpNetwork(squareNet);
  EXPECT_EQ(network.nodeCount, 5);
  EXPECT_EQ(network.zoneCount, 3);
  ASSERT_EQ(network.links.size(), 12u);
  // The links of the reader count from 0, unlike those of the converted network, so this record is
  // links[3] in the conversion tests.
  const TntpLink& third = network.links[2];
  EXPECT_EQ(third.from, 2);
  EXPECT_EQ(third.to, 3);
  // 1200.5 has an exact binary form and can be compared for equality; the free-flow time 2.666667
  // has none and gets a tolerance.
  EXPECT_EQ(third.capacity, 1200.5);
  EXPECT_EQ(third.length, 2);
  EXPECT_NEAR(third.freeFlowTime, 2.666667, 1e-12);
  EXPECT_EQ(third.linkType, 2);
  EXPECT_EQ(third.line, 13) << "comment lines count as lines";

  const TntpTrips trips = readTntpTrips(squareTrips, network);
  EXPECT_EQ(trips.zoneCount, 3);
  EXPECT_EQ(trips.statedTotal, 600);
  EXPECT_EQ(trips.at(1, 3), 150);
  EXPECT_EQ(trips.at(2, 3), 80);
  EXPECT_EQ(trips.at(2, 2), 0) << "an entry left out is no trips";
  // Summing the whole array also shows that the entries left out of the file add nothing to the
  // stated 600.
  EXPECT_EQ(std::accumulate(trips.trips.begin(), trips.trips.end(), 0.0), 600);

  const TntpNodes nodes = readTntpNodes(squareNodesM, network.nodeCount);
  EXPECT_EQ(nodes.coordinates[3].x, 3000);
  EXPECT_EQ(nodes.coordinates[3].y, 2000);
  EXPECT_EQ(nodes.lines[3], 4) << "after the header line";
}

// One bad input: in `file` (a copy of the fixture), the first `find` is replaced by `replace`
// (the whole file when `find` is empty); the import fails with `problem` naming that file.
struct BadInput {
  const char* what;
  // Selects the copy to change and the path the error must name, so it has to be one of the keys
  // of `sources` in the test.
  const char* file;  // "net", "trips" or "nodes"
  // Only the first match is changed, so the text has to be long enough to hit the intended record:
  // the tabs and the capacity in "\t1\t2\t1800" keep it from matching elsewhere.
  const char* find;
  const char* replace;
  // Compared as a whole, line number included, so a change of wording in the import has to be
  // repeated here.
  const char* problem;
};

// GoogleTest finds this function by the argument's type and uses it to print the parameter.
// Without it the struct would be shown as raw bytes, here mostly pointers that tell a reader
// nothing.
void PrintTo(const BadInput& bad, std::ostream* out) {
  *out << bad.what;
}

class TntpBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(TntpBadInput, IsOneLineNamingFileAndLineAndWritesNothing) {
  const BadInput& bad = GetParam();
  test::TestDirectory inputs;
  const std::map<std::string, std::string> sources = {
      {"net", squareNet}, {"trips", squareTrips}, {"nodes", squareNodes}};
  // All three files are copied under their own names and only one of them is altered, so the other
  // two stay good and cannot be the cause of the failure.
  std::map<std::string, std::string> copies;
  for (const auto& [kind, source] : sources) {
    copies[kind] = inputs.dir() + fs::path(source).filename().string();
    std::string content = test::readFile(source);
    if (kind == bad.file) {
      const std::string find = bad.find;
      if (find.empty()) {
        // With an empty `find` the replacement is the entire file, for cases that a single edit of
        // the fixture cannot express.
        content = bad.replace;
      } else {
        const std::size_t at = content.find(find);
        // If the fixture no longer holds the text, the test stops here; otherwise the file would
        // stay good and the missing failure would point at the import instead of the fixture.
        ASSERT_NE(at, std::string::npos) << bad.find;
        content.replace(at, find.size(), bad.replace);
      }
    }
    test::writeFile(copies[kind], content);
  }
  TestHome home;
  // The inputs lie in a directory of their own, so this picture holds just the home, and the
  // comparison at the end shows any file or directory the failed import left in it.
  const auto before = test::snapshot(home.home());
  TntpImportRequest request = squareRequest(home);
  request.netPath = copies["net"];
  request.tripsPath = copies["trips"];
  request.nodesPath = copies["nodes"];
  try {
    importTntp(request);
    // FAIL records the failure and returns from the test, so the comparison of the home is not
    // reached in that case.
    FAIL() << "no failure";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.path(), copies[bad.file]);
    EXPECT_EQ(error.problem(), bad.problem);
    // The problem text may quote values from the file, so the complete message is searched for a
    // line break as well.
    EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos) << "one line";
  }
  EXPECT_EQ(test::snapshot(home.home()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, TntpBadInput,
    ::testing::Values(
        BadInput{"NetWithoutEndOfMetadata", "net", "<END OF METADATA>\n", "",
                 "line 10: not a metadata line \"<NAME> value\", and no <END OF METADATA> came "
                 "before it"},
        BadInput{"NetMetadataUnfinished", "net", "", "<NUMBER OF NODES> 5\n<NUMBER OF LINKS> 0\n",
                 "line 2: the file ends without <END OF METADATA> (its metadata section is "
                 "missing or unfinished)"},
        BadInput{"NetWithoutLinkCount", "net", "<NUMBER OF LINKS> 12\n", "",
                 "line 5: no <NUMBER OF LINKS> before <END OF METADATA>"},
        BadInput{"LinkToUnknownNode", "net", "\t3\t5\t40000", "\t3\t6\t40000",
                 "line 21: link to unknown node 6 (the nodes are 1..5)"},
        BadInput{"LinkFromNodeZero", "net", "\t1\t2\t1800", "\t0\t2\t1800",
                 "line 11: link from unknown node 0 (the nodes are 1..5)"},
        BadInput{"LinkToItself", "net", "\t1\t2\t1800", "\t2\t2\t1800",
                 "line 11: link from node 2 to itself"},
        BadInput{"NonNumberInALink", "net", "1800\t3\t4", "18OO\t3\t4",
                 "line 11, value 3: \"18OO\" is not a number"},
        BadInput{"ShortLinkRecord", "net", "\t2\t1\t1800\t3\t4\t0.15\t4\t0\t0\t1\t;",
                 "\t2\t1\t1800\t3\t;",
                 "line 12: a link record needs at least five values (from, to, capacity, length, "
                 "free-flow time), not 4"},
        BadInput{"NegativeCapacity", "net", "\t1\t2\t1800", "\t1\t2\t-1800",
                 "line 11, value 3: a negative capacity"},
        BadInput{"FewerLinksThanStated", "net", "<NUMBER OF LINKS> 12", "<NUMBER OF LINKS> 13",
                 "line 22: the file ends after 12 links; <NUMBER OF LINKS> says 13"},
        BadInput{"MoreLinksThanStated", "net", "<NUMBER OF LINKS> 12", "<NUMBER OF LINKS> 11",
                 "line 22: more links than the 11 of <NUMBER OF LINKS>"},
        BadInput{"MoreNodesThanLinkEnds", "net", "<NUMBER OF NODES> 5", "<NUMBER OF NODES> 25",
                 "line 2: <NUMBER OF NODES> 25 is more than the 24 ends of the 12 links: some "
                 "nodes lie on no link"},
        // Without setting aside 96 GB for the links stated first.
        BadInput{"FarFewerLinksThanStated", "net", "<NUMBER OF LINKS> 12",
                 "<NUMBER OF LINKS> 1999999999",
                 "line 22: the file ends after 12 links; <NUMBER OF LINKS> says 1999999999"},
        BadInput{"TripToUnknownZone", "trips", "    1 :    120.0;", "    4 :    120.0;",
                 "line 10: trip to unknown zone 4 (the zones are 1..3)"},
        BadInput{"TripFromUnknownZone", "trips", "Origin \t3", "Origin \t7",
                 "line 12: trip from unknown zone 7 (the zones are 1..3)"},
        BadInput{"NonNumberOfTrips", "trips", "150.0", "15o.0",
                 "line 7, trips to zone 3: \"15o.0\" is not a number"},
        BadInput{"TripsBeforeAnOrigin", "trips", "Origin \t1 \n", "",
                 "line 6: trips before the first \"Origin\" line"},
        BadInput{"TripGivenTwice", "trips", "3 :     80.0;", "1 :     80.0;",
                 "line 10: a second entry of the trips from zone 2 to zone 1"},
        BadInput{"TripsWithoutZoneCount", "trips", "<NUMBER OF ZONES> 3\n", "",
                 "line 2: no <NUMBER OF ZONES> before <END OF METADATA>"},
        BadInput{"MoreZonesThanNodes", "trips", "<NUMBER OF ZONES> 3", "<NUMBER OF ZONES> 6",
                 "line 1: 6 zones, more than the 5 nodes of the network"},
        BadInput{"ZonesDisagree", "trips", "<NUMBER OF ZONES> 3", "<NUMBER OF ZONES> 2",
                 "line 1: 2 zones, but the network has 3"},
        BadInput{"NonNumberInANode", "nodes", "13.42215943\t52.5089", "13.42215943x\t52.5089",
                 "line 4, value 2: \"13.42215943x\" is not a number"},
        BadInput{"NodeWithoutPosition", "nodes", "4\t13.37784057\t52.50899320\t;\n", "",
                 "line 5: the file ends without a position of node 4"},
        BadInput{"PositionOfAnUnknownNode", "nodes", "5\t13.4", "6\t13.4",
                 "line 6: node 6 is not a node of the network (1..5)"},
        BadInput{"NodeGivenTwice", "nodes", "5\t13.4", "1\t13.4",
                 "line 6: a second position of node 1 (the first is on line 2)"},
        // Control characters of a quoted value are shown as "?", so the report stays one line.
        BadInput{"ControlCharactersInACount", "net", "<NUMBER OF NODES> 5",
                 "<NUMBER OF NODES> 5\r7\x01", "line 2: <NUMBER OF NODES> \"5?7?\" is not a count"},
        // Refused before anything is held for the nodes: the file cannot give them all.
        BadInput{"MoreNodesThanTheNodeFileHasLines", "nodes", "", "1 0 0\n2 1 1\n",
                 "line 2: the file ends after 2 lines, too few for the positions of the 5 "
                 "nodes of the network"}),
    [](const auto& testInfo) { return std::string(testInfo.param.what); });

TEST(TntpNodes, RefusesANodeCountBeyondItsLinesBeforeHoldingThePositions) {
  // A stated count near the 32-bit limit would be 32 GB of positions.
  test::TestDirectory dir;
  const std::string path = dir.dir() + "nodes.tntp";
  // Two lines, the header included, are already fewer than the nodes asked for, so the reader can
  // refuse on the line count alone without looking at the records.
  test::writeFile(path, "node x y ;\n1 0 0 ;\n");
  try {
    // The largest int also shows that the check itself does not overflow when it compares the
    // count with the lines.
    readTntpNodes(path, std::numeric_limits<int>::max());
    ADD_FAILURE() << "no failure";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.problem(),
              "line 2: the file ends after 2 lines, too few for the positions of "
              "the 2147483647 nodes of the network");
  }
}

TEST(TntpImport, AMissingFileIsNamedAndNothingIsWritten) {
  for (const char* kind : {"net", "trips", "nodes"}) {
    // A new home for each kind, so that files left by one failed import could not hide in the
    // `before` picture of the next.
    TestHome home;
    const auto before = test::snapshot(home.home());
    TntpImportRequest request = squareRequest(home);
    // The path is never created. The conditional expression below yields the request's member
    // itself, not a copy, so the assignment changes the request; the string_view makes the
    // comparison one of text instead of pointers.
    const std::string missing = home.home() + "no_such_file.tntp";
    (std::string_view(kind) == "net"     ? request.netPath
     : std::string_view(kind) == "trips" ? request.tripsPath
                                         : request.nodesPath) = missing;
    try {
      importTntp(request);
      ADD_FAILURE() << kind << ": no failure";
    } catch (const FatalError& error) {
      // Pins the form of the complete message: the path, a colon and a blank, then the problem.
      EXPECT_EQ(std::string(error.what()), missing + ": file not found") << kind;
    }
    EXPECT_EQ(test::snapshot(home.home()), before) << kind;
  }
}

// The links follow the order of the fixture: 1 to 8 are the sides of the square, 9 to 12 the
// connectors 1-5, 5-1, 3-5 and 5-3.
TEST(TntpConversion, CapacitiesAreWholeAndClampedAndConnectorsRunAtFiftyKmh) {
  const TntpConversion c = convertSquare(squareNodesM, metres());
  EXPECT_EQ(c.network.nodeCount(), 5);
  ASSERT_EQ(c.network.linkCount(), 12);
  EXPECT_EQ(c.layout, TntpLayout::planar);
  // Halves go to the even neighbour, so 1200.5 goes down while 1201.5 goes up. Rounding halves
  // upwards would give 1201 for this link and still pass on the next one, so both are needed.
  EXPECT_EQ(c.network.links[3].capacity, 1200) << "1200.5: halves to even";
  EXPECT_EQ(c.network.links[4].capacity, 1202) << "1201.5";
  EXPECT_EQ(c.network.links[9].capacity, 32767) << "999999 clamped";
  EXPECT_EQ(c.network.links[11].capacity, 32767) << "40000 clamped";
  EXPECT_EQ(c.network.links[12].capacity, 32767) << "32767.4 is 32767, not clamped";
  // The two connectors of 999999 and the one of 40000. The fourth reaches 32767 by rounding alone
  // and must not be counted, which tells the count of clamped values from a count of links at the
  // limit.
  EXPECT_EQ(c.clampedCapacities, 3);

  // Lengths are the straight lines between the nodes; times stay where the file has them.
  EXPECT_FLOAT_EQ(c.network.links[1].lengthKm, 3);
  EXPECT_FLOAT_EQ(c.network.links[3].lengthKm, 2);
  // The file's 4 minutes are kept, although 3 km at 50 km/h would take 3.6.
  EXPECT_FLOAT_EQ(c.network.links[1].tMin, 4);
  // No length unit is given here, so even the positive lengths of the file are left aside and all
  // 12 links are measured on the ground.
  EXPECT_EQ(c.lengthsFromGround, 12);
  // The connectors have no time: their length at 50 km/h.
  EXPECT_FLOAT_EQ(c.network.links[9].lengthKm, static_cast<float>(connectorKm));
  // hypot(1.5, 1.0) is 1.8028 km; divided by 50 km/h and times 60 that is 2.163 minutes.
  EXPECT_FLOAT_EQ(c.network.links[9].tMin, static_cast<float>(connectorKm / 50 * 60));
  EXPECT_EQ(c.timesFromLengths, 4);
  EXPECT_EQ(c.network.links[9].value3, 9) << "the TNTP link type";
  EXPECT_EQ(c.network.links[9].value7, 0);
  EXPECT_EQ(c.network.links[9].value8, 0);
}

TEST(TntpConversion, TheZonesAreTheFirstNodesOfAnNByNMatrix) {
  const TntpConversion c = convertSquare(squareNodesM, metres());
  EXPECT_EQ(c.zoneCount, 3);
  EXPECT_EQ(c.totalTrips, 600);
  EXPECT_EQ(c.statedTotal, 600);
  // The matrix spans all 5 nodes although only the first 3 are zones, so that it can be indexed by
  // node number.
  ASSERT_EQ(c.demand.nodeCount, 5);
  ASSERT_EQ(c.demand.zoneCount, 3);
  EXPECT_EQ(c.demand.at(1, 3), 150);
  EXPECT_EQ(c.demand.at(3, 2), 100);
  // Covers the rows and the columns of nodes 4 and 5, trips between the two included. Being no
  // zones, they must neither send nor attract any.
  for (int other = 1; other <= 5; ++other) {
    for (int node : {4, 5}) {
      EXPECT_EQ(c.demand.at(node, other), 0) << node << " to " << other;
      EXPECT_EQ(c.demand.at(other, node), 0) << other << " to " << node;
    }
  }
}

struct LengthUnitCase {
  const char* name;
  TntpLengthUnit unit;
  // Kilometres in one unit of the file's lengths: a stated length of 3 becomes 4.828 km in miles
  // and 0.0009144 km in feet.
  double kmPerUnit;
};

void PrintTo(const LengthUnitCase& unit, std::ostream* out) {
  *out << unit.name;
}

class TntpLengthUnits : public ::testing::TestWithParam<LengthUnitCase> {};

TEST_P(TntpLengthUnits, TakeTheFileLengthsWhereTheyArePositive) {
  // metres() makes the coordinates planar, and these are not checked against the link lengths.
  // Detected degrees would be refused for a unit that is off by more than a factor of 1.5.
  TntpConversionOptions options = metres();
  options.lengthUnit = GetParam().unit;
  const TntpConversion c = convertSquare(squareNodesM, options);
  // Lengths are written to six decimals of a km.
  EXPECT_NEAR(c.network.links[1].lengthKm, 3 * GetParam().kmPerUnit, 5e-7);
  // Half of the sixth decimal is the most that rounding can take away: 2 ft are 0.0006096 km, held
  // as 0.000610, which is 4e-7 off. An absolute tolerance is needed because a relative one would
  // fail for such short links.
  EXPECT_NEAR(c.network.links[3].lengthKm, 2 * GetParam().kmPerUnit, 5e-7);
  EXPECT_FLOAT_EQ(c.network.links[9].lengthKm, static_cast<float>(connectorKm))
      << "a length of 0 is the straight line";
  // The 8 sides have a positive length in the file; the 4 connectors have 0 and fall back to the
  // ground. Together they account for all 12 links.
  EXPECT_EQ(c.lengthsFromFile, 8);
  EXPECT_EQ(c.lengthsFromGround, 4);
}

INSTANTIATE_TEST_SUITE_P(Units, TntpLengthUnits,
                         ::testing::Values(LengthUnitCase{"km", TntpLengthUnit::km, 1},
                                           LengthUnitCase{"m", TntpLengthUnit::m, 0.001},
                                           LengthUnitCase{"mi", TntpLengthUnit::mi, 1.609344},
                                           LengthUnitCase{"ft", TntpLengthUnit::ft, 0.0003048}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(TntpConversion, TheTimeUnitScalesTheTimesAndNoneRunsEveryLinkAtFiftyKmh) {
  TntpConversionOptions options = metres();
  options.minutesPerTimeUnit = 0.6;  // hundredths of an hour
  // The file's 4 units times 0.6 are 2.4 minutes.
  EXPECT_FLOAT_EQ(convertSquare(squareNodesM, options).network.links[1].tMin, 2.4f);
  // Zero means that the file's times have no usable unit. They are then ignored on all 12 links,
  // not just on the 4 connectors that have none.
  options.minutesPerTimeUnit = 0;
  const TntpConversion c = convertSquare(squareNodesM, options);
  EXPECT_FLOAT_EQ(c.network.links[1].tMin, 3.6f) << "3 km at 50 km/h";
  EXPECT_EQ(c.timesFromLengths, 12);
}

TEST(TntpConversion, LongitudeAndLatitudeAreDetectedAndProjectedAboutTheCentre) {
  // Default options, with neither a unit nor a stated kind of coordinates, so the layout checked
  // next comes from detection.
  const TntpConversion c = convertSquare(squareNodes, TntpConversionOptions{});
  EXPECT_EQ(c.layout, TntpLayout::lonLat);
  // The middle of the square: longitudes 13.37784057 and 13.42215943 average to 13.4, latitudes
  // 52.49100680 and 52.50899320 to 52.5.
  EXPECT_NEAR(c.centre.x, 13.4, 1e-8);
  EXPECT_NEAR(c.centre.y, 52.5, 1e-8);
  EXPECT_NEAR(c.groundKm[5].x, 0, 1e-6) << "node 5 is the centre";
  EXPECT_NEAR(c.groundKm[5].y, 0, 1e-6);
  EXPECT_NEAR(c.network.links[1].lengthKm, 3, 1e-4);
  // The two ends differ by 0.0179864 degrees of latitude, at about 111.2 km a degree 2.000 km. The
  // tolerance of 1e-4 km is ten centimetres.
  EXPECT_NEAR(c.network.links[3].lengthKm, 2, 1e-4);
  EXPECT_NEAR(c.network.links[9].lengthKm, connectorKm, 1e-4);
}

TEST(TntpConversion, PlanarCoordinatesNeedTheirUnitAndLonLatMustBeInRange) {
  TntpConversionOptions options;  // detect, no unit
  try {
    convertSquare(squareNodesM, options);
    ADD_FAILURE() << "planar coordinates without a unit";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.path(), squareNodesM);
    EXPECT_EQ(error.problem(),
              "line 3: 3000, 0 is no longitude and latitude; give the kilometres per coordinate "
              "unit (--unit-km) for planar coordinates");
  }
  // Asking for degrees skips the detection but not the check of the range, and the message no
  // longer offers a unit, as the kind of coordinates has been settled.
  options.coordinates = TntpCoordinates::lonLat;
  try {
    convertSquare(squareNodesM, options);
    ADD_FAILURE() << "metres taken as degrees";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.problem(),
              "line 3: 3000, 0 is no longitude (-180..180) and latitude (-90..90)");
  }
  options.coordinates = TntpCoordinates::planar;
  // A stated choice is taken as it is: coordinates that would pass for degrees are treated as
  // planar without a question.
  options.kmPerCoordinate = 111.0;  // degrees read as planar coordinates, asked for
  EXPECT_EQ(convertSquare(squareNodes, options).layout, TntpLayout::planar);
}

// Coordinates within the range of longitude and latitude, told apart without --lonlat.
struct DetectionCase {
  const char* what;
  const char* nodes;  // the node file's records after its header
  TntpLengthUnit lengthUnit;
  // Also decides what the test does after the first conversion: with a text here, the same input
  // is converted once more as stated degrees.
  const char* refusal;  // empty: read as longitude and latitude
};

void PrintTo(const DetectionCase& detection, std::ostream* out) {
  *out << detection.what;
}

class TntpCoordinateDetection : public ::testing::TestWithParam<DetectionCase> {};

TEST_P(TntpCoordinateDetection, TakesDegreesOnlyWhenNothingSpeaksAgainstThem) {
  const DetectionCase& detection = GetParam();
  test::TestDirectory inputs;
  const std::string nodesPath = inputs.dir() + "nodes.tntp";
  test::writeFile(nodesPath, std::string("Node\tX\tY\t;\n") + detection.nodes);
  TntpConversionOptions options;
  options.lengthUnit = detection.lengthUnit;
  const std::string refusal = detection.refusal;
  try {
    const TntpConversion c = convertSquare(nodesPath, options);
    // Reached only when the conversion succeeds, so a case that expects a refusal fails here and
    // shows the refusal that did not come.
    EXPECT_EQ(refusal, "") << "read as longitude and latitude";
    EXPECT_EQ(c.layout, TntpLayout::lonLat);
  } catch (const FatalError& error) {
    EXPECT_EQ(error.path(), nodesPath);
    EXPECT_EQ(error.problem(), refusal);
  }
  // Cases read as degrees are finished. For the others the last step shows that the refusal
  // concerned only the guess: with the coordinates stated as degrees, the same files convert.
  if (refusal.empty()) return;
  options.coordinates = TntpCoordinates::lonLat;
  EXPECT_EQ(convertSquare(nodesPath, options).layout, TntpLayout::lonLat) << "when asked for";
}

// The square's corners in Berlin (3 km by 2 km), and the same corners in km from a local origin.
constexpr const char* berlinSquare =
    "1 13.37784057 52.49100680\n2 13.42215943 52.49100680\n3 13.42215943 52.50899320\n"
    "4 13.37784057 52.50899320\n5 13.4 52.5\n";
// Near (0, 0), small planar coordinates and degrees look alike, so these are refused even without
// any lengths to compare.
constexpr const char* kmSquare = "1 0 0\n2 3 0\n3 3 2\n4 0 2\n5 1.5 1\n";
// The same square moved by 20 and 60. Read as degrees, its lower side spans 3 degrees of longitude
// at latitude 60, about 167 km, so a file length of 3 km is 0.018 of it.
constexpr const char* shiftedKmSquare = "1 20 60\n2 23 60\n3 23 62\n4 20 62\n5 21.5 61\n";

// The factor in a refusal is the file's length in kilometres over the great-circle distance. For
// the Berlin square a stated 3 over 3 km on the ground gives 1 in km, 0.001 in metres and 1.609 in
// miles. Without a length unit there is nothing to compare, so the shifted square in km passes as
// degrees there and is refused once its lengths are said to be in km.
INSTANTIATE_TEST_SUITE_P(
    Cases, TntpCoordinateDetection,
    ::testing::Values(
        DetectionCase{"DegreesWithoutLengthUnit", berlinSquare, TntpLengthUnit::none, ""},
        DetectionCase{"DegreesWithLengthsInKm", berlinSquare, TntpLengthUnit::km, ""},
        DetectionCase{"DegreesWithLengthsInMetres", berlinSquare, TntpLengthUnit::m,
                      "the link lengths of square_net.txt are 0.001 times the great-circle "
                      "distances between their nodes (the median), so the coordinates are "
                      "hardly longitudes and latitudes; give --lonlat for longitude and "
                      "latitude, or the kilometres per coordinate unit (--unit-km) for planar "
                      "coordinates"},
        // 1.609 lies beyond the factor 1.5 that the lengths may differ by.
        DetectionCase{"DegreesWithLengthsInMiles", berlinSquare, TntpLengthUnit::mi,
                      "the link lengths of square_net.txt are 1.609 times the great-circle "
                      "distances between their nodes (the median), so the coordinates are "
                      "hardly longitudes and latitudes; give --lonlat for longitude and "
                      "latitude, or the kilometres per coordinate unit (--unit-km) for planar "
                      "coordinates"},
        DetectionCase{"KilometresFromALocalOrigin", kmSquare, TntpLengthUnit::none,
                      "the coordinates (x 0..3, y 0..2) may be planar ones of a small area as "
                      "well as longitudes and latitudes; give --lonlat for longitude and "
                      "latitude, or the kilometres per coordinate unit (--unit-km) for planar "
                      "coordinates"},
        // Far enough from (0, 0) to pass for degrees; only the lengths tell.
        DetectionCase{"ShiftedKilometresWithoutLengthUnit", shiftedKmSquare, TntpLengthUnit::none,
                      ""},
        DetectionCase{"ShiftedKilometresWithLengthsInKm", shiftedKmSquare, TntpLengthUnit::km,
                      "the link lengths of square_net.txt are 0.018 times the great-circle "
                      "distances between their nodes (the median), so the coordinates are "
                      "hardly longitudes and latitudes; give --lonlat for longitude and "
                      "latitude, or the kilometres per coordinate unit (--unit-km) for planar "
                      "coordinates"}),
    [](const auto& testInfo) { return std::string(testInfo.param.what); });

TEST(TntpConversion, TheMapShowsTheGroundToScaleInsideTheMapArea) {
  const TntpConversion c = convertSquare(squareNodesM, metres());
  // 3 km by 2 km: the width limits, 550 / 3 = 183.33 -> 183.3 map units per km.
  EXPECT_FLOAT_EQ(c.control.mapUnitsPerKm, 183.3f);
  EXPECT_FLOAT_EQ(c.control.x0, 80.05f);   // (550 - 549.9) / 2 from the left edge
  EXPECT_FLOAT_EQ(c.control.y0, 298.31f);  // 0.7 * 2 * 183.3 = 256.62 high, centred in 30..310
  EXPECT_EQ(c.control.value1, 0);
  EXPECT_EQ(c.control.value5, 0);
  // Positions are whole map units: 80.05 and 298.31 round to 80 and 298. Map y grows southwards,
  // so the northern node 3 gets the smaller y: 298.31 - 256.62 = 41.69, rounded to 42.
  EXPECT_EQ(c.network.nodes[1].x, 80);
  EXPECT_EQ(c.network.nodes[1].y, 298);
  EXPECT_EQ(c.network.nodes[3].x, 630);
  EXPECT_EQ(c.network.nodes[3].y, 42);
  // Rounding moves each end by at most half a unit, so a link changes by at most one unit along
  // each axis: 1 / 183.3 km east-west and 1 / (0.7 * 183.3) km north-south, together 0.0095 km.
  for (int l = 1; l <= c.network.linkCount(); ++l)
    EXPECT_NEAR(mapKm(c, l), c.network.links[l].lengthKm, 0.01) << "link " << l;
}

// Map fit of ground boxes of different shapes.
struct FitCase {
  const char* what;
  // Entry 0 is a placeholder, because nodes count from 1, and must not take part in the extent of
  // the map.
  std::vector<PlanePoint> groundKm;  // 1..N
  float mapUnitsPerKm;
};

void PrintTo(const FitCase& shape, std::ostream* out) {
  *out << shape.what;
}

class MapFitShapes : public ::testing::TestWithParam<FitCase> {};

TEST_P(MapFitShapes, KeepTheShapeAndTheKilometresAndStayInTheMapArea) {
  const FitCase& shape = GetParam();
  // The list of links holds just its unused entry 0. Without links no node is moved off a shared
  // position, so the positions checked below are the plain rounded ones.
  const MapFit fit = fitToMap(shape.groundKm, {Link{}});
  const ControlValues& control = fit.control;
  EXPECT_FLOAT_EQ(control.mapUnitsPerKm, shape.mapUnitsPerKm);
  // The control values put the south-west corner of the ground at (x0, y0), so distances are
  // measured from the smallest coordinates, found here over nodes 1 and up.
  double west = 1e30, south = 1e30;
  for (std::size_t i = 1; i < shape.groundKm.size(); ++i) {
    west = std::min(west, shape.groundKm[i].x);
    south = std::min(south, shape.groundKm[i].y);
  }
  for (std::size_t i = 1; i < shape.groundKm.size(); ++i) {
    const Node& node = fit.nodes[i];
    // The map area is 550 units wide and 280 high. The rounded positions have to stay inside it,
    // not just the exact ones.
    EXPECT_GE(node.x, 80) << "node " << i;
    EXPECT_LE(node.x, 630) << "node " << i;
    EXPECT_GE(node.y, 30) << "node " << i;
    EXPECT_LE(node.y, 310) << "node " << i;
    EXPECT_EQ(node.x, std::round(node.x));
    // Kilometres east and north of the south-west corner, back through "stuur.var".
    const double s = control.mapUnitsPerKm;
    // Half a map unit of rounding, with a little room for the float control values. At the 5.5
    // units per km of the wide shape this is 0.093 km. In y a unit stands for more ground, because
    // of the factor 0.7.
    EXPECT_NEAR((node.x - control.x0) / s, shape.groundKm[i].x - west, 0.51 / s) << "node " << i;
    EXPECT_NEAR((control.y0 - node.y) / (0.7 * s), shape.groundKm[i].y - south, 0.51 / (0.7 * s))
        << "node " << i;
  }
}

// The smaller of the two possible scales wins. Wide: 550 / 100 = 5.5, where the height would allow
// 280 / (0.7 * 5) = 80. Tall: the height gives 10, the width 550 / 2 = 275. OneSpot has no extent
// to divide by and gets the fixed scale of 100.
INSTANTIATE_TEST_SUITE_P(
    Shapes, MapFitShapes,
    ::testing::Values(
        FitCase{"Wide", {{}, {0, 0}, {100, 5}, {40, 2}}, 5.5f},
        FitCase{"Tall", {{}, {10, 10}, {12, 50}, {11, 30}}, 10.0f},  // 280 / (0.7 * 40)
        FitCase{"Small", {{}, {0, 0}, {0.3, 0.2}}, 1833.0f},         // 550 / 0.3, four digits
        FitCase{"OneSpot", {{}, {5, 5}, {5, 5}}, 100.0f}),
    [](const auto& testInfo) { return std::string(testInfo.param.what); });

// The scale is 550 / 100 = 5.5 and the map is centred on y = 170. Node 3 falls on (355, 169.6) and
// node 4 on (355.3, 170.0), which both round to (355, 170). The link between them would have no
// length on the map.
TEST(MapFit, TheHigherNodeOfALinkOnOneMapPositionMovesOneUnitAlongItsOffset) {
  // 0.2 km apart at a scale of 5.5 map units per km: both on one map position.
  const std::vector<PlanePoint> ground = {{}, {0, 0}, {100, 0}, {50, 0.2}, {50.05, 0.1}};
  // Entry 0 is unused, so this is a single link. It starts at the higher node, which shows that
  // the node number decides which end moves, not the direction of the link.
  std::vector<Link> links(2);
  links[1].from = 4;
  links[1].to = 3;
  const MapFit fit = fitToMap(ground, links);
  EXPECT_EQ(fit.movedNodes, 1);
  // From node 3 to node 4 the offset on the map is 0.275 units in x and 0.385 in y, so the whole
  // step is taken in y.
  EXPECT_EQ(fit.nodes[4].x, fit.nodes[3].x) << "the larger part of the offset is north-south";
  EXPECT_EQ(fit.nodes[4].y, fit.nodes[3].y + 1) << "node 4 lies south of node 3";
}

TEST(TntpConversion, WithoutNodesTheLayoutIsDrawnFromTheFreeFlowTimes) {
  const TntpConversion c = convertSquare("", TntpConversionOptions{});
  EXPECT_EQ(c.layout, TntpLayout::forceDirected);
  // The 8 sides have a time and get their length from it at 50 km/h: 4 minutes are 3.33 km,
  // 2.666667 minutes 2.22 km. The connectors have neither time nor length and can only be measured
  // in the drawn layout.
  EXPECT_EQ(c.lengthsFromTimes, 8);
  EXPECT_EQ(c.lengthsFromGround, 4) << "the connectors: straight lines in the layout";
  EXPECT_NEAR(c.network.links[1].lengthKm, 4.0 / 60 * 50, 1e-6);
  EXPECT_NEAR(c.network.links[3].lengthKm, 2.666667 / 60 * 50, 1e-6);
  for (int l = 1; l <= c.network.linkCount(); ++l) {
    // A lower bound on each length, so that a layout in which nodes fall together does not pass.
    EXPECT_GT(c.network.links[l].lengthKm, 0.5) << "link " << l;
    // The drawing need not meet all the lengths at once, so the map may differ from them by a
    // quarter, far more than the 0.01 km allowed with real positions.
    EXPECT_NEAR(mapKm(c, l), c.network.links[l].lengthKm, 0.25 * c.network.links[l].lengthKm)
        << "link " << l;
  }
  // The same input has to give the same map on each run, so the layout must not depend on a
  // varying random start.
  const TntpConversion again = convertSquare("", TntpConversionOptions{});
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(again.network.nodes[i].x, c.network.nodes[i].x) << "node " << i;
    EXPECT_EQ(again.network.nodes[i].y, c.network.nodes[i].y) << "node " << i;
  }
}

TEST(TntpImport, WritesImportFilesThatNetselReadsBackAsConverted) {
  TestHome home;
  const TntpImportResult result = importTntp(squareRequest(home));
  EXPECT_EQ(result.netFile, home.importFile("square.net"));
  EXPECT_EQ(result.hbtFile, home.importFile("square.hbt"));
  // The earlier entry stays untouched and the new one follows it on a line of its own.
  EXPECT_EQ(test::readFile(home.home() + "filebib"), "sample   net\r\nsquare   NET\r\n");

  // The written files go through the ordinary import, so the comparisons below cover the file
  // formats as well as the conversion. It needs the same home, where importTntp has put them.
  const ImportedNetwork imported = importNetwork(home.home(), home.home() + "import/", "square");
  const RoadNetwork network = loadRoadNetwork(imported.workDir, ValueForm::integer16);
  const TntpConversion& c = result.conversion;
  // An assertion, not an expectation, because the loops below index both networks up to these
  // counts.
  ASSERT_EQ(network.nodeCount(), 5);
  ASSERT_EQ(network.linkCount(), 12);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(network.nodes[i].x, c.network.nodes[i].x) << "node " << i;
    EXPECT_EQ(network.nodes[i].y, c.network.nodes[i].y) << "node " << i;
  }
  for (int l = 1; l <= 12; ++l) {
    const Link& read = network.links[l];
    const Link& made = c.network.links[l];
    EXPECT_EQ(read.from, made.from) << "link " << l;
    EXPECT_EQ(read.to, made.to) << "link " << l;
    EXPECT_EQ(read.value3, made.value3) << "link " << l;
    EXPECT_EQ(read.capacity, made.capacity) << "link " << l;
    // Times and lengths have been through text and may differ in the last bits of a float. Numbers
    // of nodes, capacities and link types are whole and must match exactly.
    EXPECT_FLOAT_EQ(read.tMin, made.tMin) << "link " << l;
    EXPECT_FLOAT_EQ(read.lengthKm, made.lengthKm) << "link " << l;
  }
  const ControlValues control = loadControlValues(imported.workDir + "stuur.var");
  EXPECT_EQ(control.x0, c.control.x0);
  EXPECT_EQ(control.y0, c.control.y0);
  EXPECT_EQ(control.mapUnitsPerKm, c.control.mapUnitsPerKm);
  const OdMatrix demand = loadOdMatrix(imported.workDir + "odmatrix", 5);
  // Walks over all 25 pairs, so the empty rows and columns of nodes 4 and 5 are compared as well.
  for (int origin = 1; origin <= 5; ++origin)
    for (int destination = 1; destination <= 5; ++destination)
      EXPECT_EQ(demand.at(origin, destination), c.demand.at(origin, destination))
          << origin << " to " << destination;
  EXPECT_EQ(demand.leadingNumber, 1);
}

TEST(TntpImport, MakesAMissingFilebibAndEndsAnUnfinishedLastLine) {
  TestHome home;
  fs::remove(home.home() + "filebib");
  importTntp(squareRequest(home));
  EXPECT_EQ(test::readFile(home.home() + "filebib"), "square   NET\r\n");

  // A second home is needed, because the first one now lists "square" and would refuse the name.
  TestHome other;
  // The last line has no line end. Appending straight to it would run both entries together as
  // "sample   netsquare   NET", so the import has to finish the line first.
  test::writeFile(other.home() + "filebib", "sample   net");
  importTntp(squareRequest(other));
  EXPECT_EQ(test::readFile(other.home() + "filebib"), "sample   net\r\nsquare   NET\r\n");
}

// A name the import refuses, with what the home holds that makes it refuse.
struct Refusal {
  const char* what;
  const char* name;
  const char* filebib;   // content of "filebib"
  const char* variant;   // content of "variant"
  // A trailing slash tells the test to make a directory; any other text makes an empty file.
  const char* existing;  // a file or directory below home that exists ("" for none)
  const char* problem;
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
  *out << refusal.what;
}

class TntpRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(TntpRefusals, LeaveTheHomeAsItWas) {
  const Refusal& refusal = GetParam();
  TestHome home;
  // Replaces the files that TestHome has just written, so a case decides alone which networks the
  // home knows.
  test::writeFile(home.home() + "filebib", refusal.filebib);
  test::writeFile(home.home() + "variant", refusal.variant);
  const std::string existing = refusal.existing;
  if (existing.ends_with("/")) {
    fs::create_directories(home.home() + existing);
  } else if (!existing.empty()) {
    test::writeFile(home.home() + existing, "");
  }
  // Taken after the case's own files are in place, so these belong to the state that must be kept.
  const auto before = test::snapshot(home.home());
  TntpImportRequest request = squareRequest(home);
  request.name = refusal.name;
  try {
    importTntp(request);
    FAIL() << "not refused";
  } catch (const FatalError& error) {
    // Only the problem is compared: which path the error names depends on the reason for refusing.
    EXPECT_EQ(error.problem(), refusal.problem);
  }
  EXPECT_EQ(test::snapshot(home.home()), before);
}

// The same content that TestHome gives "variant", so in the cases that use it the refusal has to
// come from something else.
constexpr const char* noNetworks = " 0 \r\n 0 \r\n";
constexpr const char* plainNameProblem =
    "is not a plain network name (one to eight letters, digits, \"_\" or \"-\")";

// "Square" is refused against a listed "square", so names are compared without regard to case,
// while the message repeats the name as it was asked for. One of the two import files is enough to
// refuse: square.hbt is there without a square.net. "squarely1" has nine characters, one too many,
// and "../sq" would lead out of the import directory.
INSTANTIATE_TEST_SUITE_P(
    Names, TntpRefusals,
    ::testing::Values(
        Refusal{"ListedInFilebib", "Square", "square   NET\r\n", noNetworks, "",
                "already lists a network \"Square\"; choose another name"},
        Refusal{"KnownToVariant", "square", "", " 1 \r\n 1 \r\nsquare  \r\n .5 \r\nx\r\n", "",
                "already holds a network \"square\"; choose another name"},
        Refusal{"ImportFileExists", "square", "", noNetworks, "import/file/square.hbt",
                "already exists; choose another name or remove the file"},
        Refusal{"WorkingDirectoryExists", "square", "", noNetworks, "square/",
                "already exists, so netsel could not import a network of that name; choose "
                "another name"},
        Refusal{"TooLong", "squarely1", "", noNetworks, "", plainNameProblem},
        Refusal{"WithABlank", "sq re", "", noNetworks, "", plainNameProblem},
        Refusal{"WithASlash", "../sq", "", noNetworks, "", plainNameProblem},
        Refusal{"Empty", "", "", noNetworks, "", plainNameProblem}),
    [](const auto& testInfo) { return std::string(testInfo.param.what); });

// ---- The published TNTP networks, where they are at hand.

const std::string tntpDir = test::sharedTntpDir().string() + "/";

// A published network, the options its conversion states, and the figures of its converted
// import files.
struct PublishedNetwork {
  // Serves as the name of the import, so it has to be a plain network name of at most eight
  // characters, and also as the key of the converted network to compare with.
  const char* name;
  const char* net;
  const char* trips;
  const char* nodes;
  double kmPerCoordinate;     // 0: longitude and latitude
  double minutesPerTimeUnit;  // 0: every link at 50 km/h
  int nodeCount;
  int linkCount;
  int zoneCount;
  double totalTrips;
  // The number of links whose capacity was above 32767 and had to be cut down to it.
  int clamped;
};

void PrintTo(const PublishedNetwork& published, std::ostream* out) {
  *out << published.name;
}

class PublishedTntp : public ::testing::TestWithParam<PublishedNetwork> {};

TEST_P(PublishedTntp, ImportsToTheCountsAndFilesOfTheConvertedNetwork) {
  const PublishedNetwork& published = GetParam();
  TntpImportRequest request;
  request.netPath = tntpDir + published.net;
  request.tripsPath = tntpDir + published.trips;
  request.nodesPath = tntpDir + published.nodes;
  // Only the net file is looked for. If it is there but the trips or nodes file is missing, the
  // import fails and so does the test, instead of being skipped.
  if (!fs::exists(request.netPath)) GTEST_SKIP() << test::absentSharedData(request.netPath);
  TestHome home;
  request.home = home.home();
  request.name = published.name;
  request.options.kmPerCoordinate = published.kmPerCoordinate;
  request.options.minutesPerTimeUnit = published.minutesPerTimeUnit;

  // The conversion is moved out of the temporary result into a value of its own, so it outlives
  // the call.
  const TntpConversion c = importTntp(request).conversion;
  EXPECT_EQ(c.network.nodeCount(), published.nodeCount);
  EXPECT_EQ(c.network.linkCount(), published.linkCount);
  EXPECT_EQ(c.zoneCount, published.zoneCount);
  EXPECT_NEAR(c.totalTrips, published.totalTrips, 1e-6 * published.totalTrips);
  EXPECT_EQ(c.clampedCapacities, published.clamped);

  // Through netsel's import, the network matches the converted one published beside it.
  if (!test::hasSharedNetwork(published.name))
    GTEST_SKIP() << test::absentSharedNetwork(published.name);
  // Both networks have the same name and so the same files and working directory. A second home
  // keeps them apart.
  TestHome reference;
  test::addSharedNetwork(reference.home(), published.name);
  const std::string mine =
      importNetwork(home.home(), home.home() + "import/", published.name).workDir;
  const std::string theirs =
      importNetwork(reference.home(), reference.home() + "import/", published.name).workDir;
  const RoadNetwork a = loadRoadNetwork(mine, ValueForm::integer16);
  const RoadNetwork b = loadRoadNetwork(theirs, ValueForm::integer16);
  // The loops below index both networks with the counts of the first, so a difference has to stop
  // the test here.
  ASSERT_EQ(a.nodeCount(), b.nodeCount());
  ASSERT_EQ(a.linkCount(), b.linkCount());
  for (int i = 1; i <= a.nodeCount(); ++i) {
    // Map positions are whole numbers, so they are compared exactly; a scale or an origin that
    // differs would show up here first.
    EXPECT_EQ(a.nodes[i].x, b.nodes[i].x) << "node " << i;
    EXPECT_EQ(a.nodes[i].y, b.nodes[i].y) << "node " << i;
  }
  for (int l = 1; l <= a.linkCount(); ++l) {
    EXPECT_EQ(a.links[l].from, b.links[l].from) << "link " << l;
    EXPECT_EQ(a.links[l].to, b.links[l].to) << "link " << l;
    EXPECT_EQ(a.links[l].capacity, b.links[l].capacity) << "link " << l;
    // Leaves room for a difference of one in the sixth decimal, as two conversions may round the
    // same value differently.
    EXPECT_NEAR(a.links[l].tMin, b.links[l].tMin, 2e-6) << "link " << l;
    EXPECT_NEAR(a.links[l].lengthKm, b.links[l].lengthKm, 2e-6) << "link " << l;
  }
  const ControlValues ca = loadControlValues(mine + "stuur.var");
  const ControlValues cb = loadControlValues(theirs + "stuur.var");
  EXPECT_EQ(ca.x0, cb.x0);
  EXPECT_EQ(ca.y0, cb.y0);
  EXPECT_EQ(ca.mapUnitsPerKm, cb.mapUnitsPerKm);
  // Compares the complete matrices entry by entry, which also catches trips that went to the wrong
  // pair without changing the total.
  EXPECT_EQ(loadOdMatrix(mine + "odmatrix", a.nodeCount()).trips,
            loadOdMatrix(theirs + "odmatrix", b.nodeCount()).trips);
}

// A hundredth of an hour is 60 / 100 = 0.6 minutes. For siouxfls all 24 nodes are zones and no
// capacity is cut; friedrch has 23 zones among 224 nodes and 184 of its 523 capacities cut, so
// between them they cover degrees and planar miles, and times that are used and times that are
// not.
INSTANTIATE_TEST_SUITE_P(
    Published, PublishedTntp,
    ::testing::Values(
        // Free-flow times in hundredths of an hour; lon/lat.
        PublishedNetwork{"siouxfls", "SiouxFalls/SiouxFalls_net.tntp",
                         "SiouxFalls/SiouxFalls_trips.tntp", "SiouxFalls/SiouxFalls_node.tntp", 0,
                         0.6, 24, 76, 24, 360600, 0},
        // Coordinates in miles; the times fit no unit, so every link runs at 50 km/h.
        PublishedNetwork{"friedrch", "Berlin-Friedrichshain/friedrichshain-center_net.tntp",
                         "Berlin-Friedrichshain/friedrichshain-center_trips.tntp",
                         "Berlin-Friedrichshain/friedrichshain-center_node.tntp", 1.609344, 0, 224,
                         523, 23, 11205.1, 184}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace qelt
