// The shortest-route search: Dijkstra's order on out-link lists with a 4-ary heap.
#include "traffic/RouteTree.h"

#include <bit>
#include <cassert>

namespace qelt {
namespace {

constexpr float kScanned = -1.0f;  // below every label

// Heap key: label bits above, node number below, so keys order by label, then node number.
std::uint64_t heapKey(float label, int node) {
  return (std::uint64_t{std::bit_cast<std::uint32_t>(label)} << 32) |
         static_cast<std::uint32_t>(node);
}
int keyNode(std::uint64_t key) {
  return static_cast<int>(key & 0xFFFFFFFFu);
}
float keyLabel(std::uint64_t key) {
  return std::bit_cast<float>(static_cast<std::uint32_t>(key >> 32));
}

void push(std::uint64_t* heap, std::uint32_t& size, std::uint64_t key) {
  std::uint32_t at = size++;
  while (at > 0) {
    const std::uint32_t parent = (at - 1) / 4;
    if (heap[parent] <= key) break;
    heap[at] = heap[parent];
    at = parent;
  }
  heap[at] = key;
}

// Removes the smallest key: the last key goes down from the top along the smaller children.
void popTop(std::uint64_t* heap, std::uint32_t& size) {
  const std::uint64_t key = heap[--size];
  if (size == 0) return;
  std::uint32_t at = 0;
  for (;;) {
    const std::uint32_t child = 4 * at + 1;
    std::uint32_t best;
    std::uint64_t bestKey;
    if (child + 3 < size) {
      // All four children: the smallest without branches, which the ordering makes unpredictable.
      const std::uint64_t k0 = heap[child], k1 = heap[child + 1];
      const std::uint64_t k2 = heap[child + 2], k3 = heap[child + 3];
      const std::uint32_t i01 = k1 < k0 ? child + 1 : child;
      const std::uint64_t m01 = k1 < k0 ? k1 : k0;
      const std::uint32_t i23 = k3 < k2 ? child + 3 : child + 2;
      const std::uint64_t m23 = k3 < k2 ? k3 : k2;
      best = m23 < m01 ? i23 : i01;
      bestKey = m23 < m01 ? m23 : m01;
    } else {
      if (child >= size) break;
      best = child;
      bestKey = heap[child];
      for (std::uint32_t next = child + 1; next < size; ++next) {
        const bool lower = heap[next] < bestKey;
        bestKey = lower ? heap[next] : bestKey;
        best = lower ? next : best;
      }
    }
    if (key <= bestKey) break;
    heap[at] = bestKey;
    at = best;
  }
  heap[at] = key;
}

}  // namespace

void buildRouteTree(int origin, std::span<const float> costs, const LinkIndexTable& table,
                    RouteSearchWorkspace& workspace, RouteTree& tree) {
  const int nodeCount = table.nodeCount();
  assert(origin >= 1 && origin <= nodeCount);
  assert(costs.size() >= static_cast<std::size_t>(table.linkCount()) + 1);
  const auto entries = static_cast<std::size_t>(nodeCount) + 1;

  tree.origin = origin;
  tree.dist.assign(entries, kUnreachedDistance);
  tree.pred.assign(entries, 0);
  tree.predLink.assign(entries, 0);
  tree.dist[0] = 0;
  // Every key comes from a label set over one out-link (or is the origin's).
  workspace.heap_.resize(static_cast<std::size_t>(table.pairCount()) + 1);
  workspace.label_.assign(entries, kUnreachedDistance);

  float* dist = tree.dist.data();
  int* pred = tree.pred.data();
  int* predLink = tree.predLink.data();
  const float* cost = costs.data();
  std::uint64_t* heap = workspace.heap_.data();
  float* label = workspace.label_.data();

  std::uint32_t size = 0;
  label[origin] = 0;
  push(heap, size, heapKey(0, origin));
  while (size > 0) {
    const std::uint64_t top = heap[0];
    popTop(heap, size);
    const int u = keyNode(top);
    if (label[u] == kScanned) continue;  // an older key of a node already scanned
    const float labelU = keyLabel(top);
    label[u] = kScanned;
    dist[u] = labelU;

    for (const OutLink& out : table.outLinks(u)) {
      const float k = cost[out.link];
      // 0 is no link. A negative or NaN cost, which the readers refuse, is passed over too: it
      // could lower a label below the mark of a scanned node and scan that node again.
      if (!(k > 0)) continue;
      const int j = out.to;
      // A scanned node's -1 fails this test: it is never marked or changed again.
      const float offered = labelU + k;
      if (!(offered <= label[j])) continue;
      label[j] = offered;
      pred[j] = u;
      predLink[j] = out.link;
      push(heap, size, heapKey(offered, j));
    }
  }
}

RouteTree buildRouteTree(int origin, std::span<const float> costs, const LinkIndexTable& table) {
  RouteSearchWorkspace workspace;
  RouteTree tree;
  buildRouteTree(origin, costs, table, workspace, tree);
  return tree;
}

}  // namespace qelt
