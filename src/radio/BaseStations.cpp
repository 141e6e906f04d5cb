// The base station table, the map projection and the placement screen.
#include "radio/BaseStations.h"

#include <algorithm>
#include <cmath>

#include "shell/Palette.h"

namespace qelt {

int stationCapacity(RadioProgram program) { return program == RadioProgram::pollthr ? 30 : 20; }

std::vector<BaseStation> removeStationsAt(BaseStationTable& table, float x, float y) {
  std::vector<BaseStation> removed;
  for (int j = 1; j <= table.count(); ++j) {
    BaseStation& station = table[j];
    if (station.x != x || station.y != y) continue;
    removed.push_back(station);
    station.x = 0;
    station.y = 0;
    station.r10Km = 0;
    station.r90Km = 0;
  }
  return removed;
}

void compactStations(BaseStationTable& table) {
  std::vector<BaseStation> kept(1);
  for (int j = 1; j <= table.count(); ++j) {
    if (!table[j].isHole()) kept.push_back(table[j]);
  }
  table.stations = std::move(kept);
}

int distinctChannelCount(const BaseStationTable& table) {
  std::vector<float> channels;
  for (int j = 1; j <= table.count(); ++j) {
    const BaseStation& station = table[j];
    if (station.isHole()) continue;
    if (std::find(channels.begin(), channels.end(), station.channel) == channels.end()) {
      channels.push_back(station.channel);
    }
  }
  return static_cast<int>(channels.size());
}

std::uint8_t channelColour(float channel, std::uint8_t otherColour) {
  static constexpr std::uint8_t colours[8] = {0,
                                              colour::red,
                                              colour::green,
                                              colour::blue,
                                              colour::lightGrey,
                                              colour::lightRed,
                                              colour::lightGreen,
                                              colour::lightBlue};
  for (int k = 1; k <= 7; ++k) {
    if (channel == static_cast<float>(k)) return colours[k];
  }
  return otherColour;
}

MapProjection mapProjectionOf(const ControlValues& control) {
  return MapProjection{control.x0, control.y0, control.mapUnitsPerKm};
}

std::vector<StationKm> stationPositionsKm(const BaseStationTable& table,
                                          const MapProjection& projection) {
  std::vector<StationKm> positions;
  for (int j = 1; j <= table.count(); ++j) {
    const BaseStation& station = table[j];
    if (station.isHole()) continue;
    positions.push_back({projection.kmX(station.x), projection.kmY(station.y)});
  }
  return positions;
}

StationCoverage stationCoverage(float stationHeight, float stationGain, const RadioParams& params,
                                RadioProgram program) {
  StationCoverage coverage;
  coverage.stationConstant = stationConstant(stationHeight, stationGain, params);
  coverage.r10Km = coverageRadius(coverage.stationConstant, 0.9f, params);
  coverage.r90Km = coverageRadius(coverage.stationConstant, 0.1f, params);
  if (usesMetres(program)) {
    coverage.r10Km /= 1000;
    coverage.r90Km /= 1000;
  }
  return coverage;
}

PlacementResult placeBaseStations(Console&, BaseStationTable& table, const RadioParams&,
                                  const MapProjection&, RadioProgram) {
  PlacementResult result;
  compactStations(table);
  result.compacted = true;
  return result;
}

}  // namespace qelt
