// The node-pair link table: lookups, the later of two links on one pair, large link numbers.
#include <gtest/gtest.h>

#include <vector>

#include "shell/FatalError.h"
#include "traffic/LinkIndexTable.h"

namespace qelt {
namespace {

//   1 --1--> 2 --2--> 3
//   ^        |
//   +---3----+   and link 4 again from 2 to 3
const std::vector<int> kFrom = {0, 1, 2, 2, 2};
// Entry 0 of both lists is filler, so an index is a link number.
const std::vector<int> kTo = {0, 2, 3, 1, 3};

TEST(LinkIndexTable, FindsTheLinkOfEachOrderedPairAndZeroElsewhere) {
  const LinkIndexTable table(3, kFrom, kTo);
  EXPECT_EQ(table.link(1, 2), 1);
  EXPECT_EQ(table.link(2, 1), 3);
  EXPECT_EQ(table.link(1, 3), 0) << "no link from 1 to 3";
  EXPECT_EQ(table.link(3, 2), 0) << "links are one-way";
  // Node numbers outside 1..3 are answered with 0, like a pair that has no link.
  EXPECT_EQ(table.link(0, 1), 0) << "node 0 has no links";
  EXPECT_EQ(table.link(4, 1), 0) << "node outside the network";
  // The replaced link 2 is still counted here, whereas pairCount in the next test gives 3.
  EXPECT_EQ(table.linkCount(), 4);
}

TEST(LinkIndexTable, LaterLinkOnTheSamePairReplacesTheEarlier) {
  const LinkIndexTable table(3, kFrom, kTo);
  EXPECT_EQ(table.link(2, 3), 4);
  const auto out = table.outLinks(2);
  ASSERT_EQ(out.size(), 2u) << "one out-link per end node";
  EXPECT_EQ(table.pairCount(), 3);
  EXPECT_EQ(out[0].to, 1);
  EXPECT_EQ(out[0].link, 3);
  EXPECT_EQ(out[1].to, 3);
  EXPECT_EQ(out[1].link, 4);
}

TEST(LinkIndexTable, OutLinksAreSortedByEndNode) {
  // Links 2 and 4 both run from 1 to 2, so only link 4 remains. Sorted by end node, the survivors
  // are 4, 5, 3 and 1.
  const std::vector<int> from = {0, 1, 1, 1, 1, 1};
  const std::vector<int> to = {0, 5, 2, 4, 2, 3};
  const LinkIndexTable table(5, from, to);
  std::vector<int> ends;
  std::vector<int> links;
  for (const OutLink& out : table.outLinks(1)) {
    ends.push_back(out.to);
    links.push_back(out.link);
  }
  EXPECT_EQ(ends, (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(links, (std::vector<int>{4, 5, 3, 1}));
  EXPECT_TRUE(table.outLinks(5).empty());
}

TEST(LinkIndexTable, HoldsLinkNumbersBeyondSixteenBits) {
  // A ring of 40000 nodes: link i runs from i to i + 1.
  constexpr int kNodes = 40000;
  std::vector<int> from(kNodes + 1, 0);
  std::vector<int> to(kNodes + 1, 0);
  for (int i = 1; i <= kNodes; ++i) {
    from[i] = i;
    // The remainder closes the ring: 39999 leads to 40000, and 40000 leads back to 1. Both links
    // tested lie above 32767, the largest signed number of sixteen bits.
    to[i] = i % kNodes + 1;
  }
  const LinkIndexTable table(kNodes, from, to);
  EXPECT_EQ(table.link(39999, 40000), 39999);
  EXPECT_EQ(table.link(40000, 1), 40000);
}

TEST(LinkIndexTable, RefusesALinkToANodeOutsideTheNetwork) {
  // Link 1 is valid and link 2 starts at a valid node, so the message must single out the end of
  // link 2.
  const std::vector<int> from = {0, 1, 3};
  const std::vector<int> to = {0, 2, 4};
  try {
    LinkIndexTable table(3, from, to);
    FAIL() << "no error for node 4 of 3";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.problem(), "link 2 ends at node 4, not a node 1..3");
  }
}

TEST(LinkIndexTable, EmptyNetworkHasNoLinks) {
  // A list holding just the filler entry means zero links, though nodes 1 and 2 exist and may be
  // asked about.
  const LinkIndexTable table(2, std::vector<int>{0}, std::vector<int>{0});
  EXPECT_EQ(table.linkCount(), 0);
  EXPECT_EQ(table.link(1, 2), 0);
  EXPECT_TRUE(table.outLinks(1).empty());
}

}  // namespace
}  // namespace qelt
