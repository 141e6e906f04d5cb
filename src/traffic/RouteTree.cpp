// The shortest-route search: Dijkstra's order on out-link lists with a 4-ary heap.
#include "traffic/RouteTree.h"

#include <bit>
#include <cassert>

namespace qelt {
namespace {

constexpr std::int32_t kUnlabelled = -1;
constexpr std::int32_t kScanned = -2;

// Heap key: label bits above, node number below. Labels are never negative, and for
// non-negative floats (infinity included) the bit patterns order as the values.
std::uint64_t heapKey(float label, int node) {
  return (std::uint64_t{std::bit_cast<std::uint32_t>(label)} << 32) | static_cast<std::uint32_t>(node);
}
int keyNode(std::uint64_t key) { return static_cast<int>(key & 0xFFFFFFFFu); }
float keyLabel(std::uint64_t key) { return std::bit_cast<float>(static_cast<std::uint32_t>(key >> 32)); }

// Moves the key at index `at` up to its place; keys of the nodes passed record their new index.
void siftUp(std::uint64_t* heap, std::int32_t* place, std::uint32_t at, std::uint64_t key) {
  while (at > 0) {
    const std::uint32_t parent = (at - 1) / 4;
    const std::uint64_t parentKey = heap[parent];
    if (parentKey <= key) break;
    heap[at] = parentKey;
    place[keyNode(parentKey)] = static_cast<std::int32_t>(at);
    at = parent;
  }
  heap[at] = key;
  place[keyNode(key)] = static_cast<std::int32_t>(at);
}

// Puts `key` in at index `at` (a hole) and moves it down to its place in a heap of `size` keys.
void siftDown(std::uint64_t* heap, std::int32_t* place, std::uint32_t size, std::uint32_t at,
              std::uint64_t key) {
  for (;;) {
    const std::uint32_t firstChild = 4 * at + 1;
    if (firstChild >= size) break;
    std::uint32_t best = firstChild;
    std::uint64_t bestKey = heap[firstChild];
    const std::uint32_t endChild = firstChild + 4 < size ? firstChild + 4 : size;
    for (std::uint32_t child = firstChild + 1; child < endChild; ++child) {
      if (heap[child] < bestKey) {
        best = child;
        bestKey = heap[child];
      }
    }
    if (key <= bestKey) break;
    heap[at] = bestKey;
    place[keyNode(bestKey)] = static_cast<std::int32_t>(at);
    at = best;
  }
  heap[at] = key;
  place[keyNode(key)] = static_cast<std::int32_t>(at);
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
  workspace.heap_.resize(entries);
  workspace.place_.assign(entries, kUnlabelled);

  float* dist = tree.dist.data();
  int* pred = tree.pred.data();
  int* predLink = tree.predLink.data();
  const float* cost = costs.data();
  std::uint64_t* heap = workspace.heap_.data();
  std::int32_t* place = workspace.place_.data();

  dist[origin] = 0;
  heap[0] = heapKey(0, origin);
  place[origin] = 0;
  std::uint32_t size = 1;

  while (size > 0) {
    const std::uint64_t top = heap[0];
    const int u = keyNode(top);
    const float labelU = keyLabel(top);
    place[u] = kScanned;
    if (--size > 0) siftDown(heap, place, size, 0, heap[size]);

    for (const OutLink& out : table.outLinks(u)) {
      const float k = cost[out.link];
      if (k == 0) continue;  // no link
      assert(k > 0 || k != k);
      const int j = out.to;
      const std::int32_t at = place[j];
      if (at == kScanned) continue;
      const float label = labelU + k;
      if (!(label <= dist[j])) continue;
      const bool lower = label < dist[j];
      dist[j] = label;
      pred[j] = u;
      predLink[j] = out.link;
      if (at == kUnlabelled) {
        siftUp(heap, place, size, heapKey(label, j));
        ++size;
      } else if (lower) {
        siftUp(heap, place, static_cast<std::uint32_t>(at), heapKey(label, j));
      }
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
