/*
 * Draws three maps of a scenario: received messages, polling cells and traffic state. Each one
 * builds its frame and legend, paints the decorations, then the links, and last the stations, so
 * that markers and circles lie on top. The links are drawn by the shared routines of the export's
 * own maps, which are given a colour for each link or the traffic results. Frame and links have to
 * come from the same network: the first two maps use the sections, the traffic map the unsectioned
 * network.
 */
#include "commands/export/ScenarioMaps.h"

#include <cmath>
#include <set>

#include "commands/export/ResultMaps.h"
#include "messages/MessageDensity.h"
#include "radio/BaseStations.h"
#include "shell/Palette.h"
#include "traffic/TrafficStateMap.h"

namespace qelt {

namespace {

// The marker of a station, in points whatever the scale of the map.
constexpr double markerRadius = 3.5;
// Also in points, so the circles keep their line width at every map scale while their radius
// follows it.
constexpr double circleWidth = 0.6;

// White stands for a station without a channel; the cell map uses the same colour for the links
// such a station serves.
std::uint8_t stationColour(const MapStation& station) {
  return station.channel ? channelColour(*station.channel, colour::darkGrey) : colour::white;
}

std::string stationsNote(const MapStations& stations) {
  return std::to_string(stations.stations.size()) +
         (stations.stations.size() == 1 ? " station" : " stations") + ", circles of R10 and R90";
}

}  // namespace

void drawStations(cairo_t* cr, const MapFrame& frame, const MapStations& stations) {
  // The clip keeps large circles out of the title and legend. Save and restore confine it, with
  // the colours and line widths set here, to this function.
  cairo_save(cr);
  cairo_rectangle(cr, mapAreaLeft, mapAreaTop, mapAreaRight - mapAreaLeft,
                  mapAreaBottom - mapAreaTop);
  cairo_clip(cr);
  for (const MapStation& station : stations.stations) {
    const PagePoint centre = frame.toPage(station.at);
    setPaletteColour(cr, stationColour(station));
    cairo_set_line_width(cr, circleWidth);
    // Radii are in km and become points through the frame: 2 km at 10 points per km is a radius of
    // 20 points.
    for (float radiusKm : {station.r10Km, station.r90Km}) {
      // cairo_arc draws a line from the current point, if there is one, to the start of the arc; a
      // new sub-path rules that out.
      cairo_new_sub_path(cr);
      cairo_arc(cr, centre.x, centre.y, radiusKm * frame.pointsPerKm(), 0, 2 * M_PI);
      cairo_stroke(cr);
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, centre.x, centre.y, markerRadius, 0, 2 * M_PI);
    // Without a channel the disc is yellow, unlike the white circles around it.
    setPaletteColour(cr, station.channel ? stationColour(station) : colour::yellow);
    cairo_fill_preserve(cr);
    setPaletteColour(cr, colour::blue);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

void drawScenarioReceivedMap(cairo_t* cr, const ResultFiles& files,
                             const std::vector<float>& receivedPerKm, const MapStations& stations,
                             const ScenarioMapText& text) {
  const MapFrame frame = sectionMapFrame(files);
  const DistinctiveAmounts limits;
  MapDecorations decorations;
  decorations.title = text.title;
  decorations.subtitle = text.subtitle;
  decorations.legendTitle = {"received messages", "per km per minute"};
  decorations.classes = densityClasses(limits);
  decorations.legendNotes = {stationsNote(stations), "(reception probability", "0.9 and 0.1)"};
  drawMapDecorations(cr, frame, decorations);
  drawMessageLines(cr, *files.sections, frame, [&](std::size_t i) {
    // The values are already per km per minute and are used as they are. A link beyond the end of
    // the vector is drawn dark grey, a colour outside the legend's classes.
    return i < receivedPerKm.size() ? distinctiveColour(receivedPerKm[i], limits)
                                    : colour::darkGrey;
  });
  drawStations(cr, frame, stations);
}

void drawScenarioCellMap(cairo_t* cr, const ResultFiles& files, const MapStations& stations,
                         const ScenarioMapText& text) {
  const MapFrame frame = sectionMapFrame(files);
  MapDecorations decorations;
  decorations.title = text.title;
  decorations.subtitle = text.subtitle;
  decorations.legendTitle = {"cells: the channel", "of the serving station"};
  // The set drops duplicates and sorts: stations on channels 3, 1 and 3 give two boxes, for 1 and
  // then 3, and the note "channel 1, 3;".
  std::set<float> channels;
  for (const MapStation& station : stations.stations)
    if (station.channel) channels.insert(*station.channel);
  std::string order;
  for (float channel : channels) {
    decorations.classes.push_back({channelColour(channel, colour::darkGrey), ""});
    order += (order.empty() ? "" : ", ") + std::to_string(static_cast<int>(channel));
  }
  decorations.classes.push_back({colour::darkGrey, ""});
  decorations.legendNotes = {"boxes from the top:", "channel " + order + ";",
                             "dark grey: no station", stationsNote(stations)};
  drawMapDecorations(cr, frame, decorations);
  // Colours indexed by station number. Entry 0 stands for no station, and numbers no station has
  // stay dark grey: stations 2 and 5 give six entries, of which 0, 1, 3 and 4 are dark grey.
  // Numbers must not be negative, as they are used as an index.
  std::vector<std::uint8_t> channelOfStation(1, colour::darkGrey);
  for (const MapStation& station : stations.stations) {
    if (station.number >= static_cast<int>(channelOfStation.size()))
      channelOfStation.resize(static_cast<std::size_t>(station.number) + 1, colour::darkGrey);
    channelOfStation[static_cast<std::size_t>(station.number)] = stationColour(station);
  }
  drawMessageLines(cr, *files.sections, frame, [&](std::size_t i) {
    // A link beyond the end of the list counts as unserved, and a number beyond the table is drawn
    // the same way.
    const int served = i < stations.cellOfLink.size() ? stations.cellOfLink[i] : 0;
    return served > 0 && served < static_cast<int>(channelOfStation.size())
               ? channelOfStation[static_cast<std::size_t>(served)]
               : colour::darkGrey;
  });
  drawStations(cr, frame, stations);
}

void drawScenarioTrafficMap(cairo_t* cr, const ResultFiles& files, const MapStations& stations,
                            const ScenarioMapText& text) {
  const MapFrame frame = trafficMapFrame(files);
  MapDecorations decorations;
  decorations.title = text.title;
  decorations.subtitle = text.subtitle;
  decorations.legendTitle = {"flow/capacity"};
  // Sampled just above each limit, as in the legend of the traffic state map; the first four
  // characters of "1.100000" give the label "1.10".
  for (float limit : {1.1f, 0.95f, 0.85f}) {
    decorations.classes.push_back(
        {loadClassColour(limit * 1000 + 1, 1000), std::to_string(limit).substr(0, 4)});
  }
  decorations.classes.push_back({loadClassColour(0, 1000), ""});
  decorations.legendNotes = {"bands as on the traffic", "state map;", stationsNote(stations),
                             "(reception probability", "0.9 and 0.1)"};
  drawMapDecorations(cr, frame, decorations);
  drawTrafficBands(cr, files, frame);
  drawStations(cr, frame, stations);
}

}  // namespace qelt
