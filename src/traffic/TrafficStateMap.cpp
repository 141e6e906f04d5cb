// Drawing the traffic-state map band by band, in single precision as the positions are held.
#include "traffic/TrafficStateMap.h"

#include <cassert>
#include <cmath>
#include <vector>

#include "shell/Palette.h"

namespace qelt {

namespace {

// Draws a road network as flow bands on the console. One drawTrafficState overload flattens a
// RoadNetwork into parallel arrays and passes them to the other, which prepares the screen, prints
// the optional header, hands the links in index order to drawLinkBand and adds the legend last.
// The band corners are computed in float and widened only when world() passes them to the console.
// Fills stop at white, so a band's outline has to be complete before its seeds are filled.
struct Point {
  float x, y;
};

WorldPoint world(Point p) {
  return {p.x, p.y};
}
Point shifted(Point p) {
  return {p.x + 0.5f, p.y + 0.5f};
}

// Compares exactly: a window with a single corner moved gets no legend, whose boxes stand at fixed
// map coordinates.
bool isNetworkMapWindow(const WorldRect& w) {
  return w.x1 == kNetworkMapWindow.x1 && w.y1 == kNetworkMapWindow.y1 &&
         w.x2 == kNetworkMapWindow.x2 && w.y2 == kNetworkMapWindow.y2;
}

void drawFixedHeader(Console& console, int iteration) {
  console.printAt(1, 10, " Delay function : Tflow = Tmin*{1+1*FLOW/Cap)^4}   ");
  console.printAt(2, 10, " FLOW{i}=FLOW{i'}*(0.2)+FLOW{i-1}*(1-0.2)      ");
  console.printAt(14, 1, "ASSIGNMENT");
  console.printText("Iteration ", Separator::tight);
  console.printNumber(iteration);
}

void drawLinkBand(Console& console, Point a, Point b, float flow, std::int16_t capacity,
                  float bandDivisor) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float d = std::sqrt(dx * dx + dy * dy);
  console.line(world(a), world(b), colour::white);
  // Guards the divisions by d below: for coinciding ends they would be 0 / 0 and give NaN corners.
  if (d != 0) {
    const float w = trafficBandWidth(flow, bandDivisor);
    // The link direction turned a quarter and scaled to length w. From (100, 100) to (200, 100)
    // with w = 2.5 the offset is (0, 2.5), so a2 is (100, 102.5).
    const Point offset{-w * dy / d, w * dx / d};
    const Point a2{a.x + offset.x, a.y + offset.y};
    const Point b2{b.x + offset.x, b.y + offset.y};
    console.line(world(a2), world(b2), colour::white);
    console.line(world(shifted(a)), world(shifted(a2)), colour::white);
    console.line(world(shifted(b)), world(shifted(b2)), colour::white);
    // With a divisor of 1000 a flow of 2000 gives exactly 2.5 and is filled.
    if (w >= kFilledBandWidth) {
      const std::uint8_t fillColour = loadClassColour(flow, capacity);
      // The centre of the band, then the quarter points of its diagonals a2-b and b2-a. Lines of
      // links drawn earlier may cut the band into pieces that one seed would not fill.
      const Point seeds[] = {
          {(a.x + a2.x + b.x + b2.x) / 4, (a.y + a2.y + b.y + b2.y) / 4},
          {(3 * a2.x + b.x) / 4, (3 * a2.y + b.y) / 4},
          {(3 * b.x + a2.x) / 4, (3 * b.y + a2.y) / 4},
          {(3 * b2.x + a.x) / 4, (3 * b2.y + a.y) / 4},
          {(3 * a.x + b2.x) / 4, (3 * a.y + b2.y) / 4},
      };
      for (const Point& seed : seeds) console.fill(world(seed), fillColour, colour::white);
    }
  }
  // Comes after the fill, which needs this edge of the band white as its border.
  if (capacity == 0) console.line(world(a), world(b), colour::lightGrey);
}

void drawLegend(Console& console) {
  console.setColour(colour::lightGrey);
  console.printAt(4, 1, "flow/capacity");
  console.printAt(7, 1, "--------1.10");
  console.printAt(9, 1, "--------0.95");
  console.printAt(11, 1, "--------0.85");
  // From the highest class down, so that each printed limit separates two boxes; keep the order
  // and the limits in step with loadClassColour.
  const std::uint8_t boxColours[] = {colour::red, colour::lightRed, colour::lightBlue,
                                     colour::darkGrey};
  for (int m = 1; m <= 4; ++m) {
    console.line({1, 34.0 + 21 * m}, {48, 44.0 + 21 * m}, colour::white, true);
    console.fill({24, 39.0 + 21 * m}, boxColours[m - 1], colour::white);
  }
}

}  // namespace

// Each limit belongs to the lower class: at capacity 1000 a flow of 950 is light blue and 951
// light red. At capacity 0 any positive flow is red and a flow of 0 dark grey.
std::uint8_t loadClassColour(float flow, std::int16_t capacity) {
  const auto k = static_cast<float>(capacity);
  if (flow <= 0.85f * k) return colour::darkGrey;
  if (flow <= 0.95f * k) return colour::lightBlue;
  if (flow <= 1.1f * k) return colour::lightRed;
  return colour::red;
}

void drawTrafficState(Console& console, std::span<const std::int16_t> x,
                      std::span<const std::int16_t> y, std::span<const float> flow,
                      std::span<const int> from, std::span<const int> to,
                      std::span<const std::int16_t> capacity, float bandDivisor,
                      std::optional<int> headerIteration, WorldRect window) {
  assert(x.size() == y.size());
  // The size of `from` sets the number of links drawn; surplus entries in the other arrays are
  // ignored.
  assert(flow.size() >= from.size() && to.size() >= from.size() && capacity.size() >= from.size());
  console.clearScreen();
  console.setMode(DisplayMode::map);
  console.setColour(colour::white);
  console.setWorldWindow(window);
  if (headerIteration) drawFixedHeader(console, *headerIteration);

  for (std::size_t i = 1; i < from.size(); ++i) {
    const auto a = static_cast<std::size_t>(from[i]);
    const auto b = static_cast<std::size_t>(to[i]);
    assert(a < x.size() && b < x.size());
    drawLinkBand(console, {static_cast<float>(x[a]), static_cast<float>(y[a])},
                 {static_cast<float>(x[b]), static_cast<float>(y[b])}, flow[i], capacity[i],
                 bandDivisor);
  }
  if (isNetworkMapWindow(window)) drawLegend(console);
}

void drawTrafficState(Console& console, const RoadNetwork& roads, std::span<const float> flow,
                      float bandDivisor, std::optional<int> headerIteration, WorldRect window) {
  std::vector<std::int16_t> x, y;
  // Copied entry for entry, so that link.from and link.to still index the right positions.
  for (const Node& node : roads.nodes) {
    x.push_back(static_cast<std::int16_t>(node.x));
    y.push_back(static_cast<std::int16_t>(node.y));
  }
  std::vector<int> from, to;
  std::vector<std::int16_t> capacity;
  for (const Link& link : roads.links) {
    from.push_back(link.from);
    to.push_back(link.to);
    capacity.push_back(static_cast<std::int16_t>(link.capacity));
  }
  drawTrafficState(console, x, y, flow, from, to, capacity, bandDivisor, headerIteration, window);
}

}  // namespace qelt
