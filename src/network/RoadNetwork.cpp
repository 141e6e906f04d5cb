// Loaders of the network files.
#include "network/RoadNetwork.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "network/NetworkChecks.h"
#include "shell/DataFilePath.h"
#include "shell/DataReader.h"
#include "shell/FatalError.h"

namespace qelt {

namespace {

// Records are appended one by one; a count beyond the file's size fails at its end, so the
// reservation is bounded rather than trusting the count.
constexpr int reserveLimit = 1 << 20;

float readValue(DataReader& reader, ValueForm form) {
  // A 16-bit integer fits a float exactly, so the conversion loses nothing.
  return form == ValueForm::integer16 ? static_cast<float>(reader.readInteger())
                                      : reader.readNumber();
}

}  // namespace

int nearestInteger(double value) {
  // NaN would fail every comparison below and reach the cast to int, which is undefined for it.
  if (std::isnan(value)) return 0;
  double below = std::floor(value);
  double fraction = value - below;
  // A tie takes whichever neighbour is even: 2.5 gives 2, 3.5 gives 4, and -2.5, whose floor is
  // -3, gives -2.
  double nearest = fraction < 0.5   ? below
                   : fraction > 0.5 ? below + 1
                                    : (std::fmod(below, 2.0) == 0 ? below : below + 1);
  // The clamp must precede the cast, since converting a double outside the int range is undefined.
  // Infinities end here too.
  if (nearest <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (nearest >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(nearest);
}

std::vector<Node> loadNodes(const std::string& path, ValueForm form) {
  DataReader reader(path);
  const int count = readCount(reader, "node");
  // Starts with the zero record at index 0, so that node i lands at index i.
  std::vector<Node> nodes(1);
  // Only capacity is set aside here; a count above the limit still loads in full, with the vector
  // growing as records arrive. The extra 1 is for index 0.
  nodes.reserve(static_cast<std::size_t>(std::min(count, reserveLimit)) + 1);
  for (int i = 1; i <= count; ++i) {
    Node node;
    node.x = readValue(reader, form);
    node.y = readValue(reader, form);
    nodes.push_back(node);
  }
  return nodes;
}

std::vector<Link> loadLinks(const std::string& path, int nodeCount, ValueForm form) {
  DataReader reader(path);
  const int count = readCount(reader, "link");
  std::vector<Link> links(1);
  links.reserve(static_cast<std::size_t>(std::min(count, reserveLimit)) + 1);
  for (int l = 1; l <= count; ++l) {
    Link link;
    // The end nodes are checked as soon as they are read, so a bad node is reported before any
    // fault later in the record.
    link.from = checkedNodeNumber(reader.readNumber(), l, nodeCount, path);
    link.to = checkedNodeNumber(reader.readNumber(), l, nodeCount, path);
    link.value3 = reader.readNumber();
    // Capacity is the one link value that follows the form; travel time and length keep their
    // fractions even under ValueForm::integer16.
    link.capacity = readValue(reader, form);
    link.tMin = reader.readNumber();
    link.lengthKm = reader.readNumber();
    link.value7 = reader.readNumber();
    link.value8 = reader.readNumber();
    // The check sees the capacity as stored: under ValueForm::integer16 a -0.4 has already become
    // 0 and passes.
    checkLinkCosts(link.capacity, link.tMin, link.lengthKm, l, path);
    links.push_back(link);
  }
  return links;
}

ControlValues loadControlValues(const std::string& path, ControlValuesRead read) {
  DataReader reader(path);
  ControlValues values;
  values.value1 = reader.readNumber();
  values.x0 = reader.readNumber();
  values.y0 = reader.readNumber();
  values.mapUnitsPerKm = reader.readNumber();
  // Skipping the read, rather than ignoring its result, is what lets a file of four values load.
  if (read == ControlValuesRead::all) values.value5 = reader.readNumber();
  return values;
}

ControlValues loadScaledControlValues(const std::string& path, ControlValuesRead read) {
  const ControlValues values = loadControlValues(path, read);
  // Zero and negative scales fail the comparison; infinity passes it and is caught by isfinite.
  if (!(std::isfinite(values.mapUnitsPerKm) && values.mapUnitsPerKm > 0)) {
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.7g", values.mapUnitsPerKm);
    throw FatalError(
        path, "value 4: the map scale " + std::string(shown) + " map units per km must be above 0");
  }
  return values;
}

OdMatrix loadOdMatrix(const std::string& path, int nodeCount) {
  DataReader reader(path);
  OdMatrix matrix;
  // The number must be read even where it is not used, or every trip would shift by one place.
  matrix.leadingNumber = reader.readNumber();
  matrix.nodeCount = nodeCount;
  // Both factors are widened before multiplying: 50000 nodes give 2.5e9 trips, more than a 32-bit
  // int holds.
  const std::size_t size =
      static_cast<std::size_t>(nodeCount) * static_cast<std::size_t>(nodeCount);
  matrix.trips.reserve(std::min(size, static_cast<std::size_t>(reserveLimit)));
  // The file's order is kept, which is what at() relies on: with 10 nodes, origin 2 and
  // destination 3 stand at index 12.
  for (std::size_t i = 0; i < size; ++i) matrix.trips.push_back(reader.readNumber());
  return matrix;
}

std::vector<SectionRecord> loadSectionTable(const std::string& path, int sectionCount) {
  DataReader reader(path);
  std::vector<SectionRecord> sections(1);
  sections.reserve(static_cast<std::size_t>(std::min(sectionCount, reserveLimit)) + 1);
  // The table is read without a count of its own, so the caller's sectionCount decides how many
  // records are taken; 0 leaves just the zero record.
  for (int k = 1; k <= sectionCount; ++k) {
    SectionRecord section;
    section.from = nearestInteger(reader.readNumber());
    section.to = nearestInteger(reader.readNumber());
    section.link = nearestInteger(reader.readNumber());
    section.sectionCount = nearestInteger(reader.readNumber());
    sections.push_back(section);
  }
  return sections;
}

RoadNetwork loadRoadNetwork(const std::string& workDir, ValueForm form) {
  RoadNetwork network;
  // Nodes must be loaded first, because loadLinks checks each end node against their count.
  network.nodes = loadNodes(dataFilePath(workDir, "knopen"), form);
  network.links = loadLinks(dataFilePath(workDir, "schakels"), network.nodeCount(), form);
  return network;
}

RoadNetwork loadSectionedNetwork(const std::string& workDir, ValueForm form) {
  RoadNetwork network;
  network.nodes = loadNodes(dataFilePath(workDir, "knopen.sec"), form);
  // The links are checked against the sectioned nodes just loaded, not against those of "knopen".
  network.links = loadLinks(dataFilePath(workDir, "schakels.sec"), network.nodeCount(), form);
  return network;
}

}  // namespace qelt
