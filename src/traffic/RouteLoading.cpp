// Route loading by walking each route back from its destination.
#include "traffic/RouteLoading.h"

#include <cassert>

namespace qelt {

// Loads trips onto links by following the predecessors of a route tree from each destination back
// to the origin. The walk either adds to the flows directly or lists its additions, which are then
// applied in a separate pass.
void loadOriginRow(const RouteTree& tree, std::span<const float> demand, std::span<float> acc) {
  const std::size_t entries = tree.pred.size();
  assert(demand.size() >= entries);
  const int* pred = tree.pred.data();
  const int* predLink = tree.predLink.data();
  float* flow = acc.data();
  for (std::size_t j = 1; j < entries; ++j) {
    const float trips = demand[j];
    if (trips == 0) continue;
    for (int k = static_cast<int>(j); pred[k] != 0; k = pred[k]) {
      assert(static_cast<std::size_t>(predLink[k]) < acc.size());
      flow[predLink[k]] += trips;
    }
  }
}

void collectOriginRow(const RouteTree& tree, std::span<const float> demand,
                      std::vector<FlowAddition>& additions) {
  const std::size_t entries = tree.pred.size();
  assert(demand.size() >= entries);
  const int* pred = tree.pred.data();
  const int* predLink = tree.predLink.data();
  additions.clear();
  for (std::size_t j = 1; j < entries; ++j) {
    const float trips = demand[j];
    if (trips == 0) continue;
    // The predecessor is 0 at the origin and at unreached nodes, so the walk ends at the one and
    // never starts at the other. For 5 trips over nodes 1, 4, 7 it lists the link into 7, then the
    // link into 4.
    for (int k = static_cast<int>(j); pred[k] != 0; k = pred[k])
      additions.push_back({predLink[k], trips});
  }
}

void applyAdditions(std::span<const FlowAddition> additions, std::span<float> acc) {
  float* flow = acc.data();
  for (const FlowAddition& addition : additions) {
    assert(static_cast<std::size_t>(addition.link) < acc.size());
    flow[addition.link] += addition.trips;
  }
}

}  // namespace qelt
