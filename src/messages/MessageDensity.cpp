// Offered load and message density per link, and their colour classes.
#include "messages/MessageDensity.h"

#include "shell/Palette.h"

namespace qelt {

// A flow of 1200 vehicles per hour and a travel time of 3 minutes give 1200 * 3 / 60 = 60
// vehicles.
float vehiclesOnLink(float travelTime, float flow) {
  return flow * travelTime / 60;
}

float offeredLoad(float vehicles, const TransmissionParams& params) {
  return vehicles / (params.slotsPerSecond * params.interval) * params.penetration;
}

LinkLoads computeLinkLoads(const std::vector<LinkTraffic>& traffic,
                           const TransmissionParams& params) {
  LinkLoads loads;
  loads.vehicles.assign(traffic.size(), 0.0f);
  loads.offeredLoad.assign(traffic.size(), 0.0f);
  // Index 0 keeps its 0; empty traffic gives two empty vectors.
  for (std::size_t i = 1; i < traffic.size(); ++i) {
    loads.vehicles[i] = vehiclesOnLink(traffic[i].travelTime, traffic[i].flow);
    loads.offeredLoad[i] = offeredLoad(loads.vehicles[i], params);
  }
  return loads;
}

// A load of 0.01 on 0.5 km with 10 slots per second gives 0.01 / 0.5 * 10 * 60 = 12.
float messageDensity(float offeredLoad, float lengthKm, float slotsPerSecond) {
  return offeredLoad / lengthKm * slotsPerSecond * 60;
}

int densityClass(float density) {
  if (density > 2.0f) return 1;
  if (density > 1.0f) return 2;
  if (density > 0.5f) return 3;
  return 4;
}

std::uint8_t densityClassColour(int densityClass) {
  switch (densityClass) {
    case 1:
      return colour::red;
    case 2:
      return colour::green;
    case 3:
      return colour::blue;
    default:
      return colour::lightGrey;
  }
}

// With tmIs 2, atmIs 1 and aid 0.5, a density of 1.5 first turns grey and ends red. A density that
// is not a number passes no test and stays black, where densityClass gives it class 4.
std::uint8_t distinctiveColour(float density, const DistinctiveAmounts& limits) {
  std::uint8_t result = colour::black;
  if (density <= limits.tmIs) result = colour::lightGrey;
  if (limits.tmIs < density && density <= limits.atmIs) result = colour::blue;
  if (limits.atmIs < density && density <= limits.aid) result = colour::green;
  if (density > limits.aid) result = colour::red;
  return result;
}

}  // namespace qelt
