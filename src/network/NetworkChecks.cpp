// Counts, link end nodes and link costs, checked where they are read.
#include "network/NetworkChecks.h"

#include <cmath>
#include <cstdio>

#include "network/RoadNetwork.h"
#include "shell/DataReader.h"
#include "shell/FatalError.h"

namespace qelt {

namespace {

// A value as the message shows it: whole values without a point.
std::string shown(double value) {
  // Seven significant digits: -3 shows as "-3" and 2.25 as "2.25", but 12345678 turns into
  // "1.234568e+07".
  char text[64];
  std::snprintf(text, sizeof text, "%.7g", value);
  return text;
}

}  // namespace

int checkedCount(float value, const std::string& what, const std::string& path) {
  // Rounding comes before the sign test, so -0.4 counts as 0 while -0.6 becomes -1 and is refused.
  // The message shows the value as read, not the rounded one.
  const int count = nearestInteger(value);
  if (count < 0) throw FatalError(path, "the " + what + " count " + shown(value) + " is negative");
  return count;
}

int readCount(DataReader& reader, const std::string& what) {
  return checkedCount(reader.readNumber(), what, reader.path());
}

int checkedNodeNumber(float value, int link, int nodeCount, const std::string& path) {
  const int node = nearestInteger(value);
  // NaN is refused here as well, since nearestInteger turns it into 0. With a nodeCount of 0 no
  // value passes.
  if (node < 1 || node > nodeCount) {
    // Below 1e9 the message names the rounded number that was tested, so 7.6 is reported as node
    // 8. Larger values may have been clamped to the int range, and NaN fails the comparison, so
    // these are shown as read.
    const std::string nodeText = std::fabs(value) < 1e9f ? std::to_string(node) : shown(value);
    const std::string nodes =
        nodeCount < 1 ? "the network has no nodes" : "1 to " + std::to_string(nodeCount);
    throw FatalError(path, "link " + std::to_string(link) + ": node " + nodeText +
                               " is not a node of the network (" + nodes + ")");
  }
  return node;
}

namespace {

void checkLinkValue(float value, const char* what, const char* unit, int link,
                    const std::string& path) {
  // The finite test is needed beside the sign test because positive infinity is also >= 0.
  if (std::isfinite(value) && value >= 0) return;
  throw FatalError(path, "link " + std::to_string(link) + ": the " + what + " " + shown(value) +
                             unit + " is " + (std::isfinite(value) ? "negative" : "not finite") +
                             "; it must be 0 or more");
}

}  // namespace

void checkLinkCosts(float capacity, float tMin, float lengthKm, int link, const std::string& path) {
  checkLinkValue(capacity, "capacity (value 4)", "", link, path);
  checkLinkValue(tMin, "travel time Tmin (value 5)", " minutes", link, path);
  checkLinkValue(lengthKm, "length (value 6)", " km", link, path);
}

void checkTravelTime(float minutes, int link, const std::string& path) {
  checkLinkValue(minutes, "travel time", " minutes", link, path);
}

}  // namespace qelt
