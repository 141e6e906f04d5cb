// The shortest travel times between all node pairs of the network, for the message simulation.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "traffic/LinkIndexTable.h"

namespace qelt {

// TravelTimeTable(i, j): the shortest travel time in minutes from node i to node j under the
// link costs, 100000000 where j cannot be reached. Rows of N + 1 entries, entry 0 holds 0.
struct TravelTimeTable {
  int nodeCount = 0;
  std::vector<float> minutes;  // (N + 1) x (N + 1), row-major

  std::span<const float> row(int origin) const {
    const std::size_t width = static_cast<std::size_t>(nodeCount) + 1;
    return {minutes.data() + static_cast<std::size_t>(origin) * width, width};
  }
};

// One route tree per origin on costs[l] (L + 1 entries, 0 = no link). The trees are built on up
// to `threads` threads; the table is the same for any number. `originDone` is called for the
// origins 1..N in order, after the rows up to that origin are filled.
TravelTimeTable buildTravelTimeTable(std::span<const float> costs, const LinkIndexTable& links,
                                     int threads,
                                     const std::function<void(int origin)>& originDone = {});

}  // namespace qelt
