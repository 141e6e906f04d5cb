// The classes of the received-traffic maps: which colour of the legend a link's received
// messages per km per minute take against the distinctive amounts.
#pragma once

#include "messages/MessageDensity.h"

namespace qelt {

// The legend's class of a received density, as the map colours it against `limits` (tested in
// the map's order, a later match overriding an earlier one): 1 red (above AID), 2 green, 3 blue,
// 4 grey (at most TM/IS); 0 for a density no class takes (not a number).
int receivedLegendClass(float density, const DistinctiveAmounts& limits);

// The class of a link the map draws grey whatever the limits (a link of length 0).
inline constexpr int greyLegendClass = 4;
// The class of a link the map does not draw (no received figure).
inline constexpr int noLegendClass = 0;

}  // namespace qelt
