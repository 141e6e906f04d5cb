// The maps of the export, drawn as polygons and paths in the screens' colours and classes: the
// traffic state, the transmitted message density and the received messages.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "commands/export/MapPage.h"
#include "commands/export/ResultFiles.h"
#include "commands/plots/CairoImage.h"
#include "radio/ReceivedLegend.h"

namespace qelt {

// A map the files allow: its file name without extension, what it shows, and its drawing.
struct ExportMap {
  std::string name;
  std::string what;
  Drawing drawing;
};

// The frames of the maps: the traffic state over "knopen", the message maps over "knopen.sec".
MapFrame trafficMapFrame(const ResultFiles& files);
MapFrame sectionMapFrame(const ResultFiles& files);

// The maps `files` holds the results of, in this order: "traffic-state" (needs "tijdflow"),
// "message-density" (needs "tijdflow.sec" and the parameters of "transmit"), "received-messages"
// (needs "thrtable.out" and the slot rate of "transmit"). None without a km scale. The drawings
// refer to `files`, which must outlive them.
//
// Each link is one path: a band is a closed quadrilateral (centre line, far edge) filled with its
// class colour where the screen fills it, outlined in white; a message line is a segment. Links
// of capacity 0 carry a second path, the grey centre line.
std::vector<ExportMap> exportMaps(const ResultFiles& files);

// The pieces of the maps that a study's scenario maps share.
//
// The traffic bands of every link of "schakels" with the flows of "tijdflow" (which `files` must
// hold), without the page's decorations.
void drawTrafficBands(cairo_t* cr, const ResultFiles& files, const MapFrame& frame);
// One offset line per section link i in the colour `colourOf(i)`, and the grey centre line of
// capacity 0.
void drawMessageLines(cairo_t* cr, const RoadNetwork& sections, const MapFrame& frame,
                      const std::function<std::uint8_t(std::size_t)>& colourOf);
// The boxes of the message maps, from the highest class down, with the class limits.
std::vector<LegendClass> densityClasses(const DistinctiveAmounts& limits);
// "penetration rate 5.00 %, message interval 60 s, 18 time slots per second".
std::string parametersLine(const TransmissionParams& params);

}  // namespace qelt
