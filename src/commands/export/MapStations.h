// The base stations of a study's scenario, with the cells of the polling analysis: a scenario
// knows them, no file of a working directory holds them, so only a study draws them on its maps
// and writes them to its GeoJSON.
#pragma once

#include <optional>
#include <vector>

#include "commands/export/ScreenGeometry.h"

namespace qelt {

struct MapStation {
  int number = 0;  // in the table, from 1
  MapPoint at;     // map units
  float r10Km = 0;
  float r90Km = 0;
  std::optional<float> channel;  // polling only
};

struct MapStations {
  std::vector<MapStation> stations;
  // Polling: the station serving each section link 1..L' (0 none; index 0 unused); empty for the
  // other analyses.
  std::vector<int> cellOfLink;
};

}  // namespace qelt
