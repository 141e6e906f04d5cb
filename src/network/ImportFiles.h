// Writing a network in the import layout: NAME ".net" and NAME ".hbt".
#pragma once

#include <cstddef>
#include <vector>

#include "network/RoadNetwork.h"

namespace qelt {

class DataWriter;

// N and the N positions, an empty second section (Z = 0), L and the L link records, then eight
// control numbers: three zeros and the five values of "stuur.var".
void writeNetFile(DataWriter& net, const RoadNetwork& network, const ControlValues& control);

// The trips between the first Z nodes (the zones) of a network of N nodes: an OD matrix whose
// other rows and columns hold zeros, kept as its Z x Z part.
struct ZoneDemand {
  float leadingNumber = 0;
  int nodeCount = 0;         // N
  int zoneCount = 0;         // Z
  std::vector<float> trips;  // Z x Z, row-major; use at()

  // Trips from origin to destination, both node numbers 1..N; 0 where either is no zone.
  float at(int origin, int destination) const {
    if (origin > zoneCount || destination > zoneCount) return 0;
    return trips[static_cast<std::size_t>(origin - 1) * static_cast<std::size_t>(zoneCount) +
                 static_cast<std::size_t>(destination - 1)];
  }
};

// The leading number, then each origin's row from a new line, ten numbers to a line. A zone
// demand is written as its whole N x N matrix, row by row, without holding it.
void writeHbtFile(DataWriter& hbt, const OdMatrix& demand);
void writeHbtFile(DataWriter& hbt, const ZoneDemand& demand);

}  // namespace qelt
