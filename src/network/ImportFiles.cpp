/*
 * Writes a network's nodes, links, control values and trips in the order in which translateNetFile
 * and translateHbtFile read them. The caller opens and closes the writers. Both kinds of demand
 * share one template, which needs just leadingNumber, nodeCount and at().
 */
#include "network/ImportFiles.h"

#include "shell/DataWriter.h"

namespace qelt {

void writeNetFile(DataWriter& net, const RoadNetwork& network, const ControlValues& control) {
  net.writeNumber(network.nodeCount());
  for (int i = 1; i <= network.nodeCount(); ++i) {
    net.writeNumber(network.nodes[i].x, Separator::zone);
    net.writeNumber(network.nodes[i].y);
  }
  net.writeNumber(0);  // no pairs in the second section
  net.writeNumber(network.linkCount());
  for (int l = 1; l <= network.linkCount(); ++l) {
    const Link& link = network.links[l];
    for (double value :
         {double(link.from), double(link.to), double(link.value3), double(link.capacity),
          double(link.tMin), double(link.lengthKm), double(link.value7)}) {
      net.writeNumber(value, Separator::zone);
    }
    net.writeNumber(link.value8);
  }
  // The import reads the three zeros and drops them, then copies the next five values to
  // "stuur.var" in this order, so their positions must not change.
  for (double value : {0.0, 0.0, 0.0, double(control.value1), double(control.x0),
                       double(control.y0), double(control.mapUnitsPerKm)}) {
    net.writeNumber(value, Separator::zone);
  }
  net.writeNumber(control.value5);
}

namespace {

template <typename Matrix>
void writeRows(DataWriter& hbt, const Matrix& demand) {
  hbt.writeNumber(demand.leadingNumber);
  const int n = demand.nodeCount;
  for (int origin = 1; origin <= n; ++origin) {
    for (int destination = 1; destination <= n; ++destination) {
      // For n = 23 a row breaks after 10, 20 and 23; for n = 20 both conditions meet at the last
      // number, which still ends just one line.
      const bool lineFull = destination % 10 == 0 || destination == n;
      hbt.writeNumber(demand.at(origin, destination),
                      lineFull ? Separator::lineEnd : Separator::tight);
    }
  }
}

}  // namespace

void writeHbtFile(DataWriter& hbt, const OdMatrix& demand) {
  writeRows(hbt, demand);
}
void writeHbtFile(DataWriter& hbt, const ZoneDemand& demand) {
  writeRows(hbt, demand);
}

}  // namespace qelt
