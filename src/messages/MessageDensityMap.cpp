// Drawing the message-density map, one link of it, and the offset link line.
#include "messages/MessageDensityMap.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "shell/Palette.h"

namespace qelt {

namespace {

// Node numbers are used directly as indexes into the nodes.
WorldPoint positionOf(const RoadNetwork& network, int node) {
  const Node& at = network.nodes[static_cast<std::size_t>(node)];
  return {at.x, at.y};
}

// The link's coloured line and, for a link of capacity 0, the grey line between its nodes.
void drawLink(Console& console, const RoadNetwork& sections, int link, std::uint8_t lineColour) {
  const Link& section = sections.links[static_cast<std::size_t>(link)];
  const WorldPoint from = positionOf(sections, section.from);
  const WorldPoint to = positionOf(sections, section.to);
  linkOffsetLine(console, from, to, linkOffset, lineColour);
  if (section.capacity == 0) console.line(from, to, colour::lightGrey);
}

void printLegendLine(Console& console, int row, std::string_view text) {
  console.moveCursor(row, 1);
  console.printText(text);
}

}  // namespace

void linkOffsetLine(Console& console, WorldPoint from, WorldPoint to, double offset,
                    std::uint8_t colour) {
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  // Two nodes at one position have no direction to be offset from.
  const double shiftX = length > 0 ? -offset * dy / length : 0;
  // The shift is the direction turned a quarter and scaled to the offset. From (10, 10) to (20,
  // 10) with offset 0.75 it is (0, 0.75), which is down on the screen and so to the right; the
  // opposite direction gets (0, -0.75), and the two lines stay 1.5 apart.
  const double shiftY = length > 0 ? offset * dx / length : 0;
  console.line({from.x + shiftX, from.y + shiftY}, {to.x + shiftX, to.y + shiftY}, colour);
}

void drawMessageDensityMap(Console& console, const RoadNetwork& sections,
                           const std::vector<float>& offeredLoad, float skipLowLoad,
                           float slotsPerSecond) {
  console.clearScreen();
  console.setMode(DisplayMode::map);
  console.setColour(colour::white);
  console.setWorldWindow(messageMapWindow);

  assert(offeredLoad.size() <= sections.links.size());
  // Where the assert is compiled out, the smaller size still keeps the loop within both vectors.
  // Index 0 holds no link, hence the 1 taken off; with an empty vector the count is -1 and the
  // loop draws nothing.
  const int linkCount = static_cast<int>(std::min(offeredLoad.size(), sections.links.size())) - 1;
  for (int i = 1; i <= linkCount; ++i) {
    const float load = offeredLoad[static_cast<std::size_t>(i)];
    // The test is on the load G, not on the density that picks the colour, so a short link with a
    // high density can be left out too.
    if (skipLowLoad > 0 && load < 1) continue;
    const float density =
        messageDensity(load, sections.links[static_cast<std::size_t>(i)].lengthKm, slotsPerSecond);
    drawLink(console, sections, i, densityClassColour(densityClass(density)));
  }

  console.setColour(colour::lightGrey);
  printLegendLine(console, 4, "transmitted messages");
  printLegendLine(console, 5, "per km per minute");
  printLegendLine(console, 8, "-------- 2.0 ");
  printLegendLine(console, 10, "-------- 1.0 ");
  printLegendLine(console, 12, "-------- 0.5");
  for (int k = 1; k <= 4; ++k) {
    const double top = 43 + 21 * k;
    // The boxes for classes 1 to 4 have their tops at 64, 85, 106 and 127. The white outline must
    // be there before the fill, which starts inside it, at (24, 69) for the first box, and is
    // given white as its border colour.
    console.line({1, top}, {48, top + 10}, colour::white, true);
    console.fill({24, top + 5}, densityClassColour(k), colour::white);
  }
}

float drawMessageDensityLink(Console& console, int link, const RoadNetwork& sections,
                             std::vector<float>& offeredLoad, float slotsPerSecond,
                             const DistinctiveAmounts& limits) {
  // A reference into the caller's vector: it holds the load before the next statement and the
  // density after it. A second call for the same link would convert the density as if it were a
  // load, so the loads must be filled in anew before each pass.
  float& value = offeredLoad[static_cast<std::size_t>(link)];
  value = messageDensity(value, sections.links[static_cast<std::size_t>(link)].lengthKm,
                         slotsPerSecond);
  drawLink(console, sections, link, distinctiveColour(value, limits));
  return value;
}

bool askDemoRepeat(Console& console) {
  console.setColour(colour::yellow);
  console.printAt(28, 2, "<a> to see demo again, <enter> to return to menu");
  // Black text hides what is typed on the black screen; white is set again before returning, for
  // whatever is printed next.
  console.setColour(colour::black);
  const std::string answer = console.askText("");
  console.setColour(colour::white);
  return answer == "a" || answer == "A";
}

}  // namespace qelt
