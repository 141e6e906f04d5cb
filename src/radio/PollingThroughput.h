// The polling throughput: each section link is served by one base station (its cell), each
// station polls the probe vehicles of its cell in turn, and a poll succeeds despite noise and
// the answers polled at the same time in other cells on the same frequency channel.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "messages/MessageDensity.h"
#include "messages/SectionTravelTimes.h"
#include "messages/TransmissionParams.h"
#include "network/RoadNetwork.h"
#include "radio/BaseStations.h"
#include "radio/RadioParams.h"
#include "shell/Console.h"

namespace qelt {

// A station that takes part: its number in the table, its position in km and its channel.
struct PollingStation {
  int number = 0;
  float xKm = 0;
  float yKm = 0;
  float channel = 0;
};

// The stations of the table that are not holes, in table order.
std::vector<PollingStation> pollingStationsOf(const BaseStationTable& table,
                                              const MapProjection& projection);

// The cells: per link i = 1..m (index 0 zeros) its serving station's table number (0: none),
// the squared distance to it in km^2, the probability that a poll succeeds, and its probe
// vehicles; per station number 1..table count the links in its cell and the cars it serves.
struct CellAssignment {
  std::vector<int> station;
  std::vector<float> squaredDistance;
  std::vector<float> pollSuccess;
  std::vector<float> probeVehicles;
  std::vector<int> linksInCell;
  std::vector<float> carsServed;
};

// 2^90 * exp(-z N (d^2)^2 / (Hr^2 M)) in double, then rounded to single: a station's score for
// a link at squared distance d^2 (km^2). Hr in km.
float cellScore(float squaredDistanceKm2, float stationHeightKm, const RadioParams& params);

// Every link goes to the station of the highest score (the first of equal ones; a score of 0
// never serves). `midpoints` holds each link's midpoint in km at 1..m, `traffic` its travel time
// and flow; n = F * p * T / 60. `stationSlots` is the table's count.
CellAssignment assignCellsOf(const std::vector<StationKm>& midpoints,
                             const std::vector<LinkTraffic>& traffic,
                             const std::vector<PollingStation>& stations, int stationSlots,
                             float stationHeightKm, const RadioParams& params, float penetration);

// The polling results: P(i) with the co-channel factor, the received messages per minute of
// every link (1..m), and the cycle length of every station number.
struct PollingResult {
  std::vector<float> pollSuccess;
  std::vector<float> receivedPerMinute;  // Gp
  std::vector<float> cycleLength;
  std::vector<bool> isSkipped;  // links of a cell whose cycle length stays 0
};

// Pco of a link at squared distance d^2 from its station against the co-channel stations at
// squared distances D^2: the product of 1 / (1 + z (d^2)^2 / (D^2)^2); a co-channel station at
// the same position (D = 0) interferes totally (Pco = 0).
float coChannelFactor(float squaredDistance, const std::vector<float>& coChannelSquaredDistances,
                      float threshold);

// cycle(j) = sum of n(i) / P(i) over its links with P(i) != 0 after the co-channel factor, and
// Gp(i) = n(i) * S * 60 / (2 * cycle(j) * nch). A cell whose cycle stays 0 skips its links.
PollingResult computePollingOf(const CellAssignment& cells,
                               const std::vector<PollingStation>& stations, int stationSlots,
                               const RadioParams& params, float slotsPerSecond, int channelCount);

// The cells of the stations of `table` that are not holes, without a screen: each link's
// midpoint from the end nodes of its "tijdflow.sec" record (`traffic`) among the nodes of
// `sections`, then assignCellsOf with Hr of the station placed last. A record naming a node
// `sections` does not hold is a FatalError naming `trafficPath`.
CellAssignment assignPollingCells(const RoadNetwork& sections,
                                  const std::vector<LinkTraffic>& traffic,
                                  const std::string& trafficPath, const BaseStationTable& table,
                                  const MapProjection& projection, float stationHeightKm,
                                  const RadioParams& params, float penetration);

// The figures pollthr shows for a station once its links are done.
struct PollingStationFigures {
  int number = 0;  // in the table
  float channel = 0;
  int linksInCell = 0;
  float carsServed = 0;
  float cycleLength = 0;
};

// Everything pollthr computes and shows, without a screen: per link i = 1..m (index 0 zeros)
// the cells and polling results, the received messages per km per minute Gp / Len (0 for a link
// of length 0 and for one with no figure) and its legend class (receivedLegendClass; grey for
// a served link of length 0, noLegendClass for an unserved link and one of a skipped cell,
// which the map does not draw); per station of the table that is not a hole, in table order,
// its figures; and the channel count nch the received messages are divided by.
struct PollingThroughputResult {
  CellAssignment cells;
  PollingResult polling;
  std::vector<float> receivedDensity;
  std::vector<int> legendClass;
  std::vector<PollingStationFigures> stations;
  int channelCount = 0;
};

// The second step, from the cells of the first (the limits may change in between).
PollingThroughputResult pollingThroughputOf(CellAssignment cells, const RoadNetwork& sections,
                                            const BaseStationTable& table,
                                            const MapProjection& projection,
                                            const RadioParams& params, float slotsPerSecond,
                                            int channelCount, const DistinctiveAmounts& limits);

// pollthr's calculation without a screen on the sectioned network of `workDir` ("tijdflow.sec"
// read there), with the table and placement result of the placement; writes nothing.
PollingThroughputResult runPollingThroughput(
    const std::string& workDir, const RoadNetwork& sections, const BaseStationTable& table,
    const PlacementResult& placement, const MapProjection& projection, const RadioParams& params,
    const TransmissionParams& transmission, const DistinctiveAmounts& limits);

// The station's lines as pollthr prints them at rows 18 to 22, column 1: "Base Station  : ##   ",
// "Freq. channel : ##   ", "Links in cell : #####", "Cars served   : #####",
// "Cycle length  : #####".
std::array<std::string, 5> pollingStationLines(const PollingStationFigures& figures);

// A link's lines at rows 18 and 19 while its station is done: "Link       : ####" and
// "Throughput : ##.####" with its received messages per km per minute.
std::array<std::string, 2> pollingLinkLines(int link, float receivedDensity);

// The title and channel legend of the coverage map, on a cleared screen.
void showChannelLegend(Console& console, const TransmissionParams& transmission);

// Reads "tijdflow.sec" of `workDir`, assigns the cells (assignPollingCells) and draws the
// coverage map: station discs, every link in its station's channel colour; then waits for Enter.
CellAssignment assignCells(Console& console, const std::string& workDir,
                           const RoadNetwork& sections, const BaseStationTable& table,
                           const MapProjection& projection, float stationHeightKm,
                           const RadioParams& params, const TransmissionParams& transmission);

// Reads "knopen.sec" and "tijdflow.sec" again (showing the progress), computes the cycles and
// the received messages per link (pollingThroughputOf), and draws the throughput map over the
// received-traffic legend with the lines of each station; then waits for Enter.
PollingThroughputResult computePollingThroughput(
    Console& console, const std::string& workDir, const RoadNetwork& sections,
    const BaseStationTable& table, const MapProjection& projection, const CellAssignment& cells,
    const RadioParams& params, const TransmissionParams& transmission, int channelCount,
    const DistinctiveAmounts& limits);

}  // namespace qelt
