// Loading one origin's row of trips onto its shortest-route tree.
#pragma once

#include <span>
#include <vector>

#include "traffic/RouteTree.h"

namespace qelt {

// Adds the trips demand[j] (j = 1..N; an array of N + 1 entries) to acc[l] (L + 1 entries) for
// every link l on the route of `tree` to destination j. Trips to the origin itself and to nodes
// the tree does not reach are dropped.
//
// Every acc[l] receives its additions in exactly the order of the route walk done destination
// by destination, j = 1..N, each route from j back to the origin, so the single-precision sums are
// those of that walk bit for bit. Zero trips are passed over (adding 0 changes no sum; acc starts
// at 0 and never holds -0). The tree edges come from tree.predLink, so no table lookup is needed.
void loadOriginRow(const RouteTree& tree, std::span<const float> demand, std::span<float> acc);

// One addition of route loading: acc[link] += trips.
struct FlowAddition {
  int link = 0;
  float trips = 0;
};

// loadOriginRow in two halves, so that the walk can run beside the route searches on other
// threads while the additions, which must follow origin order, stay cheap: collectOriginRow
// lists the additions loadOriginRow would make, in its order (replacing what `additions` held,
// keeping its memory); applyAdditions makes them.
void collectOriginRow(const RouteTree& tree, std::span<const float> demand,
                      std::vector<FlowAddition>& additions);
void applyAdditions(std::span<const FlowAddition> additions, std::span<float> acc);

}  // namespace qelt
