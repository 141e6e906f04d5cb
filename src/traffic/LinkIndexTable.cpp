// Building and looking up the node-pair link table.
#include "traffic/LinkIndexTable.h"

#include <algorithm>
#include <string>

#include "shell/FatalError.h"

namespace qelt {

// Turns the link end lists into one array of out-links grouped by start node, and answers
// node-pair lookups from it by binary search. The constructor checks the ends first, since they
// serve as array indexes afterwards. It then groups the links by start node, sorts each group by
// end node and drops replaced links. The lookup relies on that order and on each end node
// occurring once per group.
LinkIndexTable::LinkIndexTable(int nodeCount, std::span<const int> from, std::span<const int> to)
    : nodeCount_(nodeCount) {
  if (nodeCount < 0) throw FatalError({}, "negative number of nodes " + std::to_string(nodeCount));
  if (from.size() != to.size()) throw FatalError({}, "link end lists of different lengths");
  linkCount_ = from.empty() ? 0 : static_cast<int>(from.size()) - 1;
  for (int i = 1; i <= linkCount_; ++i) {
    for (int node : {from[static_cast<std::size_t>(i)], to[static_cast<std::size_t>(i)]}) {
      if (node < 1 || node > nodeCount)
        throw FatalError({}, "link " + std::to_string(i) + " ends at node " + std::to_string(node) +
                                 ", not a node 1.." + std::to_string(nodeCount));
    }
  }

  // Counting sort by start node, links in order within each start node.
  const auto nodes = static_cast<std::size_t>(nodeCount);
  firstOut_.assign(nodes + 2, 0);
  // Counting one entry further on makes the running sum yield group starts. Start nodes 2, 1, 2 on
  // two nodes give 0, 0, 1, 2 and then 0, 0, 1, 3: node 1 owns [0, 1) and node 2 owns [1, 3).
  for (int i = 1; i <= linkCount_; ++i) ++firstOut_[static_cast<std::size_t>(from[i]) + 1];
  for (std::size_t a = 1; a <= nodes + 1; ++a) firstOut_[a] += firstOut_[a - 1];
  std::vector<OutLink> all(static_cast<std::size_t>(linkCount_));
  std::vector<int> fillAt(firstOut_.begin(), firstOut_.end() - 1);
  for (int i = 1; i <= linkCount_; ++i)
    all[static_cast<std::size_t>(fillAt[static_cast<std::size_t>(from[i])]++)] = {to[i], i};

  // Per start node: sort by end node (stable, so links stay in order), keep the last per end node.
  outLinks_.clear();
  outLinks_.reserve(all.size());
  std::vector<int> first(nodes + 2, 0);
  for (std::size_t a = 1; a <= nodes; ++a) {
    first[a] = static_cast<int>(outLinks_.size());
    auto begin = all.begin() + firstOut_[a];
    auto end = all.begin() + firstOut_[a + 1];
    std::stable_sort(begin, end, [](const OutLink& x, const OutLink& y) { return x.to < y.to; });
    for (auto it = begin; it != end; ++it) {
      // If links 4 and 7 both end at node 3 they stand in that order, so 4 is skipped and 7 is
      // kept.
      if (std::next(it) != end && std::next(it)->to == it->to) continue;
      outLinks_.push_back(*it);
    }
  }
  first[nodes + 1] = static_cast<int>(outLinks_.size());
  first[0] = 0;
  firstOut_ = std::move(first);
  outLinks_.shrink_to_fit();
}

int LinkIndexTable::link(int a, int b) const {
  // Guards the indexing of firstOut_; b needs no check, as an unknown end node simply matches no
  // entry.
  if (a < 1 || a > nodeCount_) return 0;
  const auto out = outLinks(a);
  const auto it = std::lower_bound(out.begin(), out.end(), b,
                                   [](const OutLink& entry, int node) { return entry.to < node; });
  return it != out.end() && it->to == b ? it->link : 0;
}

}  // namespace qelt
