// The node-pair link table of the assignment and the message simulation, held as sorted out-links.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace qelt {

// One entry of a node's out-links: the link's end node and its number.
struct OutLink {
  int to = 0;
  int link = 0;
};

// For every ordered node pair (a, b) the number of the link from a to b, 0 where there is none.
// Filled in link order, so when several links join one ordered pair the last of them is the
// pair's link; the earlier ones are not found here and carry no route. Link numbers are 32-bit.
//
// Held as each node's out-links sorted by end node, one per end node (memory in the order of
// N + L, not (N + 1)^2): the same lists serve the lookup and the route search.
class LinkIndexTable {
 public:
  LinkIndexTable() = default;
  // Nodes 1..nodeCount; link i runs from from[i] to to[i] for i = 1..L (index 0 of both is
  // unused, as in all per-link arrays). An end node outside 1..nodeCount is a FatalError naming
  // the link and the node.
  LinkIndexTable(int nodeCount, std::span<const int> from, std::span<const int> to);

  int nodeCount() const { return nodeCount_; }
  // L: every link given, including those a later link replaced.
  int linkCount() const { return linkCount_; }

  // The node pairs that have a link: the entries of all out-link lists together.
  int pairCount() const { return static_cast<int>(outLinks_.size()); }

  // The link from a to b, 0 where there is none (also for node numbers outside 1..N).
  int link(int a, int b) const;
  // The out-links of node a (1..N) in increasing order of end node.
  std::span<const OutLink> outLinks(int a) const {
    return {outLinks_.data() + firstOut_[static_cast<std::size_t>(a)],
            outLinks_.data() + firstOut_[static_cast<std::size_t>(a) + 1]};
  }

 private:
  int nodeCount_ = 0;
  int linkCount_ = 0;
  std::vector<int> firstOut_ =
      std::vector<int>(2, 0);  // node a's out-links: [firstOut_[a], firstOut_[a + 1])
  std::vector<OutLink> outLinks_;
};

}  // namespace qelt
