// The network and the trips as the assignment holds them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "network/RoadNetwork.h"
#include "traffic/LinkIndexTable.h"

namespace qelt {

// The loaded network of the assignment. Per-node arrays hold N + 1 entries and per-link arrays
// L + 1 entries; index 0 holds 0 and stands for no node or link.
struct AssignmentNetwork {
  int nodeCount = 0;
  int linkCount = 0;
  std::vector<std::int16_t> x = {0};  // node positions in map units
  std::vector<std::int16_t> y = {0};
  std::vector<int> from = {0};  // end nodes of each link
  std::vector<int> to = {0};
  std::vector<std::int16_t> capacity = {0};  // steady-flow capacity, trips per hour
  std::vector<float> tMin = {0};             // unloaded travel time, minutes
  std::vector<float> lengthKm = {0};
  // The link of each ordered node pair: the last link given on the pair; an earlier link on the
  // same pair carries no route but is drawn and written like any other.
  LinkIndexTable linkTable;
};

// The assignment's view of a network read with ValueForm::integer16 (positions and capacities
// are whole 16-bit values then).
AssignmentNetwork makeAssignmentNetwork(const RoadNetwork& roads);

// "knopen" and "schakels" of a working directory, read as the assignment reads them.
AssignmentNetwork loadAssignmentNetwork(const std::string& workDir);

// The OD matrix by origin rows: row(o)[j] is the trips from o to j (j = 1..N); row(o)[0] is 0.
class DemandTable {
 public:
  DemandTable() = default;
  explicit DemandTable(const OdMatrix& matrix);

  int nodeCount() const { return nodeCount_; }
  std::span<const float> row(int origin) const {
    return {trips_.data() + rowStart(origin), static_cast<std::size_t>(nodeCount_) + 1};
  }

 private:
  std::size_t rowStart(int origin) const {
    return static_cast<std::size_t>(origin - 1) * (static_cast<std::size_t>(nodeCount_) + 1);
  }
  int nodeCount_ = 0;
  std::vector<float> trips_;  // N rows of N + 1 entries
};

}  // namespace qelt
