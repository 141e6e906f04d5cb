// The band and offset-line rules, in single precision as the screens compute them.
#include "commands/export/ScreenGeometry.h"

#include <cmath>

namespace qelt {

std::optional<TrafficBand> trafficBand(MapPoint from, MapPoint to, float flow) {
  const float dx = to.x - from.x;
  const float dy = to.y - from.y;
  const float d = std::sqrt(dx * dx + dy * dy);
  // Without this the division by d below would give coordinates that are not numbers.
  if (d == 0) return std::nullopt;
  TrafficBand band;
  band.width = trafficBandWidth(flow, kTrafficBandDivisor);
  // The direction turned a quarter and scaled to the width: from (0,0) to (10,0) with width 2 the
  // offset is (0,2), which is below the line.
  const MapPoint offset{-band.width * dy / d, band.width * dx / d};
  band.a = from;
  band.b = to;
  band.a2 = {from.x + offset.x, from.y + offset.y};
  band.b2 = {to.x + offset.x, to.y + offset.y};
  return band;
}

MapSegment offsetSegment(MapPoint from, MapPoint to, float offset) {
  const float dx = to.x - from.x;
  const float dy = to.y - from.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  if (length == 0) return {from, to};
  // From (0,0) to (3,4) with offset 5 the shift is (-4,3).
  const MapPoint shift{-offset * dy / length, offset * dx / length};
  return {{from.x + shift.x, from.y + shift.y}, {to.x + shift.x, to.y + shift.y}};
}

}  // namespace qelt
