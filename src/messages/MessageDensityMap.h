// The message maps: every section link coloured by its message density, with the legend, and
// the offset line that keeps the two directions of a road apart.
#pragma once

#include <cstdint>
#include <vector>

#include "messages/MessageDensity.h"
#include "network/RoadNetwork.h"
#include "shell/Console.h"

namespace qelt {

// The world window of the message maps: map units over the whole 640 x 480 screen.
inline constexpr WorldRect messageMapWindow{1, 1, 640, 320};
// How far each link is drawn to the right of the line between its nodes, in map units.
inline constexpr double linkOffset = 0.75;

// Draws the line from `from` to `to` moved by `offset` to the right-hand side of the direction
// of travel (y grows downwards). Two nodes at one position give the unmoved line (a point).
void linkOffsetLine(Console& console, WorldPoint from, WorldPoint to, double offset,
                    std::uint8_t colour);

// Clears the screen into map mode with the message map window and draws every link i = 1..m
// (m = offeredLoad.size() - 1, at most the links of `sections`) in the colour of its density
// class (densityClass of messageDensity(G(i), Len(i), S)), links of capacity 0 with a grey
// centre line as well, and the legend. With skipLowLoad > 0, links with G(i) < 1 are left out.
// `sections` is the sectioned network ("knopen.sec", "schakels.sec").
void drawMessageDensityMap(Console& console, const RoadNetwork& sections,
                           const std::vector<float>& offeredLoad, float skipLowLoad,
                           float slotsPerSecond);

// Draws link `link` alone, coloured by distinctiveColour of its density against `limits`, with
// the grey centre line when its capacity is 0; replaces offeredLoad[link] by the density, and
// returns that density. The map window must be set.
float drawMessageDensityLink(Console& console, int link, const RoadNetwork& sections,
                             std::vector<float>& offeredLoad, float slotsPerSecond,
                             const DistinctiveAmounts& limits);

// The question that ends each pass of the map programs' demo loop, asked with a hidden entry at
// row 28: true for "a" or "A" (show the map again), false for anything else.
bool askDemoRepeat(Console& console);

}  // namespace qelt
