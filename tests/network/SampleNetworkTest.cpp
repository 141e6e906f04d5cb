// The sample network: a region of the promised size and shape, consistent with its own scale,
// the same on every run, and importable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

#include "TestFiles.h"
#include "network/AdjustSections.h"
#include "network/ImportNetwork.h"
#include "network/SampleNetwork.h"

namespace qelt {
namespace {

// The network is built once, on first use, and shared by the tests through a const reference, so
// no test can change what another one sees.
const SampleNetwork& sample() {
  static const SampleNetwork built = buildSampleNetwork();
  return built;
}

// Nodes reachable from node 1, following links forwards or backwards.
int reachableFromNodeOne(const RoadNetwork& network, bool forwards) {
  // The vector is as long as the node list, including the unused entry 0, so node numbers serve
  // directly as indices.
  std::vector<bool> seen(network.nodes.size(), false);
  std::vector<int> stack{1};
  seen[1] = true;
  int count = 1;
  while (!stack.empty()) {
    const int node = stack.back();
    stack.pop_back();
    // All links are scanned for each node taken from the stack. This is slow in principle but
    // harmless for the at most 80 nodes expected here.
    for (int l = 1; l <= network.linkCount(); ++l) {
      const Link& link = network.links[l];
      // Going backwards swaps the ends, so the count becomes the number of nodes from which node 1
      // can be reached.
      const int from = forwards ? link.from : link.to;
      const int to = forwards ? link.to : link.from;
      if (from == node && !seen[to]) {
        // A node is marked when it is pushed, not when it is taken off. Otherwise one with several
        // incoming links could be pushed and counted more than once.
        seen[to] = true;
        ++count;
        stack.push_back(to);
      }
    }
  }
  return count;
}

// Both searches are needed. If node 1 reaches all nodes and all nodes reach node 1, there is a
// route between any two of them by way of node 1.
TEST(SampleNetwork, IsARegionWhoseRoadsAllConnect) {
  const RoadNetwork& network = sample().network;
  EXPECT_GE(network.nodeCount(), 40);
  EXPECT_LE(network.nodeCount(), 80);
  EXPECT_EQ(reachableFromNodeOne(network, true), network.nodeCount()) << "every node reachable";
  EXPECT_EQ(reachableFromNodeOne(network, false), network.nodeCount())
      << "every node reaches node 1";
}

TEST(SampleNetwork, HasEveryStreetInBothDirections) {
  const RoadNetwork& network = sample().network;
  // The pairs are ordered, so (3,7) and (7,3) are separate entries. The set is filled completely
  // before the checks, since a return link may have a higher number.
  std::set<std::pair<int, int>> pairs;
  for (int l = 1; l <= network.linkCount(); ++l)
    pairs.insert({network.links[l].from, network.links[l].to});
  for (int l = 1; l <= network.linkCount(); ++l) {
    EXPECT_TRUE(pairs.count({network.links[l].to, network.links[l].from})) << "link " << l;
    EXPECT_NE(network.links[l].from, network.links[l].to) << "link " << l;
  }
  // A set drops duplicates, so a second link with the same ends would make it smaller than the
  // link count.
  EXPECT_EQ(pairs.size(), static_cast<std::size_t>(network.linkCount())) << "no pair joined twice";
}

TEST(SampleNetwork, LiesInsideTheMapWindowClearOfTheLegendsInWholeMapUnits) {
  const RoadNetwork& network = sample().network;
  for (int i = 1; i <= network.nodeCount(); ++i) {
    const Node& node = network.nodes[i];
    // Whole positions lose nothing when the files are read as 16-bit integers, so the drawn map
    // keeps matching the link lengths.
    EXPECT_EQ(node.x, std::round(node.x)) << "node " << i;
    EXPECT_EQ(node.y, std::round(node.y)) << "node " << i;
    EXPECT_GE(node.x, 49) << "node " << i;
    EXPECT_LE(node.x, 640) << "node " << i;
    EXPECT_GE(node.y, 30) << "node " << i << ": below the map's title lines";
    EXPECT_LE(node.y, 290) << "node " << i << ": above the map's last prompt lines";
  }
}

// A default station reaches 10.82 km with 90 % and 23.40 km with 10 % of its messages: the
// region is wide enough that two stations cannot cover it, and a station's inner circle fits.
TEST(SampleNetwork, IsWiderThanTwoDefaultStationsReach) {
  const SampleNetwork& s = sample();
  // Each extreme starts at the opposite side of the map, so that the first nodes replace it.
  float west = 640, east = 0, north = 320, south = 0;
  for (int i = 1; i <= s.network.nodeCount(); ++i) {
    west = std::min(west, s.network.nodes[i].x);
    east = std::max(east, s.network.nodes[i].x);
    north = std::min(north, s.network.nodes[i].y);
    south = std::max(south, s.network.nodes[i].y);
  }
  const double widthKm = (east - west) / s.control.mapUnitsPerKm;
  // A kilometre takes 0.7 times as many map units vertically as horizontally, so the height is
  // divided by the reduced scale.
  const double heightKm = (south - north) / (0.7 * s.control.mapUnitsPerKm);
  // Four times 10.82 is 43.28 km of width, and the next line asks for more than 32.46 km of
  // height.
  EXPECT_GT(widthKm, 4 * 10.82) << "four inner radii side by side";
  EXPECT_GT(heightKm, 3 * 10.82);
  // The circle is 46.8 km across, which keeps the scale below about 13.7 map units per km.
  // Together with the minimum width this bounds the scale from both sides.
  EXPECT_LT(2 * 23.40 * s.control.mapUnitsPerKm, 640) << "an outer circle fits on the map";
}

TEST(SampleNetwork, HasLinkLengthsThatMatchTheMapAtItsScale) {
  const SampleNetwork& s = sample();
  for (int l = 1; l <= s.network.linkCount(); ++l) {
    const Link& link = s.network.links[l];
    const Node& a = s.network.nodes[link.from];
    const Node& b = s.network.nodes[link.to];
    // The vertical difference is stretched by 1 / 0.7 before the distance is taken; without that,
    // north-south links would seem too short. The tolerance below amounts to 0.6 m.
    const double mapKm = std::hypot(b.x - a.x, (b.y - a.y) / 0.7) / s.control.mapUnitsPerKm;
    EXPECT_NEAR(link.lengthKm, mapKm, 0.0006) << "link " << l;
    EXPECT_GE(link.lengthKm, 1.0f) << "link " << l;
    EXPECT_LE(link.lengthKm, 30.0f) << "link " << l;
  }
}

TEST(SampleNetwork, GivesTheMotorwayTheHighestCapacityAndSpeed) {
  const RoadNetwork& network = sample().network;
  std::set<int> classes;
  for (int l = 1; l <= network.linkCount(); ++l) {
    const Link& link = network.links[l];
    // The third value of a link holds its road class, stored as a real.
    classes.insert(static_cast<int>(link.value3));
    EXPECT_GE(link.capacity, 600) << "link " << l;
    EXPECT_LE(link.capacity, 4000) << "link " << l;
    // The minimum travel time is in minutes: 1.2 km in 1.5 minutes is 0.8 km per minute, or 48
    // km/h.
    const double speedKmh = link.lengthKm / link.tMin * 60;
    EXPECT_GE(speedKmh, 25) << "link " << l;
    EXPECT_LE(speedKmh, 105) << "link " << l;
    if (static_cast<int>(link.value3) == sampleMotorway) {
      EXPECT_EQ(link.capacity, 4000) << "link " << l;
      EXPECT_GT(speedKmh, 90) << "link " << l;
    } else {
      EXPECT_LT(link.capacity, 4000) << "link " << l;
      EXPECT_LT(speedKmh, 90) << "link " << l;
    }
  }
  // Comparing whole sets demands that all six classes occur and that no other class does.
  EXPECT_EQ(classes, (std::set<int>{sampleLocalStreet, sampleMainStreet, sampleConnector,
                                    sampleRingRoad, sampleRamp, sampleMotorway}));
}

TEST(SampleNetwork, HasSixtyThousandTripsBetweenDistinctNodes) {
  const OdMatrix& demand = sample().demand;
  ASSERT_EQ(demand.nodeCount, sample().network.nodeCount());
  double total = 0;
  for (int o = 1; o <= demand.nodeCount; ++o) {
    EXPECT_EQ(demand.at(o, o), 0) << "origin " << o;
    for (int d = 1; d <= demand.nodeCount; ++d) {
      // Whole trips make the sum exact in a double, so the total can be compared without a
      // tolerance.
      EXPECT_EQ(demand.at(o, d), std::round(demand.at(o, d)));
      total += demand.at(o, d);
    }
  }
  EXPECT_EQ(total, 60000);
}

TEST(SampleNetwork, IsWrittenTheSameOnEveryRun) {
  test::TestDirectory first, second;
  writeSampleNetwork(first.dir());
  writeSampleNetwork(second.dir());
  EXPECT_EQ(test::snapshot(first.dir()), test::snapshot(second.dir()));
  // Two empty directories would also be equal, so the presence of the files is checked separately.
  EXPECT_TRUE(test::exists(first.dir() + "sample.net"));
  EXPECT_TRUE(test::exists(first.dir() + "sample.hbt"));
}

TEST(SampleNetwork, ImportsAndSectionsAsWritten) {
  test::TestDirectory importDir, home;
  // The import looks for its files in "file" below the import directory, so the sample is written
  // there and not in the directory itself.
  std::filesystem::create_directory(importDir.dir() + "file");
  writeSampleNetwork(importDir.dir() + "file/");
  const ImportedNetwork imported = importNetwork(home.dir(), importDir.dir(), sampleNetworkName);
  EXPECT_EQ(imported.nodeCount, sample().network.nodeCount());

  // The integer form is the stricter reading: a capacity or position beyond 16 bits would be
  // refused here.
  const RoadNetwork network = loadRoadNetwork(imported.workDir, ValueForm::integer16);
  ASSERT_EQ(network.linkCount(), sample().network.linkCount());
  for (int l = 1; l <= network.linkCount(); ++l) {
    EXPECT_EQ(network.links[l].to, sample().network.links[l].to) << "link " << l;
    EXPECT_FLOAT_EQ(network.links[l].lengthKm, sample().network.links[l].lengthKm) << "link " << l;
  }
  const ControlValues control = loadControlValues(imported.workDir + "stuur.var");
  EXPECT_EQ(control.x0, sample().control.x0);
  EXPECT_EQ(control.mapUnitsPerKm, sample().control.mapUnitsPerKm);
  const OdMatrix demand = loadOdMatrix(imported.workDir + "odmatrix", network.nodeCount());
  // The trips are whole numbers, so they survive being written and read back and can be compared
  // exactly.
  EXPECT_EQ(demand.trips, sample().demand.trips);

  const SectionSummary summary = adjustSections(imported.workDir, 0.5f);
  // No sample link is shorter than 1 km, so a section length of 0.5 km has to cut links and give
  // more sections than links.
  EXPECT_GT(summary.sectionCount, network.linkCount());
}

}  // namespace
}  // namespace qelt
