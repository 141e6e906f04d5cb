#include "commands/study/ScenarioAnalysis.h"

#include <algorithm>
#include <cmath>

#include "commands/study/PlainNumber.h"
#include "messages/MessageDensity.h"
#include "messages/SectionTravelTimes.h"
#include "messages/TransmissionParams.h"
#include "network/RoadNetwork.h"
#include "radio/AlohaThroughput.h"
#include "radio/BaseStations.h"
#include "radio/PollingThroughput.h"
#include "radio/RadioParams.h"
#include "radio/ThroughputRun.h"
#include "shell/DataFilePath.h"
#include "shell/DataWriter.h"
#include "shell/FatalError.h"

namespace qelt::study {

namespace {

PropagationEntries propagationEntriesOf(const Scenario& scenario) {
  PropagationEntries entries;
  entries.vehicleHeightM = valueOf(scenario, StudyKey::vehicleHeightM);
  entries.vehicleGain = valueOf(scenario, StudyKey::vehicleGain);
  entries.transmitPowerW = valueOf(scenario, StudyKey::transmitPowerW);
  entries.frequencyMHz = valueOf(scenario, StudyKey::frequencyMHz);
  entries.threshold = valueOf(scenario, StudyKey::threshold);
  entries.noiseFactor = valueOf(scenario, StudyKey::noiseFactor);
  entries.bitRate = valueOf(scenario, StudyKey::bitRate);
  return entries;
}

// The table as placement leaves it after "+" for every station in the listed order and "C".
struct PlacedStations {
  BaseStationTable table;
  PlacementResult placement;
};

PlacedStations placeLayout(const StudyLayout& layout, const RadioParams& radio,
                           RadioProgram program) {
  PlacedStations placed{BaseStationTable(stationCapacity(program)), {}};
  for (const StudyStation& entry : layout.stations) {
    const float height = usesMetres(program) ? entry.heightM : entry.heightM / 1000;
    const StationCoverage coverage = stationCoverage(height, entry.gain, radio, program);
    BaseStation station;
    station.x = entry.x;
    station.y = entry.y;
    station.r10Km = coverage.r10Km;
    station.r90Km = coverage.r90Km;
    if (program == RadioProgram::pollthr) station.channel = entry.channel;
    placed.table.stations.push_back(station);
    placed.placement.stationConstant = coverage.stationConstant;
    placed.placement.stationHeight = height;
  }
  compactStations(placed.table);
  placed.placement.compacted = true;
  placed.placement.channelCount = distinctChannelCount(placed.table);
  return placed;
}

// Record 1 of "transmit" as the throughput run saves it from the typed values.
TransmissionParams saveTransmission(const std::string& workDir, const Scenario& scenario) {
  const TransmitRecord typed = {valueOf(scenario, StudyKey::penetrationPercent),
                                valueOf(scenario, StudyKey::intervalS),
                                valueOf(scenario, StudyKey::slotsPerS)};
  const TransmissionParams transmission = transmissionParamsOf(typed);
  const TransmitRecord saved = transmitRecordOf(transmission);
  writeTransmitRecord(workDir, 1, saved[0], saved[1], saved[2]);
  return transmission;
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

std::vector<StationKm> midpointsOf(const std::vector<Node>& nodes,
                                   const std::vector<LinkTraffic>& traffic,
                                   const MapProjection& projection, const std::string& path) {
  const int nodeCount = static_cast<int>(nodes.size()) - 1;
  std::vector<StationKm> midpoints(traffic.size());
  for (std::size_t i = 1; i < traffic.size(); ++i) {
    const int link = static_cast<int>(i);
    const Node& from =
        nodes[static_cast<std::size_t>(endNode(traffic[i].from, nodeCount, path, link))];
    const Node& to = nodes[static_cast<std::size_t>(endNode(traffic[i].to, nodeCount, path, link))];
    midpoints[i] = {(projection.kmX(from.x) + projection.kmX(to.x)) / 2,
                    (projection.kmY(from.y) + projection.kmY(to.y)) / 2};
  }
  return midpoints;
}

std::string text(double value) {
  return plainNumber(value);
}
std::string text(float value) {
  return plainNumber(value);
}
std::string text(int value) {
  return std::to_string(value);
}

// Mean, median and classes of the received messages per km per minute of the links.
void summariseDensities(const std::vector<float>& perKm, const std::vector<bool>& hasLength,
                        ScenarioSummary& summary) {
  std::vector<double> values;
  for (std::size_t i = 1; i < perKm.size(); ++i) {
    summary
        .linksPerClass[static_cast<std::size_t>(hasLength[i] ? densityClass(perKm[i]) - 1 : 3)] +=
        1;
    if (hasLength[i]) values.push_back(perKm[i]);
  }
  if (values.empty()) return;
  double sum = 0;
  for (double v : values) sum += v;
  summary.meanReceivedPerKm = sum / static_cast<double>(values.size());
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  summary.medianReceivedPerKm =
      n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The columns of stations.csv every analysis has.
std::vector<std::string> stationColumns(const BaseStation& station, const StudyStation& entry,
                                        const MapProjection& projection) {
  return {text(station.x),
          text(station.y),
          text(projection.kmX(station.x)),
          text(projection.kmY(station.y)),
          text(entry.heightM),
          text(entry.gain),
          text(entry.channel),
          text(station.r10Km),
          text(station.r90Km)};
}

const std::vector<std::string> stationHeader = {"station",  "x_map", "y_map",   "x_km",   "y_km",
                                                "height_m", "gain",  "channel", "r10_km", "r90_km"};

struct SectionInputs {
  RoadNetwork sections;
  MapProjection projection;
  std::vector<LinkTraffic> traffic;
  std::vector<StationKm> midpoints;
};

SectionInputs loadSectionInputs(const std::string& workDir) {
  SectionInputs inputs;
  inputs.sections = loadSectionedNetwork(workDir, ValueForm::integer16);
  inputs.projection = mapProjectionOf(loadControlValues(dataFilePath(workDir, "stuur.var")));
  readTransmitRecords(workDir);
  const std::vector<Node> nodes =
      loadNodes(dataFilePath(workDir, "knopen.sec"), ValueForm::integer16);
  inputs.traffic = loadSectionTraffic(workDir, inputs.sections.linkCount());
  inputs.midpoints =
      midpointsOf(nodes, inputs.traffic, inputs.projection, dataFilePath(workDir, "tijdflow.sec"));
  return inputs;
}

ScenarioResult runAloha(const std::string& workDir, const StudyLayout& layout,
                        const Scenario& scenario, int threads) {
  const RadioParams radio = radioParamsOf(propagationEntriesOf(scenario), RadioProgram::thranal);
  const SectionInputs in = loadSectionInputs(workDir);
  const TransmissionParams transmission = saveTransmission(workDir, scenario);
  const PlacedStations placed = placeLayout(layout, radio, RadioProgram::thranal);
  const std::vector<StationKm> stations = stationPositionsKm(placed.table, in.projection);
  const int linkCount = static_cast<int>(in.traffic.size()) - 1;

  AlohaInput input;
  input.stationConstant = placed.placement.stationConstant;
  input.stationCount = static_cast<int>(stations.size());
  input.distances.assign(in.traffic.size(), StationDistances{});
  input.offeredLoad.assign(in.traffic.size(), 0.0f);
  std::vector<float> vehicles(in.traffic.size(), 0.0f);
  for (int i = 1; i <= linkCount; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    input.distances[at] = nearestStationDistances(in.midpoints[at].x, in.midpoints[at].y, stations);
    vehicles[at] = vehiclesOnLink(in.traffic[at].travelTime, in.traffic[at].flow);
    input.offeredLoad[at] = offeredLoad(vehicles[at], transmission);
  }
  const std::vector<AlohaLinkLoads> loads = computeAlohaLoads(input, radio, threads);

  DataWriter table(dataFilePath(workDir, "thrtable.out"));
  table.writeNumber(transmission.penetration);
  for (int i = 1; i <= linkCount; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    table.writeText(throughputTableLine(i, vehicles[at], input.offeredLoad[at], loads[at],
                                        input.distances[at]));
  }
  table.close();

  ScenarioResult result;
  ScenarioSummary& summary = result.summary;
  summary.sectionLinks = linkCount;
  summary.stations = placed.table.count();
  const double perMinute = static_cast<double>(transmission.slotsPerSecond) * 60;
  std::vector<float> perKm(in.traffic.size(), 0.0f);
  std::vector<bool> hasLength(in.traffic.size(), false);
  result.linkHeader = {"link",
                       "from",
                       "to",
                       "length_km",
                       "flow_veh_per_h",
                       "vehicles",
                       "offered_msg_per_slot",
                       "received_msg_per_slot",
                       "received_msg_per_km_min",
                       "legend_class",
                       "station_1_km",
                       "station_2_km",
                       "station_3_km"};
  for (int i = 1; i <= linkCount; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    const Link& link = in.sections.links[at];
    summary.offeredPerMinute += input.offeredLoad[at] * perMinute;
    summary.receivedPerMinute += loads[at].received * perMinute;
    hasLength[at] = link.lengthKm != 0;
    perKm[at] = hasLength[at] ? receivedDensity(loads[at].received, link.lengthKm,
                                                transmission.slotsPerSecond)
                              : 0.0f;
    const StationDistances& d = input.distances[at];
    result.linkRows.push_back(
        {text(i), text(link.from), text(link.to), text(link.lengthKm), text(in.traffic[at].flow),
         text(vehicles[at]), text(input.offeredLoad[at]), text(loads[at].received), text(perKm[at]),
         text(hasLength[at] ? densityClass(perKm[at]) : 4), text(std::sqrt(d.d1)),
         text(std::sqrt(d.d2)), text(std::sqrt(d.d3))});
  }
  summariseDensities(perKm, hasLength, summary);
  if (summary.offeredPerMinute > 0)
    summary.receivedShare = summary.receivedPerMinute / summary.offeredPerMinute;

  result.stationHeader = stationHeader;
  for (int j = 1; j <= placed.table.count(); ++j) {
    std::vector<std::string> row = {text(j)};
    for (std::string& column : stationColumns(
             placed.table[j], layout.stations[static_cast<std::size_t>(j - 1)], in.projection))
      row.push_back(std::move(column));
    row[7] = "";  // thranal asks for no channel
    result.stationRows.push_back(std::move(row));
  }
  return result;
}

ScenarioResult runPolling(const std::string& workDir, const StudyLayout& layout,
                          const Scenario& scenario) {
  const RadioParams radio = radioParamsOf(propagationEntriesOf(scenario), RadioProgram::pollthr);
  const SectionInputs in = loadSectionInputs(workDir);
  const TransmissionParams transmission = saveTransmission(workDir, scenario);
  const PlacedStations placed = placeLayout(layout, radio, RadioProgram::pollthr);
  const std::vector<PollingStation> stations = pollingStationsOf(placed.table, in.projection);
  const int linkCount = static_cast<int>(in.traffic.size()) - 1;

  const CellAssignment cells =
      assignCellsOf(in.midpoints, in.traffic, stations, placed.table.count(),
                    placed.placement.stationHeight, radio, transmission.penetration);
  const PollingResult polling =
      computePollingOf(cells, stations, placed.table.count(), radio, transmission.slotsPerSecond,
                       placed.placement.channelCount);

  ScenarioResult result;
  ScenarioSummary& summary = result.summary;
  summary.sectionLinks = linkCount;
  summary.stations = placed.table.count();
  summary.channels = placed.placement.channelCount;
  std::vector<float> perKm(in.traffic.size(), 0.0f);
  std::vector<bool> hasLength(in.traffic.size(), false);
  result.linkHeader = {"link",
                       "from",
                       "to",
                       "length_km",
                       "flow_veh_per_h",
                       "vehicles",
                       "probe_vehicles",
                       "offered_msg_per_min",
                       "poll_success",
                       "received_msg_per_min",
                       "received_msg_per_km_min",
                       "legend_class",
                       "station",
                       "station_km"};
  for (int i = 1; i <= linkCount; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    const Link& link = in.sections.links[at];
    const float vehicles = vehiclesOnLink(in.traffic[at].travelTime, in.traffic[at].flow);
    const float offered = offeredLoad(vehicles, transmission);
    const double offeredPerMinute = static_cast<double>(offered) * transmission.slotsPerSecond * 60;
    const float received = polling.isSkipped[at] ? 0.0f : polling.receivedPerMinute[at];
    summary.offeredPerMinute += offeredPerMinute;
    summary.receivedPerMinute += received;
    hasLength[at] = link.lengthKm != 0;
    perKm[at] = hasLength[at] ? received / link.lengthKm : 0.0f;
    const int served = cells.station[at];
    result.linkRows.push_back(
        {text(i), text(link.from), text(link.to), text(link.lengthKm), text(in.traffic[at].flow),
         text(vehicles), text(cells.probeVehicles[at]), text(offeredPerMinute),
         text(polling.pollSuccess[at]), text(received), text(perKm[at]),
         text(hasLength[at] ? densityClass(perKm[at]) : 4), served == 0 ? "" : text(served),
         served == 0 ? "" : text(std::sqrt(cells.squaredDistance[at]))});
  }
  summariseDensities(perKm, hasLength, summary);
  if (summary.offeredPerMinute > 0)
    summary.receivedShare = summary.receivedPerMinute / summary.offeredPerMinute;

  result.stationHeader = stationHeader;
  for (const char* column : {"links_in_cell", "cars_served", "cycle_length"})
    result.stationHeader.push_back(column);
  for (int j = 1; j <= placed.table.count(); ++j) {
    const std::size_t at = static_cast<std::size_t>(j);
    std::vector<std::string> row = {text(j)};
    for (std::string& column :
         stationColumns(placed.table[j], layout.stations[at - 1], in.projection))
      row.push_back(std::move(column));
    row.push_back(text(cells.linksInCell[at]));
    row.push_back(text(cells.carsServed[at]));
    row.push_back(text(polling.cycleLength[at]));
    result.stationRows.push_back(std::move(row));
  }
  return result;
}

}  // namespace

ScenarioResult runAnalysis(const std::string& workDir, const StudyFile& study,
                           const Scenario& scenario, int threads) {
  const StudyLayout& layout = study.layouts[static_cast<std::size_t>(scenario.layout)];
  switch (scenario.analysis) {
    case Analysis::aloha:
      return runAloha(workDir, layout, scenario, threads);
    case Analysis::polling:
      return runPolling(workDir, layout, scenario);
    case Analysis::alohaSim:
      break;
  }
  throw FatalError(workDir, "the slotted-ALOHA simulation cannot run headless yet");
}

}  // namespace qelt::study
