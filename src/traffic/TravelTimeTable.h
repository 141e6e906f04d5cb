// The shortest travel times from the origins in use to every node, for the message simulation.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "traffic/LinkIndexTable.h"

namespace qelt {

// TravelTimeTable(i, j): the shortest travel time in minutes from origin i to node j under the
// link costs, 100000000 where j cannot be reached; held for the origins built only. Rows of
// N + 1 entries, entry 0 holds 0.
struct TravelTimeTable {
  int nodeCount = 0;
  std::vector<int> origins;    // rising, without repeats
  std::vector<float> minutes;  // the rows in the order of origins, N + 1 entries each

  // The row of `origin`, which must be one of the origins built.
  std::span<const float> row(int origin) const;
};

// One route tree per origin of `origins` (rising, without repeats, each 1..N) on costs[l]
// (L + 1 entries, 0 = no link). The trees are built on up to `threads` threads; the table is the
// same for any number. `originDone` is called for the origins given in their order, after the
// rows up to that origin are filled.
TravelTimeTable buildTravelTimeTable(std::span<const float> costs, const LinkIndexTable& links,
                                     std::span<const int> origins, int threads,
                                     const std::function<void(int origin)>& originDone = {});

// The same for every origin 1..N.
TravelTimeTable buildTravelTimeTable(std::span<const float> costs, const LinkIndexTable& links,
                                     int threads,
                                     const std::function<void(int origin)>& originDone = {});

}  // namespace qelt
