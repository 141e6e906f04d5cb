// Section-length adjustment: section counts, intermediate nodes and their numbers, the layouts
// of the sectioned files, and the scratch files.
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "network/AdjustSections.h"
#include "shell/DataWriter.h"
#include "shell/FatalError.h"

namespace qelt {
namespace {

using test::readFile;

// A working directory holding "knopen" and "schakels" written from `network`.
class WorkDir {
 public:
  // Writes a count and then one line per record, starting at index 1 because entry 0 of both lists
  // is an unused one. The tests thus feed the adjustment real files, as a working directory would
  // hold them.
  explicit WorkDir(const RoadNetwork& network) {
    DataWriter knopen(dir() + "knopen");
    knopen.writeNumber(network.nodeCount());
    for (int i = 1; i <= network.nodeCount(); ++i) {
      // The zone separator keeps the line open for the next number; a call without it ends the
      // line.
      knopen.writeNumber(network.nodes[i].x, Separator::zone);
      knopen.writeNumber(network.nodes[i].y);
    }
    knopen.close();
    DataWriter schakels(dir() + "schakels");
    schakels.writeNumber(network.linkCount());
    for (int l = 1; l <= network.linkCount(); ++l) {
      const Link& k = network.links[l];
      // The members are of mixed types, so they are widened to double to fit one list. Their order
      // is the column order of the file; the eighth value is written apart because it ends the
      // line.
      for (double value : {double(k.from), double(k.to), double(k.value3), double(k.capacity),
                           double(k.tMin), double(k.lengthKm), double(k.value7)}) {
        schakels.writeNumber(value, Separator::zone);
      }
      schakels.writeNumber(k.value8);
    }
    schakels.close();
  }
  std::string dir() const { return temp_.dir(); }

 private:
  // Constructed before the constructor body runs, which already writes into this directory.
  test::TestDirectory temp_;
};

// Appends behind the unused entry 0 of a new network, so the first node and link given become
// number 1.
RoadNetwork networkOf(std::vector<Node> nodes, std::vector<Link> links) {
  RoadNetwork network;
  network.nodes.insert(network.nodes.end(), nodes.begin(), nodes.end());
  network.links.insert(network.links.end(), links.begin(), links.end());
  return network;
}

// Fixed values for what the adjustment should pass on untouched; the tests count on capacity 1000,
// Tmin 1.5 and the values 3, 7 and 8.
Link linkOf(int from, int to, float lengthKm) {
  return Link{from, to, 3, 1000, 1.5f, lengthKm, 7, 8};
}

// The number of sections one link of the given length is cut into at the given section length.
int sectionsOf(float lengthKm, float sectionLengthKm) {
  // The node positions do not matter here: the count follows from the length in km stored with the
  // link, not from the distance on the map.
  WorkDir work(networkOf({{0, 0}, {100, 70}}, {linkOf(1, 2, lengthKm)}));
  return adjustSections(work.dir(), sectionLengthKm).sectionCount;
}

TEST(AdjustSections, CutsALinkIntoTheNearestWholeNumberOfSectionsHalvesToEven) {
  EXPECT_EQ(sectionsOf(1.2f, 0.5f), 2) << "2.4 rounds to 2";
  EXPECT_EQ(sectionsOf(0.2f, 0.5f), 1) << "0.4 rounds to 0, raised to 1";
  // 1.25, 1.75 and 0.5 are exact in binary, so 2.5 and 3.5 are true ties. Rounding halves upwards
  // would give 3 here but also 4 for the next case, so this is the one that tells the two rules
  // apart.
  EXPECT_EQ(sectionsOf(1.25f, 0.5f), 2) << "2.5 rounds to the even 2";
  EXPECT_EQ(sectionsOf(1.75f, 0.5f), 4) << "3.5 rounds to the even 4";
  EXPECT_EQ(sectionsOf(0.0f, 0.5f), 1) << "a link of no length is one section";
  EXPECT_EQ(sectionsOf(3.0f, 1.0f), 3);
}

TEST(AdjustSections, GivesEachSectionItsShareOfTheLengthAndItsLinksOtherValues) {
  WorkDir work(networkOf({{10, 20}, {30, 60}}, {linkOf(1, 2, 1.2f)}));
  // 1.2 / 0.5 = 2.4 gives two sections, so one node is added to the two existing ones and gets
  // number 3.
  const SectionSummary summary = adjustSections(work.dir(), 0.5f);
  EXPECT_EQ(summary.nodeCount, 3);
  EXPECT_EQ(summary.sectionCount, 2);

  const RoadNetwork sectioned = loadSectionedNetwork(work.dir(), ValueForm::real);
  EXPECT_FLOAT_EQ(sectioned.nodes[3].x, 20.0f) << "the new node lies in the middle";
  EXPECT_FLOAT_EQ(sectioned.nodes[3].y, 40.0f);
  for (int k = 1; k <= 2; ++k) {
    const Link& section = sectioned.links[k];
    // The length of a section is the link length over the count, 1.2 / 2 = 0.6, and not the 0.5
    // asked for.
    EXPECT_FLOAT_EQ(section.lengthKm, 0.6f) << "section " << k;
    EXPECT_FLOAT_EQ(section.tMin, 1.5f) << "a section keeps its link's whole Tmin";
    EXPECT_FLOAT_EQ(section.capacity, 1000.0f);
    // One sum for the three values that are passed on: 3 + 7 + 8.
    EXPECT_FLOAT_EQ(section.value3 + section.value7 + section.value8, 18.0f);
  }
  // Values 1 to 4 at zone starts, the fourth followed only by its blank, then values 5 to 8.
  EXPECT_EQ(
      readFile(work.dir() + "schakels.sec"),
      " 2 \r\n"
      " 1             3             3             1000  1.5     .6            7             8 \r\n"
      " 3             2             3             1000  1.5     .6            7             8 "
      "\r\n");
  // From node, to node, parent link and section count. There is no count line in front, so whoever
  // loads this table has to say how many records to expect.
  EXPECT_EQ(readFile(work.dir() + "schakels.tmp"),
            " 1             3             1             2 \r\n"
            " 3             2             1             2 \r\n");
}

TEST(AdjustSections, NumbersIntermediateNodesOnFromNInLinkOrder) {
  //   1 (0,0) --- 5 --- 6 --- 2 (90,0)
  //   3 (0,90) -- 7 --- 8 --- 4 (90,90)
  WorkDir work(
      networkOf({{0, 0}, {90, 0}, {0, 90}, {90, 90}}, {linkOf(1, 2, 1.5f), linkOf(3, 4, 1.5f)}));
  // 1.5 / 0.5 = 3 sections per link, which takes two new nodes each: 4 + 2 * 2 = 8 nodes and 2 * 3
  // = 6 sections.
  const SectionSummary summary = adjustSections(work.dir(), 0.5f);
  EXPECT_EQ(summary.nodeCount, 8);
  EXPECT_EQ(summary.sectionCount, 6);

  const RoadNetwork sectioned = loadSectionedNetwork(work.dir(), ValueForm::real);
  // The new nodes follow the highest existing number, 4: link 1 takes 5 and 6, link 2 goes on with
  // 7 and 8. The outer ends keep their own numbers.
  const int expected[][2] = {{1, 5}, {5, 6}, {6, 2}, {3, 7}, {7, 8}, {8, 4}};
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(sectioned.links[k].from, expected[k - 1][0]) << "section " << k;
    EXPECT_EQ(sectioned.links[k].to, expected[k - 1][1]) << "section " << k;
  }
  // Node 6 is the second point on link 1, two steps of 90 / 3 from x = 0.
  EXPECT_FLOAT_EQ(sectioned.nodes[6].x, 60.0f);
  EXPECT_FLOAT_EQ(sectioned.nodes[7].y, 90.0f);

  const std::vector<SectionRecord> table = loadSectionTable(work.dir() + "schakels.tmp", 6);
  // Sections 1 to 3 belong to link 1, so the fourth is the first one of link 2.
  EXPECT_EQ(table[4].link, 2);
  EXPECT_EQ(table[4].sectionCount, 3);
}

TEST(AdjustSections, MovesTheRunningPointBySinglePrecisionAdditions) {
  // dx = 100 / 3 in single precision is 33.333332; twice that is 66.666664, written 66.66666
  // (a double calculation would give 66.66667).
  WorkDir work(networkOf({{0, 0}, {100, 0}}, {linkOf(1, 2, 1.5f)}));
  adjustSections(work.dir(), 0.5f);
  // Compared as text because a comparison with a tolerance would hide a difference in the last
  // digit. The original nodes come first and the new ones after them.
  EXPECT_EQ(readFile(work.dir() + "knopen.sec"),
            " 4 \r\n"
            " 0             0 \r\n"
            " 100           0 \r\n"
            " 33.33333      0 \r\n"
            " 66.66666      0 \r\n");
}

TEST(AdjustSections, CopiesANetworkWithoutSplitsUnchanged) {
  // The quotients 0.6, 1.2 and 1.4 each round to 1, so no link is cut.
  WorkDir work(
      networkOf({{100, 50}, {123.4f, 50}, {100, 120}},
                {linkOf(1, 2, 0.3f), linkOf(2, 3, 0.6f), Link{3, 1, 2, 800, 2, 0.7f, 0, 0}}));
  adjustSections(work.dir(), 0.5f);
  EXPECT_EQ(readFile(work.dir() + "knopen.sec"), readFile(work.dir() + "knopen"));

  const RoadNetwork network = loadRoadNetwork(work.dir(), ValueForm::real);
  const RoadNetwork sectioned = loadSectionedNetwork(work.dir(), ValueForm::real);
  ASSERT_EQ(sectioned.linkCount(), network.linkCount());
  const std::vector<SectionRecord> table =
      loadSectionTable(work.dir() + "schakels.tmp", network.linkCount());
  // With one section per link, section and link numbers coincide, and the same index serves the
  // network, the sectioned network and the table.
  for (int l = 1; l <= network.linkCount(); ++l) {
    const Link& link = network.links[l];
    const Link& section = sectioned.links[l];
    EXPECT_EQ(section.from, link.from);
    EXPECT_EQ(section.to, link.to);
    EXPECT_FLOAT_EQ(section.lengthKm, link.lengthKm);
    EXPECT_FLOAT_EQ(section.capacity, link.capacity);
    EXPECT_EQ(table[l].from, link.from);
    EXPECT_EQ(table[l].to, link.to);
    EXPECT_EQ(table[l].link, l);
    EXPECT_EQ(table[l].sectionCount, 1);
  }
}

TEST(AdjustSections, DeletesTheNodeScratchFileAndKeepsTheSectionTable) {
  WorkDir work(networkOf({{0, 0}, {100, 70}}, {linkOf(1, 2, 1.2f)}));
  adjustSections(work.dir(), 0.5f);
  EXPECT_FALSE(test::exists(work.dir() + "knopen.tmp"));
  // The table has to outlive the run: buildSectionTravelTimes reads it to share out the travel
  // times.
  EXPECT_TRUE(test::exists(work.dir() + "schakels.tmp"));
}

TEST(AdjustSections, RewritesTheSectionedFilesOnEveryRun) {
  WorkDir work(networkOf({{0, 0}, {100, 70}}, {linkOf(1, 2, 1.2f)}));
  // The first run cuts 1.2 km into six sections, the second into two; records left over from the
  // first would show in the count.
  adjustSections(work.dir(), 0.2f);
  const SectionSummary summary = adjustSections(work.dir(), 0.5f);
  EXPECT_EQ(loadSectionedNetwork(work.dir(), ValueForm::real).linkCount(), summary.sectionCount);
  EXPECT_EQ(summary.sectionCount, 2);
}

TEST(AdjustSections, ReportsEachLinkBeforeCuttingIt) {
  // The third link gives 0.1 / 0.5 = 0.2 and stays whole, yet it must be reported like the others.
  WorkDir work(
      networkOf({{0, 0}, {100, 70}}, {linkOf(1, 2, 1.2f), linkOf(2, 1, 1.2f), linkOf(1, 2, 0.1f)}));
  std::vector<int> seen;
  adjustSections(work.dir(), 0.5f, [&](int link, int linkCount) {
    EXPECT_EQ(linkCount, 3);
    seen.push_back(link);
  });
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(SectionAdjustment, GoesLinkByLink) {
  WorkDir work(networkOf({{0, 0}, {100, 70}}, {linkOf(1, 2, 1.2f), linkOf(2, 1, 1.6f)}));
  // The same work in steps: call adjustNextLink until isDone, then finish for the totals. This
  // lets a caller act between two links.
  SectionAdjustment adjustment(work.dir(), 0.5f);
  EXPECT_EQ(adjustment.linkCount(), 2);
  // Names the link about to be cut, counting from 1; asking does not move it on, adjustNextLink
  // does.
  EXPECT_EQ(adjustment.nextLink(), 1);
  adjustment.adjustNextLink();
  EXPECT_EQ(adjustment.nextLink(), 2);
  EXPECT_FALSE(adjustment.isDone());
  adjustment.adjustNextLink();
  EXPECT_TRUE(adjustment.isDone());
  const SectionSummary summary = adjustment.finish();
  // A link cut into n sections adds n - 1 nodes: 2.4 rounds to 2 and adds one, 3.2 rounds to 3 and
  // adds two.
  EXPECT_EQ(summary.nodeCount, 2 + 1 + 2);
  EXPECT_EQ(summary.sectionCount, 2 + 3);
}

TEST(AdjustSections, RefusesASectionLengthThatIsNotPositiveBeforeWritingAnything) {
  WorkDir work(networkOf({{0, 0}, {100, 70}}, {linkOf(1, 2, 1.2f)}));
  // Taken once before the loop, so after either refusal the directory must still equal its first
  // state; the length has to be checked before an output file is opened.
  const auto before = test::snapshot(work.dir());
  for (float length : {0.0f, -0.5f}) {
    EXPECT_THROW(adjustSections(work.dir(), length), FatalError) << length;
    EXPECT_EQ(test::snapshot(work.dir()), before) << length;
  }
}

TEST(AdjustSections, RefusesALinkToANodeThatDoesNotExist) {
  // Link 1 is valid and only link 2 points past the last node, so checking the first link would
  // not be enough.
  WorkDir work(networkOf({{0, 0}, {100, 70}}, {linkOf(1, 2, 1.2f), linkOf(2, 3, 1.2f)}));
  // A try block instead of EXPECT_THROW, because the path and text of the error are examined as
  // well; getting past the call counts as a failure.
  try {
    adjustSections(work.dir(), 0.5f);
    ADD_FAILURE() << "no error";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.path(), work.dir() + "schakels");
    EXPECT_EQ(error.problem(), "link 2: node 3 is not a node of the network (1 to 2)");
  }
  // The nodes are checked before output starts, so the valid first link has left no file either.
  EXPECT_FALSE(test::exists(work.dir() + "knopen.sec"));
}

}  // namespace
}  // namespace qelt
