// The message timing along a trip and the per-link message counts.
#include "messages/TripMessages.h"

#include <cmath>

namespace qelt {

namespace {

constexpr float unreachedMinutes = 100000000.0f;

}  // namespace

// With u spread evenly over 0..1 the average gap is Ieff x (1 + spread / 2), which this formula
// makes equal to the mean interval. For 60 seconds and a spread of 1, Ieff is 40 and the gaps run
// from 40 to 80.
float shortestGapSeconds(float meanIntervalSeconds, float spread) {
  return 2.0f / (2.0f + spread) * meanIntervalSeconds;
}

float onMessageGrid(float minutes, float messageLength) {
  return std::floor(minutes / messageLength + 0.5f) * messageLength;
}

int timeClassOf(float minutes) {
  // Minute 7 gives 11.4 and class 11; minute 3 gives 10.6, is raised to 22.6 and becomes class 23.
  float k = minutes / 5.0f + 10.0f;
  while (k < 11) k += 12;
  while (k > 23) k -= 12;
  return nearestInteger(k);
}

// Exactly 60 stays 60, and negative times are returned as they are.
float withinHour(float minutes) {
  while (minutes > 60) minutes -= 60;
  return minutes;
}

float LinkMessageStats::add(int link, float speedKmh) {
  const std::size_t j = static_cast<std::size_t>(link);
  // The count goes up first, so the divisor is at least 1. A mean of 50 from one message and a new
  // speed of 80 give (1 x 50 + 80) / 2 = 65.
  const std::int32_t n = ++count[j];
  meanSpeed[j] = (static_cast<float>(n - 1) * meanSpeed[j] + speedKmh) / static_cast<float>(n);
  return meanSpeed[j];
}

TripEnd tripMessages(const TripRoute& route, std::span<const Node> nodes, float kmPerMapUnit,
                     const MessageTiming& timing, RandomSource& random,
                     std::vector<TripMessage>& messages) {
  messages.clear();
  const float ieff = timing.shortestGapSeconds;
  if (ieff == 0) return TripEnd::noInterval;
  const std::span<const float> dist = route.dist;
  const std::span<const std::int32_t> pred = route.pred;
  auto at = [](auto span, int n) { return span[static_cast<std::size_t>(n)]; };

  const int d = route.destination;
  // This offset only starts the clock, with the destination as the previous point; the first
  // candidate message lies a gap earlier still. The number is drawn before the checks below, so
  // trips that end there use one too.
  float tPrev = at(dist, d) - random.next() * ieff / 60.0f;
  if (at(dist, d) >= unreachedMinutes) return TripEnd::unreachable;
  if (tPrev <= 0) return TripEnd::arrivesFirst;

  float prevX = at(nodes, d).x;
  float prevY = at(nodes, d).y;
  float clock = tPrev;  // where the next gap is counted from; tPrev but after a skip
  int cur = d;
  int nxt = at(pred, cur);
  // A route is a path: walking back more nodes than the network has means a circle.
  const std::size_t nodeCount = nodes.size() - 1;
  // Counts steps over the whole trip and is not reset per message, since cur and nxt also carry on
  // from where the last message left them.
  std::size_t walked = 0;
  while (nxt != 0) {
    const float gap = ieff / 60.0f + random.next() * ieff * timing.spread / 60.0f;
    const float tMsg = onMessageGrid(clock - gap, timing.messageLength);
    while (at(dist, nxt) > tMsg) {
      cur = nxt;
      nxt = at(pred, cur);
      if (nxt == 0) return TripEnd::done;  // the message would fall before the departure
      if (++walked > nodeCount) return TripEnd::routeCycle;
    }
    const Node& a = at(nodes, cur);
    const Node& b = at(nodes, nxt);
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    const float span = at(dist, cur) - at(dist, nxt);
    // With a grid of 0.2, a clock at 3.2 and a gap of 0.05, 3.15 rounds back to 3.2. Moving the
    // clock to the unrounded 3.15 lets small gaps add up until a new grid time is reached.
    if (tMsg >= tPrev || len == 0 || span == 0) {
      const float back = clock - gap;
      if (!(back < clock)) return TripEnd::done;  // the clock can go back no further
      clock = back;
      continue;
    }
    // (dy, -dx) / len is a unit vector at right angles to the link; both ends shift by it, so the
    // line stays parallel.
    const float ax = a.x + dy / len;
    const float ay = a.y - dx / len;
    const float bx = b.x + dy / len;
    const float by = b.y - dx / len;
    // 0 at nxt and 1 at cur: with end times 4 and 6, a message at 4.5 lies a quarter of the way
    // from nxt.
    const float share = (tMsg - at(dist, nxt)) / span;
    const float px = bx + (ax - bx) * share;
    const float py = by + (ay - by) * share;
    const float ex = px - prevX;
    const float ey = (py - prevY) / 0.7f;
    const float distanceKm = std::sqrt(ex * ex + ey * ey) * kmPerMapUnit;
    // Kilometres per minute times 60; the check above keeps the divisor positive. 1.5 km in 1.2
    // minutes is 75 km/h.
    const float speed = distanceKm / (tPrev - tMsg) * 60.0f;
    messages.push_back({tMsg, px, py, speed, nxt, cur});
    prevX = px;
    prevY = py;
    tPrev = tMsg;
    clock = tMsg;
  }
  return TripEnd::done;
}

}  // namespace qelt
