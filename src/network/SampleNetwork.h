// The bundled sample network: a small town with a street grid, a ring road and a motorway,
// generated deterministically and written as the import files "sample.net" and "sample.hbt".
#pragma once

#include <string>
#include <string_view>

#include "network/RoadNetwork.h"

namespace qelt {

inline constexpr std::string_view sampleNetworkName = "sample";

// The sample network as its import files hold it. Positions are whole map units inside
// x 60..630, y 1..320 (clear of the map legends at x 1..48); every link length equals the map
// distance of its end nodes (y differences divided by 0.7) divided by the scale of `control`;
// link value 3 is the road class (sampleRoadClass...), values 7 and 8 are 0.
struct SampleNetwork {
  RoadNetwork network;
  ControlValues control;
  OdMatrix demand;  // gravity model, whole trips, about 20,000 in total
};

// Road classes of the sample network (link value 3).
enum SampleRoadClass {
  sampleLocalStreet = 1,
  sampleMainStreet = 2,
  sampleConnector = 3,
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
