// Cells, co-channel interference, polling cycles and the coverage and throughput maps.
#include "radio/PollingThroughput.h"

#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "messages/MessageDensityMap.h"
#include "radio/ReceivedLegend.h"
#include "shell/DataFilePath.h"
#include "shell/FatalError.h"
#include "shell/NumberForm.h"
#include "shell/Palette.h"

namespace qelt {

// Each entry keeps its table number, because skipping holes makes the vector index differ from it:
// with a hole at 2, stations 1 and 3 land at indexes 0 and 1. The per-station arrays further on
// are indexed by that number, not by the position in this vector.
std::vector<PollingStation> pollingStationsOf(const BaseStationTable& table,
                                              const MapProjection& projection) {
  std::vector<PollingStation> stations;
  for (int j = 1; j <= table.count(); ++j) {
    const BaseStation& station = table[j];
    if (station.isHole()) continue;
    stations.push_back({j, projection.kmX(station.x), projection.kmY(station.y), station.channel});
  }
  return stations;
}

// The score is exp(exponent) times 2^90, with the exponent growing as the fourth power of the
// distance, since the squared distance is squared again. It serves only to compare stations for
// one link; pollSuccessAt gives the unscaled probability. The exponential is taken in double and
// narrowed to float after the scaling, so a score stays above 0 down to an exponent of about -166
// instead of about -104.
float cellScore(float squaredDistanceKm2, float stationHeightKm, const RadioParams& params) {
  const float exponent = -params.threshold * params.noisePower *
                         (squaredDistanceKm2 * squaredDistanceKm2) /
                         (stationHeightKm * stationHeightKm * params.mobileFactor);
  // 32768^6 = 2^90 lifts scores far below the single-precision range into it.
  return static_cast<float>(std::ldexp(1.0, 90) * std::exp(static_cast<double>(exponent)));
}

namespace {

// Same exponent as cellScore, but unscaled and in single precision. A far link can therefore have
// a station and still a success of 0: at exponent -120 the score is about 1e-25, while exp(-120)
// is too small for a float. computePollingOf has to allow for that 0.
float pollSuccessAt(float squaredDistanceKm2, float stationHeightKm, const RadioParams& params) {
  return std::exp(-params.threshold * params.noisePower *
                  (squaredDistanceKm2 * squaredDistanceKm2) /
                  (stationHeightKm * stationHeightKm * params.mobileFactor));
}

float squaredDistance(float x1, float y1, float x2, float y2) {
  const float dx = x1 - x2;
  const float dy = y1 - y2;
  return dx * dx + dy * dy;
}

}  // namespace

// Gives each link the station with the highest score at its midpoint. One height serves all
// stations, so with positive radio parameters the nearest station wins. Links count from 1 and
// entry 0 stays 0; `traffic` must be at least as long as `midpoints`, and `stationSlots` must be
// no less than the highest station number, holes counted.
CellAssignment assignCellsOf(const std::vector<StationKm>& midpoints,
                             const std::vector<LinkTraffic>& traffic,
                             const std::vector<PollingStation>& stations, int stationSlots,
                             float stationHeightKm, const RadioParams& params, float penetration) {
  const std::size_t size = midpoints.size();
  CellAssignment cells;
  cells.station.assign(size, 0);
  cells.squaredDistance.assign(size, 0.0f);
  cells.pollSuccess.assign(size, 0.0f);
  cells.probeVehicles.assign(size, 0.0f);
  // One slot more than the stations, so that a station number is the index and slot 0 stays
  // unused.
  cells.linksInCell.assign(static_cast<std::size_t>(stationSlots) + 1, 0);
  cells.carsServed.assign(static_cast<std::size_t>(stationSlots) + 1, 0.0f);
  for (std::size_t i = 1; i < size; ++i) {
    // 0 means no station. It survives when there are no stations or when every score has sunk to
    // 0, because a station must beat a starting score of 0.
    int best = 0;
    float bestScore = 0;
    float bestDistance = 0;
    for (const PollingStation& station : stations) {
      const float d2 = squaredDistance(station.xKm, station.yKm, midpoints[i].x, midpoints[i].y);
      const float score = cellScore(d2, stationHeightKm, params);
      // Strictly greater, so of two stations at equal distance the one earlier in the table keeps
      // the link.
      if (score > bestScore) {
        best = station.number;
        bestScore = score;
        bestDistance = d2;
      }
    }
    const LinkTraffic& record = traffic[i];
    // Set before the test for a station, so a link outside every cell also has its vehicle count,
    // though it enters no station's total. Flow 1200, penetration 0.05 and travel time 3 give 1200
    // * 0.05 * 3 / 60 = 3 vehicles.
    cells.probeVehicles[i] = record.flow * penetration * record.travelTime / 60;
    if (best == 0) continue;
    cells.station[i] = best;
    cells.squaredDistance[i] = bestDistance;
    cells.pollSuccess[i] = pollSuccessAt(bestDistance, stationHeightKm, params);
    cells.linksInCell[static_cast<std::size_t>(best)] += 1;
    cells.carsServed[static_cast<std::size_t>(best)] += cells.probeVehicles[i];
  }
  return cells;
}

// Multiplies 1 / (1 + threshold * d^4 / D^4) over the stations on the same channel, where d is the
// distance from link to own station and D that between the two stations; both arrive squared. With
// threshold 10, d squared 4 and D squared 16 the factor is 1 / (1 + 10 * 16 / 256), about 0.615.
// An empty list gives 1, no loss.
float coChannelFactor(float squaredDistance, const std::vector<float>& coChannelSquaredDistances,
                      float threshold) {
  float factor = 1;
  for (float between : coChannelSquaredDistances) {
    // Two stations on the same spot and channel leave no reception at all; returning here also
    // avoids the division by 0.
    if (between == 0) return 0;
    factor = factor / (1 + threshold * (squaredDistance * squaredDistance) / (between * between));
  }
  return factor;
}

// Works per station in two passes over its links: the first lowers each success by the co-channel
// factor and sums the cycle, the second derives the rates. They can't be merged, as each rate
// needs the finished cycle. The cells must come from the same stations and slot count.
PollingResult computePollingOf(const CellAssignment& cells,
                               const std::vector<PollingStation>& stations, int stationSlots,
                               const RadioParams& params, float slotsPerSecond, int channelCount) {
  const std::size_t size = cells.station.size();
  PollingResult result;
  // A copy, lowered below by the interference; the successes in `cells` stay as they were
  // assigned.
  result.pollSuccess = cells.pollSuccess;
  result.receivedPerMinute.assign(size, 0.0f);
  result.cycleLength.assign(static_cast<std::size_t>(stationSlots) + 1, 0.0f);
  // Marks only links that have a station but get no rate. A link without a station stays false
  // here, so readers must also test its station number for 0.
  result.isSkipped.assign(size, false);
  for (const PollingStation& station : stations) {
    std::vector<float> coChannel;
    for (const PollingStation& other : stations) {
      if (other.number != station.number && other.channel == station.channel) {
        coChannel.push_back(squaredDistance(station.xKm, station.yKm, other.xKm, other.yKm));
      }
    }
    float& cycle = result.cycleLength[static_cast<std::size_t>(station.number)];
    for (std::size_t i = 1; i < size; ++i) {
      if (cells.station[i] != station.number) continue;
      float& success = result.pollSuccess[i];
      success = success * coChannelFactor(cells.squaredDistance[i], coChannel, params.threshold);
      // One over the success is the mean number of tries per vehicle, so the cycle counts tries: 3
      // vehicles at success 0.5 and 2 at success 1 give 6 + 2 = 8. A success of 0 would divide by
      // 0 and is left out.
      if (success != 0) cycle += cells.probeVehicles[i] / success;
    }
    for (std::size_t i = 1; i < size; ++i) {
      if (cells.station[i] != station.number) continue;
      // Either value would make the divisor below 0. The cycle is 0 when the cell's links hold no
      // vehicles or each link that does has success 0. The flag tells this case from a computed
      // rate of 0.
      if (cycle == 0 || channelCount == 0) {
        result.isSkipped[i] = true;
        continue;
      }
      // With the cycle of 8 above, 3 vehicles, 10 slots per second and 3 channels, the rate is 3 *
      // 10 * 60 / (2 * 8 * 3) = 37.5 per minute. More channels in use lower the rate of every
      // cell, since they divide the slots.
      result.receivedPerMinute[i] = cells.probeVehicles[i] * slotsPerSecond * 60 /
                                    (2 * cycle * static_cast<float>(channelCount));
    }
  }
  return result;
}

namespace {

void printLinkProgress(Console& console, int link) {
  console.setColour(colour::white);
  console.moveCursor(25, 1);
  console.printFormatted("Link  ####", {static_cast<double>(link)});
}

// Blanks the ten characters of the link counter, then waits for a reply, whose value is dropped.
// White is set again on leaving.
void waitToContinue(Console& console) {
  console.printAt(25, 1, std::string(10, ' '));
  console.setColour(colour::yellow);
  console.printAt(28, 2, "<enter> to continu");
  console.setColour(colour::black);
  console.askNumber("");
  console.setColour(colour::white);
}

// The outline comes first because the fill spreads from the centre until it meets that same
// colour.
void drawStationDisc(Console& console, const BaseStation& station, std::uint8_t discColour) {
  const WorldPoint at{station.x, station.y};
  console.circle(at, 3, discColour);
  console.fill(at, discColour, discColour);
}

int endNode(float value, int nodeCount, const std::string& path, int link) {
  const int node = nearestInteger(value);
  if (node < 1 || node > nodeCount) {
    throw FatalError(path, "line " + std::to_string(link + 1) + ": section link " +
                               std::to_string(link) + " names node " + std::to_string(node) +
                               ", which \"knopen.sec\" does not hold");
  }
  return node;
}

// Each link's midpoint in km from the end nodes "tijdflow.sec" gives it.
std::vector<StationKm> linkMidpoints(const std::vector<Node>& nodes,
                                     const std::vector<LinkTraffic>& traffic,
                                     const MapProjection& projection, const std::string& path) {
  const int nodeCount = static_cast<int>(nodes.size()) - 1;
  std::vector<StationKm> midpoints(traffic.size());
  for (std::size_t i = 1; i < traffic.size(); ++i) {
    const int link = static_cast<int>(i);
    const Node& from =
        nodes[static_cast<std::size_t>(endNode(traffic[i].from, nodeCount, path, link))];
    const Node& to = nodes[static_cast<std::size_t>(endNode(traffic[i].to, nodeCount, path, link))];
    // The projection is linear, so the mean of the two projected ends equals the projected
    // midpoint.
    midpoints[i] = {(projection.kmX(from.x) + projection.kmX(to.x)) / 2,
                    (projection.kmY(from.y) + projection.kmY(to.y)) / 2};
  }
  return midpoints;
}

// Takes the end nodes from the network's links, whereas linkMidpoints takes them from the traffic
// records. The optional centre line marks links of capacity 0.
void drawSectionLink(Console& console, const RoadNetwork& sections, int link,
                     std::uint8_t lineColour, bool withCentreLine) {
  const Link& section = sections.links[static_cast<std::size_t>(link)];
  const Node& from = sections.nodes[static_cast<std::size_t>(section.from)];
  const Node& to = sections.nodes[static_cast<std::size_t>(section.to)];
  linkOffsetLine(console, {from.x, from.y}, {to.x, to.y}, linkOffset, lineColour);
  if (withCentreLine && section.capacity == 0) {
    console.line({from.x, from.y}, {to.x, to.y}, colour::lightGrey);
  }
}

}  // namespace

// Leaves the map mode and window set; assignCells draws in map units without setting either, so
// they must be in place before it runs.
void showChannelLegend(Console& console, const TransmissionParams& transmission) {
  console.clearScreen();
  console.setMode(DisplayMode::map);
  console.setColour(colour::white);
  console.setWorldWindow(messageMapWindow);
  console.printAt(
      1, 1,
      "            COVERAGE AREAS OF RECEIVING BASE STATIONS                                  ");
  console.setColour(colour::yellow);
  console.moveCursor(2, 1);
  console.printFormatted(
      "Penetration rate ###.##%, time interval ### seconds, ### time slots per second",
      {transmission.penetration * 100, transmission.interval, transmission.slotsPerSecond});
  console.setColour(colour::lightGrey);
  console.printAt(4, 1, "frequency channels");
  static constexpr std::string_view channelLines[7] = {
      "--------frequency channel  I",  "--------frequency channel II",
      "--------frequency channel III", "--------frequency channel IV",
      "--------frequency channel V",   "--------frequency channel VI",
      "--------frequency channel VII"};
  for (int k = 1; k <= 7; ++k) console.printAt(6 + 2 * k, 1, channelLines[k - 1]);
  for (int k = 1; k <= 7; ++k) {
    // Boxes are 10 high and 21 apart: channel 1 spans 64 to 74, channel 7 spans 190 to 200. The
    // white outline must be drawn before the fill, which it bounds.
    const double top = 43 + 21 * k;
    console.line({1, top}, {48, top + 10}, colour::white, true);
    console.fill({24, top + 5}, channelColour(static_cast<float>(k), colour::darkGrey),
                 colour::white);
  }
}

CellAssignment assignPollingCells(const RoadNetwork& sections,
                                  const std::vector<LinkTraffic>& traffic,
                                  const std::string& trafficPath, const BaseStationTable& table,
                                  const MapProjection& projection, float stationHeightKm,
                                  const RadioParams& params, float penetration) {
  const std::vector<PollingStation> stations = pollingStationsOf(table, projection);
  const std::vector<StationKm> midpoints =
      linkMidpoints(sections.nodes, traffic, projection, trafficPath);
  // The slot count is the whole table including holes, since stations keep their table numbers.
  return assignCellsOf(midpoints, traffic, stations, table.count(), stationHeightKm, params,
                       penetration);
}

// Turns the rates into densities per km and legend classes, without any drawing. Links with no
// station or marked as skipped keep density 0 and noLegendClass.
PollingThroughputResult pollingThroughputOf(CellAssignment cells, const RoadNetwork& sections,
                                            const BaseStationTable& table,
                                            const MapProjection& projection,
                                            const RadioParams& params, float slotsPerSecond,
                                            int channelCount, const DistinctiveAmounts& limits) {
  PollingThroughputResult result;
  const std::vector<PollingStation> stations = pollingStationsOf(table, projection);
  result.polling =
      computePollingOf(cells, stations, table.count(), params, slotsPerSecond, channelCount);
  result.channelCount = channelCount;
  const std::size_t size = cells.station.size();
  result.receivedDensity.assign(size, 0.0f);
  result.legendClass.assign(size, noLegendClass);
  for (std::size_t i = 1; i < size; ++i) {
    if (cells.station[i] == 0 || result.polling.isSkipped[i]) continue;
    const float lengthKm = sections.links[i].lengthKm;
    // A length of 0 can't be divided by; the link gets the grey class and its density stays 0.
    // Otherwise 37.5 per minute over 1.5 km gives 25.
    if (lengthKm == 0) {
      result.legendClass[i] = greyLegendClass;
      continue;
    }
    result.receivedDensity[i] = result.polling.receivedPerMinute[i] / lengthKm;
    result.legendClass[i] = receivedLegendClass(result.receivedDensity[i], limits);
  }
  // Stations whose cell is empty are listed too, with zero figures; holes are not.
  for (const PollingStation& station : stations) {
    const std::size_t j = static_cast<std::size_t>(station.number);
    result.stations.push_back({station.number, station.channel, cells.linksInCell[j],
                               cells.carsServed[j], result.polling.cycleLength[j]});
  }
  // Moved last, because the loops above still read the cells.
  result.cells = std::move(cells);
  return result;
}

// The whole calculation without a console. The height of the station placed last, in km, is
// applied to all stations.
PollingThroughputResult runPollingThroughput(
    const std::string& workDir, const RoadNetwork& sections, const BaseStationTable& table,
    const PlacementResult& placement, const MapProjection& projection, const RadioParams& params,
    const TransmissionParams& transmission, const DistinctiveAmounts& limits) {
  const std::vector<LinkTraffic> traffic = loadSectionTraffic(workDir, sections.linkCount());
  CellAssignment cells =
      assignPollingCells(sections, traffic, dataFilePath(workDir, "tijdflow.sec"), table,
                         projection, placement.stationHeight, params, transmission.penetration);
  return pollingThroughputOf(std::move(cells), sections, table, projection, params,
                             transmission.slotsPerSecond, placement.channelCount, limits);
}

std::array<std::string, 5> pollingStationLines(const PollingStationFigures& figures) {
  const auto line = [](std::string_view pattern, double value) {
    return formatPattern(pattern, std::span<const double>(&value, 1));
  };
  // The trailing blanks matter: on screen these lines overwrite the longer throughput line, whose
  // last digits would otherwise remain.
  return {line("Base Station  : ##   ", figures.number),
          line("Freq. channel : ##   ", figures.channel),
          line("Links in cell : #####", figures.linksInCell),
          line("Cars served   : #####", figures.carsServed),
          line("Cycle length  : #####", figures.cycleLength)};
}

std::array<std::string, 2> pollingLinkLines(int link, float receivedDensity) {
  const double values[] = {static_cast<double>(link), receivedDensity};
  return {formatPattern("Link       : ####", std::span<const double>(values, 1)),
          formatPattern("Throughput : ##.####", std::span<const double>(values + 1, 1))};
}

// Draws the discs first and the links over them, coloured by the channel of their station, or dark
// grey without one. The returned cells are the input of computePollingThroughput, which must get
// the same table and network.
CellAssignment assignCells(Console& console, const std::string& workDir,
                           const RoadNetwork& sections, const BaseStationTable& table,
                           const MapProjection& projection, float stationHeightKm,
                           const RadioParams& params, const TransmissionParams& transmission) {
  const std::vector<LinkTraffic> traffic = loadSectionTraffic(workDir, sections.linkCount());
  for (int j = 1; j <= table.count(); ++j) {
    if (!table[j].isHole()) {
      drawStationDisc(console, table[j], channelColour(table[j].channel, colour::darkGrey));
    }
  }
  CellAssignment cells =
      assignPollingCells(sections, traffic, dataFilePath(workDir, "tijdflow.sec"), table,
                         projection, stationHeightKm, params, transmission.penetration);
  for (std::size_t i = 1; i < traffic.size(); ++i) {
    const int link = static_cast<int>(i);
    printLinkProgress(console, link);
    const int served = cells.station[i];
    const std::uint8_t lineColour =
        served == 0 ? colour::darkGrey : channelColour(table[served].channel, colour::darkGrey);
    drawSectionLink(console, sections, link, lineColour, true);
  }
  waitToContinue(console);
  return cells;
}

// Computes everything first through pollingThroughputOf, then replays the result station by
// station on the screen. The cells are copied into the result, so the caller's stay usable.
PollingThroughputResult computePollingThroughput(
    Console& console, const std::string& workDir, const RoadNetwork& sections,
    const BaseStationTable& table, const MapProjection& projection, const CellAssignment& cells,
    const RadioParams& params, const TransmissionParams& transmission, int channelCount,
    const DistinctiveAmounts& limits) {
  const std::vector<Node> nodes =
      loadNodes(dataFilePath(workDir, "knopen.sec"), ValueForm::integer16);
  const int nodeCount = static_cast<int>(nodes.size()) - 1;
  console.setColour(colour::white);
  for (int k = 1; k <= nodeCount; ++k) {
    console.moveCursor(22, 5);
    // 100.0 keeps the division in floating point: node 3 of 8 shows 37.5 before rounding to the
    // pattern. Without nodes the loop does not run, so nothing is divided by 0.
    console.printFormatted("Reading network nodes ### %", {100.0 * k / nodeCount});
  }
  console.printAt(22, 5, std::string(29, ' '));
  const std::vector<LinkTraffic> traffic = loadSectionTraffic(workDir, sections.linkCount());
  const int linkCount = static_cast<int>(traffic.size()) - 1;

  PollingThroughputResult result =
      pollingThroughputOf(cells, sections, table, projection, params, transmission.slotsPerSecond,
                          channelCount, limits);
  for (const PollingStationFigures& station : result.stations) {
    const int j = station.number;
    for (int i = 1; i <= linkCount; ++i) printLinkProgress(console, i);
    drawStationDisc(console, table[j], channelColour(station.channel, colour::darkGrey));
    for (int i = 1; i <= linkCount; ++i) {
      const std::size_t at = static_cast<std::size_t>(i);
      // Station numbers start at 1, so links without a station match none. These and the skipped
      // links are not redrawn and keep the line already on the screen.
      if (cells.station[at] != j || result.polling.isSkipped[at]) continue;
      printLinkProgress(console, i);
      const std::array<std::string, 2> lines = pollingLinkLines(i, result.receivedDensity[at]);
      console.setColour(colour::yellow);
      console.moveCursor(18, 1);
      console.printText(lines[0]);
      console.moveCursor(19, 1);
      console.printText(lines[1]);
      // Tested apart because the density of such a link is a left-over 0, which would otherwise be
      // coloured as if it were a computed throughput.
      const std::uint8_t lineColour = sections.links[at].lengthKm == 0
                                          ? colour::lightGrey
                                          : distinctiveColour(result.receivedDensity[at], limits);
      drawSectionLink(console, sections, i, lineColour, false);
    }
    const std::array<std::string, 5> lines = pollingStationLines(station);
    // Rows 18 to 22; the first two replace the figures of the last link drawn.
    for (int row = 0; row < 5; ++row) {
      console.setColour(row == 0 ? colour::yellow : colour::white);
      console.moveCursor(18 + row, 1);
      console.printText(lines[static_cast<std::size_t>(row)]);
    }
  }
  waitToContinue(console);
  return result;
}

}  // namespace qelt
