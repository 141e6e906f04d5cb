// The maps of the export, drawn as polygons and paths in the screens' colours and classes: the
// traffic state, the transmitted message density and the received messages.
#pragma once

#include <string>
#include <vector>

#include "commands/export/MapPage.h"
#include "commands/export/ResultFiles.h"
#include "commands/plots/CairoImage.h"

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

}  // namespace qelt
