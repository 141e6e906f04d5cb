// Building the assignment's arrays from the network files.
#include "traffic/AssignmentNetwork.h"

namespace qelt {

// Builds the arrays the assignment works on from a road network and an OD matrix. Each array
// starts with its placeholder 0, so appending items 1 to N or L in order puts each at its own
// number. The link table is built last because it takes the finished end-node arrays.
AssignmentNetwork makeAssignmentNetwork(const RoadNetwork& roads) {
  AssignmentNetwork network;
  network.nodeCount = roads.nodeCount();
  network.linkCount = roads.linkCount();
  for (int n = 1; n <= network.nodeCount; ++n) {
    network.x.push_back(static_cast<std::int16_t>(roads.nodes[n].x));
    network.y.push_back(static_cast<std::int16_t>(roads.nodes[n].y));
  }
  for (int i = 1; i <= network.linkCount; ++i) {
    const Link& link = roads.links[i];
    network.from.push_back(link.from);
    network.to.push_back(link.to);
    network.capacity.push_back(static_cast<std::int16_t>(link.capacity));
    network.tMin.push_back(link.tMin);
    network.lengthKm.push_back(link.lengthKm);
  }
  network.linkTable = LinkIndexTable(network.nodeCount, network.from, network.to);
  return network;
}

AssignmentNetwork loadAssignmentNetwork(const std::string& workDir) {
  return makeAssignmentNetwork(loadRoadNetwork(workDir, ValueForm::integer16));
}

DemandTable::DemandTable(const OdMatrix& matrix) : nodeCount_(matrix.nodeCount) {
  const auto n = static_cast<std::size_t>(nodeCount_);
  trips_.assign(n * (n + 1), 0.0f);
  // The matrix is 0-based and has no spare column; with n = 3, its entry 5 (o = 1, j = 2) lands in
  // trips_[7], which is row(2)[3].
  for (std::size_t o = 0; o < n; ++o)
    for (std::size_t j = 0; j < n; ++j) trips_[o * (n + 1) + j + 1] = matrix.trips[o * n + j];
}

}  // namespace qelt
