// The road network as its files hold it, and the loaders of those files.
//
// Units: node positions in map units (x to the right, y downwards; the maps show the window
// (1, 1)-(640, 320)); lengths in km; travel times in minutes; capacities and OD demands in trips
// per hour. Nodes and links are numbered from 1: every list below holds its records at indexes
// 1..count, and index 0 holds a record of zeros, so a node or link number indexes it directly.
// Every loader reads every value of every record in its order, wherever the values stand on
// the lines, and fails with FatalError naming the file (and line and field where known).
#pragma once

#include <string>
#include <vector>

namespace qelt {

// How the values that some programs hold as 16-bit integers are read: as the reals written
// (netsel), or as the nearest 16-bit integer, halves to even (the map, assignment and message
// programs: a position of 123.4 reads as 123; a value outside -32768..32767 is a FatalError).
enum class ValueForm { real, integer16 };

// A node's map position; whole values within the 16-bit range when read as ValueForm::integer16.
struct Node {
  float x = 0;
  float y = 0;
};

// One direction of travel between two nodes: the eight values of a link record.
struct Link {
  int from = 0;        // value 1: start node (nearest integer of the value read)
  int to = 0;          // value 2: end node
  float value3 = 0;    // carried along unchanged
  float capacity = 0;  // value 4: steady-flow capacity, whole when read as ValueForm::integer16
  float tMin = 0;      // value 5: unloaded travel time, minutes
  float lengthKm = 0;  // value 6
  float value7 = 0;    // carried along unchanged
  float value8 = 0;    // carried along unchanged
};

// Nodes and links of one network ("knopen" and "schakels", or their sectioned forms).
struct RoadNetwork {
  std::vector<Node> nodes = std::vector<Node>(1);  // 1..N
  std::vector<Link> links = std::vector<Link>(1);  // 1..L

  int nodeCount() const { return static_cast<int>(nodes.size()) - 1; }
  int linkCount() const { return static_cast<int>(links.size()) - 1; }
};

// The five control values of "stuur.var".
struct ControlValues {
  float value1 = 0;  // not used
  float x0 = 0;      // map position of the kilometre origin
  float y0 = 0;
  float mapUnitsPerKm = 0;  // s: map units per km along x (y distances are first divided by 0.7)
  float value5 = 0;         // not used
};

// "ODmatrix": the leading number and the N x N trips, row by row (origin, then destination).
struct OdMatrix {
  float leadingNumber = 0;  // not used by the suite
  int nodeCount = 0;
  std::vector<float> trips;  // N x N, row-major; use at()

  // Trips from origin to destination, both node numbers 1..N.
  float at(int origin, int destination) const {
    return trips[static_cast<std::size_t>(origin - 1) * static_cast<std::size_t>(nodeCount) +
                 static_cast<std::size_t>(destination - 1)];
  }
};

// One line of "schakels.tmp": a section and the link of "schakels" it was cut from.
struct SectionRecord {
  int from = 0;  // node of "knopen.sec"
  int to = 0;
  int link = 0;          // link of "schakels"
  int sectionCount = 0;  // number of sections that link was cut into
};

// The nearest integer of a value read as a real, halves to the even neighbour. Values beyond
// the 32-bit range give the nearest end of that range.
int nearestInteger(double value);

// "knopen" / "knopen.sec": the count N, then N positions x, y.
std::vector<Node> loadNodes(const std::string& path, ValueForm form);

// "schakels" / "schakels.sec": the count L, then L records of eight values. A link whose end
// node is not a node 1..nodeCount, or whose capacity, Tmin or length is negative or not finite
// (checkLinkCosts), is a FatalError naming the file, the link and the value.
std::vector<Link> loadLinks(const std::string& path, int nodeCount, ValueForm form);

// How many values of "stuur.var" a program reads: msgmenu, msganal, thranal and pollthr read the
// first four, so a file that ends after them does for them; the others read all five.
enum class ControlValuesRead { firstFour, all };

// "stuur.var": its first four or all five values (value 5 stays 0 when four are read).
ControlValues loadControlValues(const std::string& path,
                                ControlValuesRead read = ControlValuesRead::all);

// "stuur.var" for a program that turns map units into km: the map scale (value 4) must be
// finite and above 0, else a FatalError naming the file (every distance would be NaN).
ControlValues loadScaledControlValues(const std::string& path,
                                      ControlValuesRead read = ControlValuesRead::all);

// "ODmatrix": the leading number, then nodeCount x nodeCount trips.
OdMatrix loadOdMatrix(const std::string& path, int nodeCount);

// "schakels.tmp": sectionCount records of four values (the count is L' of "schakels.sec").
std::vector<SectionRecord> loadSectionTable(const std::string& path, int sectionCount);

// "knopen" and "schakels" of a working directory (a directory text ending with "/").
RoadNetwork loadRoadNetwork(const std::string& workDir, ValueForm form);

// "knopen.sec" and "schakels.sec" of a working directory.
RoadNetwork loadSectionedNetwork(const std::string& workDir, ValueForm form);

}  // namespace qelt
