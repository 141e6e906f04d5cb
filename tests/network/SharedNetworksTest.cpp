// Import and sectioning of the published test networks (skipped where they are absent).
#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

#include "TestFiles.h"
#include "network/AdjustSections.h"
#include "network/ImportNetwork.h"
#include "network/RoadNetwork.h"
#include "support/SharedNetworks.h"

namespace qelt {
namespace {

// A network's size, its total demand, and its sectioned size at 0.5 km, as published with it.
struct SharedNetwork {
  const char* name;
  int nodes;
  int links;
  // The sum over the whole matrix is checked to one part in a million, so the 360600 trips of
  // siouxfls may be off by 0.36.
  double totalTrips;
  // Cutting a link in two adds one node and one section, so both counts grow by the same number:
  // siouxfls goes from 24 nodes to 264 and from 76 links to 316, 240 more each, while friedrch
  // stays at 224 and 523.
  int sectionedNodes;
  int sections;
};

class SharedNetworksTest : public ::testing::TestWithParam<SharedNetwork> {};

TEST_P(SharedNetworksTest, ImportsAndSectionsToThePublishedCounts) {
  const SharedNetwork& expected = GetParam();
  if (!test::hasSharedNetwork(expected.name))
    GTEST_SKIP() << test::absentSharedNetwork(expected.name);

  test::TestDirectory home;
  std::filesystem::create_directories(home.path() / "import" / "file");
  test::addSharedNetwork(home.path(), expected.name);

  const ImportedNetwork imported = importNetwork(home.dir(), home.dir() + "import/", expected.name);
  EXPECT_EQ(imported.nodeCount, expected.nodes);
  EXPECT_EQ(imported.linkCount, expected.links);

  const RoadNetwork network = loadRoadNetwork(imported.workDir, ValueForm::integer16);
  EXPECT_EQ(network.linkCount(), expected.links);
  const OdMatrix demand = loadOdMatrix(imported.workDir + "odmatrix", network.nodeCount());
  const double total = std::accumulate(demand.trips.begin(), demand.trips.end(), 0.0);
  EXPECT_NEAR(total, expected.totalTrips, expected.totalTrips * 1e-6);
  // The values read are dropped: this step only shows that the control file loads, since an
  // exception would fail the test.
  loadControlValues(imported.workDir + "stuur.var");

  // Has to run before the loads below, which take the sectioned network and its table from the
  // same working directory.
  const SectionSummary summary = adjustSections(imported.workDir, 0.5f);
  EXPECT_EQ(summary.nodeCount, expected.sectionedNodes);
  EXPECT_EQ(summary.sectionCount, expected.sections);
  const RoadNetwork sectioned = loadSectionedNetwork(imported.workDir, ValueForm::integer16);
  EXPECT_EQ(sectioned.nodeCount(), expected.sectionedNodes);
  loadSectionTable(imported.workDir + "schakels.tmp", sectioned.linkCount());
}

// The network name becomes the suffix of the test name, where GoogleTest allows only letters,
// digits and underscores, and no name twice.
INSTANTIATE_TEST_SUITE_P(Published, SharedNetworksTest,
                         ::testing::Values(SharedNetwork{"siouxfls", 24, 76, 360600, 264, 316},
                                           SharedNetwork{"friedrch", 224, 523, 11205.1, 224, 523},
                                           SharedNetwork{"anaheim", 416, 914, 104694.4, 1105, 1603},
                                           SharedNetwork{"chicagsk", 933, 2950, 1260907.44, 24477,
                                                         26494}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace qelt
