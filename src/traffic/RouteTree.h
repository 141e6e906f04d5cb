// The tree of shortest routes from one origin over the current link costs.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "traffic/LinkIndexTable.h"

namespace qelt {

// The label of a node the search never reaches.
inline constexpr float kUnreachedDistance = 100000000.0f;

// The shortest-route tree of one origin. Per-node arrays of N + 1 entries, nodes 1..N; entry 0
// is 0. Costs are in the units of the link costs given (minutes).
struct RouteTree {
  int origin = 0;
  std::vector<float> dist;  // cost of the best route from the origin; kUnreachedDistance if none
  std::vector<int> pred;    // node before n on that route; 0 for the origin and unreached nodes
  std::vector<int>
      predLink;  // the link from pred(n) to n (LinkIndexTable::link); 0 where pred is 0
};

// The working memory of buildRouteTree: kept between calls so that repeated searches allocate
// nothing. One per thread; searches with separate workspaces may run at the same time.
class RouteSearchWorkspace {
 public:
  RouteSearchWorkspace() = default;

 private:
  friend void buildRouteTree(int origin, std::span<const float> costs, const LinkIndexTable& table,
                             RouteSearchWorkspace& workspace, RouteTree& tree);
  // A 4-ary min-heap of (label, node number) keys packed into one integer (the bits of a
  // non-negative float order as the float does). A node gets a new key whenever its label is
  // set; keys of nodes already scanned are passed over when they come to the top.
  std::vector<std::uint64_t> heap_;
  std::vector<float> label_;  // per node: the label while it waits, -1 once scanned
};

// Fills `tree` with the shortest routes from `origin` (1..N) over costs[l] for link l (an array
// of L + 1 entries; index 0 unused). A cost of exactly 0 stands for a missing link; so does a
// negative or NaN cost, which no reader lets through, so that the search stays within its
// bounds on any costs it is given.
//
// The tree is exactly that of the label-correcting search on the dense node-pair table, label by
// label and predecessor by predecessor in single precision: labels start at kUnreachedDistance;
// a step u -> j with cost k sets dist(j) = dist(u) + k and pred(j) = u whenever
// dist(u) + k <= dist(j) (an equal label also takes the new predecessor); the next node scanned
// is the marked one with the smallest label, the lowest node number among equal labels. A node
// once scanned is never marked or changed again. Below labels of 2^18 that rule changes nothing
// for costs of at least 0.01; above, where label + 0.01 == label in single precision, it keeps the
// search finite and pred a tree (two nodes joined both ways would otherwise re-mark each other
// for ever).
//
// Done with the out-link lists of `table` and a 4-ary heap: O((N + L) log L).
void buildRouteTree(int origin, std::span<const float> costs, const LinkIndexTable& table,
                    RouteSearchWorkspace& workspace, RouteTree& tree);

// The same, allocating its own workspace and tree.
RouteTree buildRouteTree(int origin, std::span<const float> costs, const LinkIndexTable& table);

}  // namespace qelt
