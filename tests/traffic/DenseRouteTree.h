// The route search and route loading done literally on the dense node-pair table: the reference
// the fast search and loading are checked and measured against.
#pragma once

#include <span>
#include <vector>

namespace qelt::reference {

// The (N + 1) x (N + 1) table of link numbers, filled in link order (a later link on the same
// ordered node pair replaces the earlier one).
class DenseLinkTable {
 public:
  DenseLinkTable(int nodeCount, std::span<const int> from, std::span<const int> to);
  int nodeCount() const { return nodeCount_; }
  int link(int a, int b) const { return entries_[index(a, b)]; }

 private:
  std::size_t index(int a, int b) const {
    return static_cast<std::size_t>(a) * static_cast<std::size_t>(nodeCount_ + 1) +
           static_cast<std::size_t>(b);
  }
  int nodeCount_;
  std::vector<int> entries_;
};

// Labels and predecessors of one origin, nodes 1..N.
struct DenseRouteTree {
  std::vector<float> dist;  // 0..N
  std::vector<int> pred;    // 0..N
};

// The marked-list search: scan u over every j = 1..N through the table, relax with <=, choose
// the next node by the strictly smaller label from the bound 10^12 over j = 1..N. A node once
// scanned is skipped by later scans (never marked or changed again).
DenseRouteTree buildDenseRouteTree(int origin, std::span<const float> costs,
                                   const DenseLinkTable& table);

// For j = 1..N: walk back from j while pred(k) != 0, adding demand[j] to acc of the table's link
// from pred(k) to k.
void loadDenseOriginRow(std::span<const int> pred, std::span<const float> demand,
                        const DenseLinkTable& table, std::span<float> acc);

}  // namespace qelt::reference
