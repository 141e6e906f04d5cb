// Each map: its decorations and its links.
#include "commands/export/ResultMaps.h"

#include <cstdio>

#include "messages/MessageDensity.h"
#include "messages/MessageDensityMap.h"
#include "radio/AlohaThroughput.h"
#include "shell/NumberForm.h"
#include "shell/Palette.h"
#include "traffic/TrafficStateMap.h"

namespace qelt {

namespace {

// Map positions as the map programs read them: the nearest whole map unit.
MapPoint screenPosition(const Node& node) {
  return {static_cast<float>(nearestInteger(node.x)), static_cast<float>(nearestInteger(node.y))};
}

// Rounds before it clamps, so a capacity of 0.4 becomes 0 and gets the grey centre line, while
// 40000 becomes 32767 instead of wrapping round in 16 bits.
std::int16_t screenCapacity(float capacity) {
  return static_cast<std::int16_t>(std::clamp(nearestInteger(capacity), -32768, 32767));
}

void moveTo(cairo_t* cr, const MapFrame& frame, MapPoint at) {
  const PagePoint p = frame.toPage(at);
  cairo_move_to(cr, p.x, p.y);
}
void lineTo(cairo_t* cr, const MapFrame& frame, MapPoint at) {
  const PagePoint p = frame.toPage(at);
  cairo_line_to(cr, p.x, p.y);
}

// Starts with a move of its own and ends in a stroke, which empties the path, so it has to be
// called between finished paths and not while one is being built.
void drawCentreLine(cairo_t* cr, const MapFrame& frame, MapPoint from, MapPoint to) {
  moveTo(cr, frame, from);
  lineTo(cr, frame, to);
  setPaletteColour(cr, colour::lightGrey);
  cairo_set_line_width(cr, outlineWidth);
  cairo_stroke(cr);
}

// The text is cut at 31 characters, ample for the percentages, rates and limits it is used for
// here.
std::string fixed(double value, int decimals) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

}  // namespace

std::string parametersLine(const TransmissionParams& params) {
  return "penetration rate " + fixed(params.penetration * 100, 2) + " %, message interval " +
         fixed(params.interval, 0) + " s, " + fixed(params.slotsPerSecond, 0) +
         " time slots per second";
}

namespace {

// The traffic map's classes, by flow/capacity: the limits of loadClassColour.
MapDecorations trafficDecorations(const ResultFiles& files) {
  // Each box gets its colour by asking loadClassColour about a sample flow, so the legend follows
  // the rule that colours the bands. With capacity 1000 the limit 1.1 is sampled at flow 1101,
  // just above it, and labelled "1.10".
  MapDecorations decorations;
  decorations.title = "Traffic state after the assignment";
  decorations.subtitle =
      "network " + files.networkName + ": flows and travel times of \"tijdflow\"";
  decorations.legendTitle = {"flow/capacity"};
  const float probeCapacity = 1000;
  const float limits[] = {1.1f, 0.95f, 0.85f};
  for (float limit : limits) {
    decorations.classes.push_back(
        {loadClassColour(limit * probeCapacity + 1, static_cast<std::int16_t>(probeCapacity)),
         fixed(limit, 2)});
  }
  // Flow 0 samples the lowest class, which has no limit below it and so no label.
  decorations.classes.push_back({loadClassColour(0, 1000), ""});
  // Fixed text: the bands take their width and fill from trafficBand, so a change to those rules
  // has to be repeated here. By these notes a flow of 2000 gives a width of 0.5 + 2 = 2.5 map
  // units.
  decorations.legendNotes = {"band width: 0.5 map units", "plus 1 per 1000 vehicles per hour;",
                             "filled from 2000 vehicles", "per hour, outlined below;",
                             "grey centre line: capacity 0"};
  return decorations;
}

}  // namespace

void drawTrafficBands(cairo_t* cr, const ResultFiles& files, const MapFrame& frame) {
  const auto& nodes = files.network.nodes;
  const auto& links = files.network.links;
  const auto& traffic = *files.linkTraffic;
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  // Links and traffic records share the index i, from 1 because entry 0 is not a link. The loop is
  // bounded by the links alone, so it relies on there being a traffic record for every link.
  for (std::size_t i = 1; i < links.size(); ++i) {
    const Link& link = links[i];
    const MapPoint from = screenPosition(nodes[static_cast<std::size_t>(link.from)]);
    const MapPoint to = screenPosition(nodes[static_cast<std::size_t>(link.to)]);
    const std::int16_t capacity = screenCapacity(link.capacity);
    // The ends are compared after rounding to whole map units: nodes at x 10.1 and 10.4 with equal
    // y fall together, and their link gets no band.
    if (const auto band = trafficBand(from, to, traffic[i].flow)) {
      // The corners go round the quadrilateral, out along the centre line and back along the far
      // edge. In the order a, b, a2, b2 the sides would cross.
      moveTo(cr, frame, band->a);
      lineTo(cr, frame, band->b);
      lineTo(cr, frame, band->b2);
      lineTo(cr, frame, band->a2);
      cairo_close_path(cr);
      if (band->isFilled()) {
        setPaletteColour(cr, loadClassColour(traffic[i].flow, capacity));
        // Keeps the path for the outline below; a plain fill would clear it and leave the stroke
        // nothing to draw.
        cairo_fill_preserve(cr);
      }
      setPaletteColour(cr, colour::white);
      cairo_set_line_width(cr, outlineWidth);
      cairo_stroke(cr);
    }
    // Drawn after the band, whose edge from a to b lies on this same line, so that the white
    // outline does not cover the grey.
    if (capacity == 0) drawCentreLine(cr, frame, from, to);
  }
}

namespace {

void drawTrafficState(cairo_t* cr, const ResultFiles& files, const MapFrame& frame) {
  drawMapDecorations(cr, frame, trafficDecorations(files));
  drawTrafficBands(cr, files, frame);
}

std::string limitText(float limit) {
  return fixed(limit, 3);
}

}  // namespace

// The first box samples an amount above the top limit, each later one the limit just above its
// class. This gives four different boxes only while distinctiveColour counts an amount equal to a
// limit in the class below it. The labels are the lower limits, so the last box has none.
std::vector<LegendClass> densityClasses(const DistinctiveAmounts& limits) {
  return {{distinctiveColour(limits.aid + 1, limits), limitText(limits.aid)},
          {distinctiveColour(limits.aid, limits), limitText(limits.atmIs)},
          {distinctiveColour(limits.atmIs, limits), limitText(limits.tmIs)},
          {distinctiveColour(limits.tmIs, limits), ""}};
}

void drawMessageLines(cairo_t* cr, const RoadNetwork& sections, const MapFrame& frame,
                      const std::function<std::uint8_t(std::size_t)>& colourOf) {
  // Butt caps end a line exactly at its shifted ends, and a link whose ends share a position
  // leaves no dot.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  for (std::size_t i = 1; i < sections.links.size(); ++i) {
    const Link& link = sections.links[i];
    const MapPoint from = screenPosition(sections.nodes[static_cast<std::size_t>(link.from)]);
    const MapPoint to = screenPosition(sections.nodes[static_cast<std::size_t>(link.to)]);
    // Both directions of a road move to their own right-hand side, so their lines lie next to each
    // other instead of on top of each other.
    const MapSegment line = offsetSegment(from, to, static_cast<float>(linkOffset));
    moveTo(cr, frame, line.from);
    lineTo(cr, frame, line.to);
    setPaletteColour(cr, colourOf(i));
    cairo_set_line_width(cr, messageLineWidth);
    cairo_stroke(cr);
    if (screenCapacity(link.capacity) == 0) drawCentreLine(cr, frame, from, to);
  }
}

namespace {

// Reads three optional results without testing them; exportMaps offers this map only when all
// three are there. The boxes are coloured through distinctiveColour but the lines through
// densityClassColour, so limits and colours of the two have to stay equal.
void drawMessageDensity(cairo_t* cr, const ResultFiles& files, const MapFrame& frame) {
  const TransmissionParams& params = *files.transmission;
  MapDecorations decorations;
  decorations.title = "Transmitted traffic messages";
  decorations.subtitle = "network " + files.networkName + ": " + parametersLine(params);
  decorations.legendTitle = {"transmitted messages", "per km per minute"};
  decorations.classes = densityClasses(DistinctiveAmounts{});
  drawMapDecorations(cr, frame, decorations);
  const RoadNetwork& sections = *files.sections;
  const auto& traffic = *files.sectionTraffic;
  drawMessageLines(cr, sections, frame, [&](std::size_t i) {
    // Travel time and flow give the vehicles present on the link, and the transmission parameters
    // turn these into the load they offer. Length and slot rate then make it a density, which
    // picks the class.
    const float load = offeredLoad(vehiclesOnLink(traffic[i].travelTime, traffic[i].flow), params);
    return densityClassColour(
        densityClass(messageDensity(load, sections.links[i].lengthKm, params.slotsPerSecond)));
  });
}

// The slot rate comes from "transmit" because the throughput table does not hold it, which is why
// this map needs both files.
void drawReceivedMessages(cairo_t* cr, const ResultFiles& files, const MapFrame& frame) {
  const float slotsPerSecond = files.transmission->slotsPerSecond;
  const DistinctiveAmounts limits;
  MapDecorations decorations;
  decorations.title = "Received traffic messages, slotted ALOHA";
  decorations.subtitle = "network " + files.networkName +
                         ": \"thrtable.out\" at penetration rate " +
                         fixed(files.throughput->penetration * 100, 2) + " %, " +
                         fixed(slotsPerSecond, 0) + " time slots per second";
  decorations.legendTitle = {"received messages", "per km per minute"};
  decorations.classes = densityClasses(limits);
  drawMapDecorations(cr, frame, decorations);
  const RoadNetwork& sections = *files.sections;
  drawMessageLines(cr, sections, frame, [&](std::size_t i) {
    // The table counts messages per slot, the legend messages per km per minute. At 18 slots per
    // second, 0.2 per slot is 216 per minute, or 432 per km on a link of 0.5 km.
    return distinctiveColour(receivedDensity(files.throughput->links[i].received,
                                             sections.links[i].lengthKm, slotsPerSecond),
                             limits);
  });
}

}  // namespace

MapFrame trafficMapFrame(const ResultFiles& files) {
  return MapFrame(files.network.nodes, mapProjectionOf(files.control));
}

// Falls back to the unsectioned nodes, so a frame can be had without sections, although the
// message maps themselves cannot be drawn then.
MapFrame sectionMapFrame(const ResultFiles& files) {
  return MapFrame(files.sections ? files.sections->nodes : files.network.nodes,
                  mapProjectionOf(files.control));
}

// The presence of each result is tested here, but the drawings read it only when they run. A
// result that is reset in between would be dereferenced while empty.
std::vector<ExportMap> exportMaps(const ResultFiles& files) {
  std::vector<ExportMap> maps;
  if (!files.hasKmScale()) return maps;
  if (files.linkTraffic) {
    maps.push_back({"traffic-state", "the traffic state of \"tijdflow\"", [&files](cairo_t* cr) {
                      drawTrafficState(cr, files, trafficMapFrame(files));
                    }});
  }
  if (files.sections && files.sectionTraffic && files.transmission) {
    maps.push_back(
        {"message-density", "the transmitted messages per km per minute",
         [&files](cairo_t* cr) { drawMessageDensity(cr, files, sectionMapFrame(files)); }});
  }
  if (files.sections && files.throughput && files.transmission) {
    maps.push_back(
        {"received-messages", "the received messages per km per minute",
         [&files](cairo_t* cr) { drawReceivedMessages(cr, files, sectionMapFrame(files)); }});
  }
  return maps;
}

}  // namespace qelt
