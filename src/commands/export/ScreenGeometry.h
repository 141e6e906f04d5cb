// The geometry of the screens' network maps that the exported maps draw again as polygons and
// paths: the traffic band of a link and the offset line of the message maps, in map units.
// The band's width and fill rule come from the traffic-state map; the offset line's geometry
// lives in the message maps' drawing code, and this is the one place the export holds it.
#pragma once

#include <optional>

#include "traffic/TrafficStateMap.h"

namespace qelt {

struct MapPoint {
  float x = 0;
  float y = 0;
};

// A link's band on the right-hand side of from -> to (y grows downwards): the centre line
// a -> b and the far edge a2 -> b2, `width` map units away.
struct TrafficBand {
  MapPoint a, b, a2, b2;
  float width = 0;
  bool isFilled() const { return width >= kFilledBandWidth; }
  // The centre of the band, the first seed of the screen's flood fill.
  MapPoint centre() const { return {(a.x + a2.x + b.x + b2.x) / 4, (a.y + a2.y + b.y + b2.y) / 4}; }
};

// The band of a link with end positions `from` and `to` carrying `flow`; none when the two ends
// share a position (the link has no direction).
std::optional<TrafficBand> trafficBand(MapPoint from, MapPoint to, float flow);

// The line of a message map: from -> to moved `offset` map units to the right-hand side of the
// direction of travel; the unmoved line when the ends share a position.
struct MapSegment {
  MapPoint from, to;
};
MapSegment offsetSegment(MapPoint from, MapPoint to, float offset);

}  // namespace qelt
