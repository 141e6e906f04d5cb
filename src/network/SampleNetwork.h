// The bundled sample network: a region of about 70 x 45 km with a city (a centre of avenues
// and streets inside a ring road), eight towns joined by country roads, and two motorways,
// generated deterministically and written as the import files "sample.net" and "sample.hbt".
// Its scale lets a default base station cover a part of the map, and its demand loads the
// city's roads into every flow/capacity class of the traffic map.
#pragma once

#include <string>
#include <string_view>

#include "network/RoadNetwork.h"

namespace qelt {

inline constexpr std::string_view sampleNetworkName = "sample";

// The sample network as its import files hold it. Positions are whole map units inside
// x 60..630, y 30..290 (clear of the map legends at x 1..48); every link length equals the map
// distance of its end nodes (y differences divided by 0.7) divided by the scale of `control`;
// link value 3 is the road class (sampleRoadClass...), values 7 and 8 are 0.
struct SampleNetwork {
  RoadNetwork network;
  ControlValues control;
  OdMatrix demand;  // gravity model, whole trips, 60,000 in total
};

// Road classes of the sample network (link value 3).
enum SampleRoadClass {
  sampleLocalStreet = 1,  // town and city streets
  sampleMainStreet = 2,   // the city's avenues
  sampleConnector = 3,    // country roads
  sampleRingRoad = 4,
  sampleRamp = 5,
  sampleMotorway = 6,
};

// The same network on every call.
SampleNetwork buildSampleNetwork();

// Writes directory + "sample.net" and directory + "sample.hbt" in the import layout
// (`directory` ends with "/", or is empty for the current directory).
void writeSampleNetwork(const std::string& directory);

}  // namespace qelt
