// Receiving base stations: their table, the map-to-kilometre projection, and the placement of
// stations with a cursor on the map that is on the screen.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "network/RoadNetwork.h"
#include "radio/RadioParams.h"
#include "shell/Console.h"

namespace qelt {

// One placed station. A station removed by "-" keeps its record with x, y, R10 and R90 at 0
// (a hole) until the table is compacted; its channel stays.
struct BaseStation {
  float x = 0;  // map units
  float y = 0;
  float r10Km = 0;    // coverage radius for reception probability 0.9
  float r90Km = 0;    // coverage radius for reception probability 0.1
  float channel = 0;  // frequency channel 1..7 (pollthr only)

  bool isHole() const { return x == 0 && y == 0 && r10Km == 0; }
};

// The stations at 1..count (index 0 holds zeros); at most `capacity` of them.
struct BaseStationTable {
  explicit BaseStationTable(int stationCapacity = 20) : capacity(stationCapacity) {}

  int capacity;
  std::vector<BaseStation> stations = std::vector<BaseStation>(1);

  int count() const { return static_cast<int>(stations.size()) - 1; }
  bool isFull() const { return count() >= capacity; }
  const BaseStation& operator[](int number) const {
    return stations[static_cast<std::size_t>(number)];
  }
  BaseStation& operator[](int number) { return stations[static_cast<std::size_t>(number)]; }
  // Count 0, every field 0.
  void clear() { stations.assign(1, BaseStation{}); }
};

// The capacity of each program's table: 20 in thranal and thrsim, 30 in pollthr.
int stationCapacity(RadioProgram program);

// Removes (makes holes of) every station whose x and y equal the position exactly; returns the
// stations removed as they were before (for erasing their circles).
std::vector<BaseStation> removeStationsAt(BaseStationTable& table, float x, float y);

// Moves the stations that are not holes down to 1, 2, ... in their order.
void compactStations(BaseStationTable& table);

// The number of distinct channel values among the stations that are not holes.
int distinctChannelCount(const BaseStationTable& table);

// The colour of a station's channel: 1 red, 2 green, 3 blue, 4 grey, 5 light red, 6 light
// green, 7 light blue, and `otherColour` for any value that is not a whole number 1..7.
std::uint8_t channelColour(float channel, std::uint8_t otherColour);

// Map position to kilometres: values 2, 3 and 4 of "stuur.var" (offset x0, y0 and the scale s
// in map units per km) with the fixed factors sx = 1 and sy = 0.7.
struct MapProjection {
  float x0 = 0;
  float y0 = 0;
  float mapUnitsPerKm = 1;

  static constexpr float sx = 1;
  static constexpr float sy = 0.7f;

  float kmX(float x) const { return (x - x0) / (sx * mapUnitsPerKm); }
  float kmY(float y) const { return (y - y0) / (sy * mapUnitsPerKm); }
  // A length in km as map units, for the coverage circles.
  float mapLength(float km) const { return km * mapUnitsPerKm; }
};

MapProjection mapProjectionOf(const ControlValues& control);

// A station position in km; holes have none.
struct StationKm {
  float x = 0;
  float y = 0;
};

// The km positions of the stations that are not holes, in table order, at 0..k-1. Every
// calculation skips holes this way.
std::vector<StationKm> stationPositionsKm(const BaseStationTable& table,
                                          const MapProjection& projection);

// K, R10 and R90 of a station placed with antenna height Hr (program's unit) and gain Gr:
// radii in km (thrsim's radii, computed in metres, are divided by 1000).
struct StationCoverage {
  float stationConstant = 0;
  float r10Km = 0;
  float r90Km = 0;
};
StationCoverage stationCoverage(float stationHeight, float stationGain, const RadioParams& params,
                                RadioProgram program);

// What placement hands back besides the table.
struct PlacementResult {
  float stationConstant = 0;  // K of the station placed last (thranal, thrsim); 0 when none
  float stationHeight = 0;    // Hr of the station placed last, program's unit (pollthr: km)
  int channelCount = 0;       // distinct channels of the stations kept (pollthr)
  bool compacted = false;     // ended with "C" (true) or Esc (false)
};

// What the placement dialog takes for a station: 0 (or an empty reply) stands for the default;
// a height or gain of 0 or below after that is refused and asked again (a negative gain would
// make K negative, and with it the radii and the reception probabilities meaningless), and a
// channel outside 1..7 is asked again (the dialog has no default channel).
inline constexpr float defaultStationHeightM = 100;
inline constexpr float defaultStationGain = 1;
inline constexpr float lowestChannel = 1;
inline constexpr float highestChannel = 7;

// Why the dialog refuses a value (after the default is put in for 0), or nullopt.
std::optional<std::string> stationHeightRefusal(float heightM);
std::optional<std::string> stationGainRefusal(float gain);
std::optional<std::string> stationChannelRefusal(float channel);
// A table holds at most stationCapacity(program) stations: "+" on a full table places none.
std::optional<std::string> stationCountRefusal(int count, RadioProgram program);

// The map window of the placement (thranal, pollthr: (1, 1)-(640, 320); thrsim: from (0, 0)),
// where the cursor starts, and whether a position lies in that window, edges included. The
// cursor moves in whole steps from its start, so it reaches the positions of the window that
// lie a whole number of map units from the start in x and in y.
WorldRect placementWindow(RadioProgram program);
WorldPoint placementCursorStart(RadioProgram program);
bool isInsidePlacementWindow(float x, float y, RadioProgram program);

// A station placed with "+": the table gets (x, y) with the radii of height Hr and gain Gr, and
// `result` takes its K and Hr as those of the station placed last. `heightM` is in metres as
// typed (divided by 1000 for the km programs); `channel` is kept for pollthr, 0 elsewhere. The
// values are those after the dialog's defaults and checks; the table must not be full.
void addPlacedStation(BaseStationTable& table, float x, float y, float heightM, float gain,
                      float channel, const RadioParams& params, RadioProgram program,
                      PlacementResult& result);

// One station of a list, in map units; a height, gain or channel of 0 stands for the default
// (100 m, 1, and channel 1, which the dialog asks for until it gets one).
struct ListedStation {
  float x = 0;
  float y = 0;
  float heightM = 0;
  float gain = 0;
  float channel = 0;  // pollthr only
};
inline constexpr float defaultListedChannel = 1;

// The table and placement result as if the stations had been placed with "+" in their order
// and the table then compacted with "C": each program's capacity (stations beyond it are not
// placed, as "+" places none on a full table), its unit of height, K and Hr of the station
// placed last, and the distinct channels. The values are not checked: refuse them first with
// the refusals above.
struct PlacedStations {
  BaseStationTable table;
  PlacementResult placement;
};
PlacedStations placeListedStations(std::span<const ListedStation> stations,
                                   const RadioParams& params, RadioProgram program);

// Runs the placement screen on top of the current picture, with the map window set, until Esc
// or "C": arrow keys move the box cursor by the step (a digit 1..9 sets the step), "+" places a
// station and asks for its height and gain (pollthr: and its channel) and draws its coverage
// circles, "-" removes the stations under the cursor, "C" compacts the table and ends, Esc ends
// and leaves holes. "+" with a full table places nothing and says so. The table is not emptied
// here. channelCount is set on Esc as well, counting the stations that are not holes.
PlacementResult placeBaseStations(Console& console, BaseStationTable& table,
                                  const RadioParams& params, const MapProjection& projection,
                                  RadioProgram program);

}  // namespace qelt
