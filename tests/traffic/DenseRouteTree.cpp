// The literal dense search and loading, step by step as the procedure reads.
#include "DenseRouteTree.h"

namespace qelt::reference {

// Finds the routes from one origin by scanning full rows of the node-pair table, then loads demand
// by walking each route back over the same table. Link numbers index both costs and acc, so all of
// them must share one numbering from 1. Table entry 0 means no link. Each backward walk stops at
// predecessor 0, so the predecessors must hold no cycle.
DenseLinkTable::DenseLinkTable(int nodeCount, std::span<const int> from, std::span<const int> to)
    : nodeCount_(nodeCount),
      entries_(static_cast<std::size_t>(nodeCount + 1) * static_cast<std::size_t>(nodeCount + 1),
               0) {
  for (std::size_t i = 1; i < from.size(); ++i)
    entries_[index(from[i], to[i])] = static_cast<int>(i);
}

DenseRouteTree buildDenseRouteTree(int origin, std::span<const float> costs,
                                   const DenseLinkTable& table) {
  const int n = table.nodeCount();
  DenseRouteTree tree;
  tree.dist.assign(static_cast<std::size_t>(n) + 1, 100000000.0f);
  tree.pred.assign(static_cast<std::size_t>(n) + 1, 0);
  tree.dist[0] = 0;
  std::vector<float> mark(static_cast<std::size_t>(n) + 1, 0);
  std::vector<bool> scanned(static_cast<std::size_t>(n) + 1, false);
  std::vector<float>& dist = tree.dist;
  std::vector<int>& pred = tree.pred;

  dist[origin] = 0;
  mark[origin] = 1;
  int u = origin;
  for (;;) {
    scanned[u] = true;
    for (int j = 1; j <= n; ++j) {
      // A pair without a link reads costs[0], which must therefore be 0 for the skip to work. A
      // real link of cost 0 is skipped too.
      const float k = costs[table.link(u, j)];
      if (k == 0) continue;
      if (scanned[j]) continue;
      // On equal labels the node scanned later becomes the predecessor. The origin is already
      // scanned, so its predecessor stays 0.
      if (dist[u] + k <= dist[j]) {
        dist[j] = dist[u] + k;
        mark[j] = 1;
        pred[j] = u;
      }
    }
    mark[u] = 0;
    float best = 1000000000000.0f;
    int chosen = 0;
    for (int j = 1; j <= n; ++j) {
      // The strict comparison gives equal labels to the lowest node number.
      if (mark[j] == 1 && dist[j] < best) {
        best = dist[j];
        chosen = j;
      }
    }
    if (chosen == 0) break;
    u = chosen;
  }
  return tree;
}

void loadDenseOriginRow(std::span<const int> pred, std::span<const float> demand,
                        const DenseLinkTable& table, std::span<float> acc) {
  const int n = table.nodeCount();
  for (int j = 1; j <= n; ++j) {
    int k = j;
    // Demand to the origin itself or to an unreached node is dropped, since the walk ends at once.
    while (pred[k] != 0) {
      const int p = pred[k];
      const int l = table.link(p, k);
      if (l > 0) acc[l] += demand[j];
      k = p;
    }
  }
}

}  // namespace qelt::reference
