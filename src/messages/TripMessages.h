// The messages of one probe vehicle's trip: when it sends them, where it is then, and the
// speed it has driven since its previous message; and the counts the simulation keeps per link.
//
// Times are minutes from the vehicle's departure (trip time); message intervals are seconds.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "network/RoadNetwork.h"
#include "shell/RandomSource.h"

namespace qelt {

// The message parameters of a simulation run.
struct MessageTiming {
  float shortestGapSeconds = 60;  // Ieff = 2 / (2 + spread) x I
  float spread = 1;               // gaps lie between Ieff and (1 + spread) x Ieff
  float messageLength = 0.2f;     // Lm: message times are whole multiples of it (in minutes)
};

// The shortest gap for a mean interval I: 2I/3 with the spread of 1.
float shortestGapSeconds(float meanIntervalSeconds, float spread = 1);

// The route of one vehicle: the route tree of its origin o and the travel times from o.
struct TripRoute {
  int origin = 0;
  int destination = 0;
  std::span<const std::int32_t> pred;  // node before n on the route from o, 0 if none; n = 0..N
  std::span<const float> dist;         // shortest travel time from o to n; n = 0..N
};

// One message of a trip, on the link from `fromNode` to `toNode`.
struct TripMessage {
  float tripTime = 0;  // on the message-length grid
  float x = 0;         // map units, one unit to the left of the link in the direction of travel
  float y = 0;
  float speedKmh = 0;  // straight distance from the previous message (or the destination) / time
  int fromNode = 0;
  int toNode = 0;
};

// How a trip ended.
enum class TripEnd {
  noInterval,    // the shortest gap is 0: nothing happens
  arrivesFirst,  // the trip is shorter than the first offset: no message, no markers
  unreachable,   // the travel times do not reach the destination: no message, no markers
  done,          // the markers are drawn; the messages (maybe none) are complete
  routeCycle,    // the route tree leads round in a circle: the tree file is broken
};

// Produces the messages of one trip, from the arrival backwards to the departure, drawing from
// `random` one number for the first offset and one per gap, as follows.
//
// The first message is due u x Ieff before the arrival at dist(d); each further one a gap of
// Ieff + u x Ieff x spread before the previous one, rounded to the message-length grid. The
// route is walked back from d until the link whose end times enclose the message time; the
// message lies on it at the share of the time between its ends, shifted one map unit to the
// left. The speed is the straight distance from the previous message point over the time since.
//
// A message whose rounded time does not fall before the previous message (the division by zero
// of equal times, possible only with gaps shorter than half a message length) or that lies on a
// link whose two nodes share one map position is skipped: no message, and the vehicle's clock
// goes back by the gap unrounded, so every trip ends. A destination the travel times do not
// reach (dist = 100000000) sends no message.
TripEnd tripMessages(const TripRoute& route, std::span<const Node> nodes, float kmPerMapUnit,
                     const MessageTiming& timing, RandomSource& random,
                     std::vector<TripMessage>& messages);

// A minute rounded to the message-length grid: (t / Lm + 0.5) rounded down, times Lm.
float onMessageGrid(float minutes, float messageLength);

// The time-class file (11..23) of a message sent at `minutes` from the start of the hour:
// minutes / 5 + 10, brought into 11..23 by steps of 12, to the nearest integer (halves to even).
int timeClassOf(float minutes);

// A time brought into the hour: 60 is taken away while it is above 60.
float withinHour(float minutes);

// The messages counted per link of the network and the running mean of their speeds; 1-based,
// index 0 unused. Counts are 32-bit.
struct LinkMessageStats {
  std::vector<std::int32_t> count;
  std::vector<float> meanSpeed;

  explicit LinkMessageStats(int linkCount)
      : count(static_cast<std::size_t>(linkCount) + 1, 0),
        meanSpeed(static_cast<std::size_t>(linkCount) + 1, 0.0f) {}

  // Counts a message with speed estimate `speedKmh` on `link` and returns the link's new mean,
  // the speed the message reports.
  float add(int link, float speedKmh);
};

}  // namespace qelt
