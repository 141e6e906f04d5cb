// The maps of a study's scenario, drawn over the files of its working directory with what the
// scenario knows besides them: its base stations with their R10 and R90 circles, its received
// messages per link, and the cells of the polling analysis.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "commands/export/MapPage.h"
#include "commands/export/MapStations.h"
#include "commands/export/ResultFiles.h"

namespace qelt {

// The title lines of a scenario's map.
struct ScenarioMapText {
  std::string title;
  std::string subtitle;
};

// The received messages per km per minute of every section link (`receivedPerKm` 1..L' of
// "schakels.sec", which `files` must hold) in the classes of the received-traffic legend, with the
// stations.
void drawScenarioReceivedMap(cairo_t* cr, const ResultFiles& files,
                             const std::vector<float>& receivedPerKm, const MapStations& stations,
                             const ScenarioMapText& text);

// The polling cells: every section link in the channel colour of the station that serves it
// (dark grey where none does), with the stations. `stations.cellOfLink` holds 1..L'.
void drawScenarioCellMap(cairo_t* cr, const ResultFiles& files, const MapStations& stations,
                         const ScenarioMapText& text);

// The traffic state of "tijdflow" (which `files` must hold) with the stations, for the simulated
// analysis, whose messages run on the unsectioned network.
void drawScenarioTrafficMap(cairo_t* cr, const ResultFiles& files, const MapStations& stations,
                            const ScenarioMapText& text);

// The station markers and their coverage circles of R10 and R90 km, clipped to the map area:
// white markers and circles, or for polling in the colour of the station's channel.
void drawStations(cairo_t* cr, const MapFrame& frame, const MapStations& stations);

}  // namespace qelt
