// How many probe vehicles of a link transmit in one time slot, how many messages per km per
// minute that makes, and the colour classes of those densities.
#pragma once

#include <cstdint>
#include <vector>

#include "messages/SectionTravelTimes.h"
#include "messages/TransmissionParams.h"

namespace qelt {

// Per link, at indexes 1..m (index 0 holds 0): the mean number of vehicles on the link and its
// offered load, the mean number of its probe vehicles transmitting in one time slot.
struct LinkLoads {
  std::vector<float> vehicles;
  std::vector<float> offeredLoad;
};

// Veh = F * T / 60 (T in minutes, F in vehicles per hour).
float vehiclesOnLink(float travelTime, float flow);
// G = Veh / (S * I) * p.
float offeredLoad(float vehicles, const TransmissionParams& params);
// Veh and G of every link of `traffic` (as loadLinkTraffic returns it).
LinkLoads computeLinkLoads(const std::vector<LinkTraffic>& traffic,
                           const TransmissionParams& params);

// Messages per km per minute of a link: D = G / Len * S * 60.
float messageDensity(float offeredLoad, float lengthKm, float slotsPerSecond);

// The class limits of a density map, in messages per km per minute: above aid red, above atmIs
// green, above tmIs blue, else grey.
struct DistinctiveAmounts {
  float aid = 2.0f;    // AID
  float atmIs = 1.0f;  // ATM/IS
  float tmIs = 0.5f;   // TM/IS
};

// The fixed classes of the message-density map: 1 for D > 2.0, 2 for 1.0 < D <= 2.0, 3 for
// 0.5 < D <= 1.0, 4 otherwise (a density that is not a number included).
int densityClass(float density);
// Colour of a class 1..4: red, green, blue, grey.
std::uint8_t densityClassColour(int densityClass);

// The colour of a density against limits that may be out of order: start from black; grey
// when D <= tmIs, blue when tmIs < D <= atmIs, green when atmIs < D <= aid, red when D > aid,
// tested in this order with a later match overriding an earlier one.
std::uint8_t distinctiveColour(float density, const DistinctiveAmounts& limits);

}  // namespace qelt
