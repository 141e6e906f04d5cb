// The traffic-state map: every link as a band whose width grows with its flow and whose fill
// tells how loaded it is, with the colour legend.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "network/RoadNetwork.h"
#include "shell/Console.h"

namespace qelt {

// The window of the network maps, in map units; the legend is drawn only over this window.
inline constexpr WorldRect kNetworkMapWindow{1, 1, 640, 320};

// The band divisor D the map programs pass: a link's band is trafficBandWidth map units wide.
inline constexpr float kTrafficBandDivisor = 1000;
// Bands at least this wide are filled with their class colour; narrower ones stay outlines.
inline constexpr float kFilledBandWidth = 2.5f;

// The width of a link's band in map units: 0.5 + flow / bandDivisor.
inline float trafficBandWidth(float flow, float bandDivisor) {
  return 0.5f + flow / bandDivisor;
}

// The class colour of a link's band: dark grey up to 0.85 of the capacity, light blue up to
// 0.95, light red up to 1.1, red above (in single precision, so that 3400 of 4000 is dark grey).
std::uint8_t loadClassColour(float flow, std::int16_t capacity);

// Draws the map over the whole screen in map mode: clears the screen, sets map mode, white, the
// world window `window`, then
// - with headerIteration, the fixed header of the message menu and the ALOHA simulation (the
//   default delay parameters and weight, "ASSIGNMENT", "Iteration " and the number);
// - for each link i = 1..L: its centre line, the band of width 0.5 + flow[i] / bandDivisor on
//   its right-hand side as seen from from[i] to to[i] (outlined in white, flood-filled in the
//   class colour from five seeds where the width reaches 2.5), and for a capacity of 0 the
//   centre line again in light grey. A link whose end nodes share a position has no band;
// - over kNetworkMapWindow, the legend in light grey.
// Returns without waiting, the foreground light grey after a legend, white otherwise.
//
// x, y: node positions 1..N; flow, from, to, capacity: per link 1..L (index 0 unused).
void drawTrafficState(Console& console, std::span<const std::int16_t> x,
                      std::span<const std::int16_t> y, std::span<const float> flow,
                      std::span<const int> from, std::span<const int> to,
                      std::span<const std::int16_t> capacity, float bandDivisor,
                      std::optional<int> headerIteration, WorldRect window);

// The same for a network read with ValueForm::integer16 ("knopen" and "schakels" as the map
// programs read them: positions and capacities whole 16-bit values).
void drawTrafficState(Console& console, const RoadNetwork& roads, std::span<const float> flow,
                      float bandDivisor, std::optional<int> headerIteration, WorldRect window);

}  // namespace qelt
