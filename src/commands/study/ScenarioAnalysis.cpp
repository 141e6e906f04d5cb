/*
 * Runs one scenario of a study in its work directory and returns a summary with a table of links
 * and a table of stations, all as text. runAnalysis picks the layout and one of three
 * calculations, and each of them derives the radio parameters, loads its inputs, places the
 * stations and then fills the tables. Aloha and polling first save the transmission values and use
 * the sectioned network; the simulation uses the sorted messages and the unsectioned network.
 * Links and placed stations are counted from 1, while the stations of a layout are counted from 0.
 */
#include "commands/study/ScenarioAnalysis.h"

#include <algorithm>
#include <cmath>

#include "commands/study/PlainNumber.h"
#include "messages/MessageDensity.h"
#include "messages/SectionTravelTimes.h"
#include "messages/TransmissionParams.h"
#include "network/RoadNetwork.h"
#include "radio/AlohaSimulation.h"
#include "radio/AlohaThroughput.h"
#include "radio/BaseStations.h"
#include "radio/PollingThroughput.h"
#include "radio/RadioParams.h"
#include "radio/ReceivedLegend.h"
#include "radio/ThroughputRun.h"
#include "shell/DataFilePath.h"
#include "shell/DataReader.h"
#include "shell/FatalError.h"
#include "shell/RandomSource.h"

namespace qelt::study {

namespace {

// Gathers the scenario's seven propagation entries and passes them through withPropagationDefaults
// before they are converted for the given program. The qualified call names the conversion in the
// outer namespace, not this function.
RadioParams radioParamsOf(const Scenario& scenario, RadioProgram program) {
  PropagationEntries entries;
  entries.vehicleHeightM = valueOf(scenario, StudyKey::vehicleHeightM);
  entries.vehicleGain = valueOf(scenario, StudyKey::vehicleGain);
  entries.transmitPowerW = valueOf(scenario, StudyKey::transmitPowerW);
  entries.frequencyMHz = valueOf(scenario, StudyKey::frequencyMHz);
  entries.threshold = valueOf(scenario, StudyKey::threshold);
  entries.noiseFactor = valueOf(scenario, StudyKey::noiseFactor);
  entries.bitRate = valueOf(scenario, StudyKey::bitRate);
  return qelt::radioParamsOf(withPropagationDefaults(entries), program);
}

// The table as placement leaves it after "+" for every station in the listed order and "C".
PlacedStations placeLayout(const StudyLayout& layout, const RadioParams& radio,
                           RadioProgram program) {
  // The order of the layout must be kept: the station tables later pair placed station j with
  // layout.stations[j - 1].
  std::vector<ListedStation> listed;
  for (const StudyStation& station : layout.stations)
    listed.push_back({station.x, station.y, station.heightM, station.gain, station.channel});
  return placeListedStations(listed, radio, program);
}

// Record 1 of "transmit" as the throughput run saves it from the typed values.
TransmissionParams saveTransmission(const std::string& workDir, const Scenario& scenario) {
  // Index 0 here and number 1 in the write below are the same record. Its present content is read
  // first because keptTransmitRecord needs it beside the typed values.
  const TransmitRecord current = usableTransmitRecord(readTransmitRecords(workDir)[0]);
  const TransmitRecord typed = {valueOf(scenario, StudyKey::penetrationPercent),
                                valueOf(scenario, StudyKey::intervalS),
                                valueOf(scenario, StudyKey::slotsPerS)};
  const TransmissionParams transmission = transmissionParamsOf(keptTransmitRecord(current, typed));
  // The record is written from the converted parameters, not from the typed values, so the file
  // and the calculation rest on the same numbers.
  const TransmitRecord saved = transmitRecordOf(transmission);
  writeTransmitRecord(workDir, 1, saved[0], saved[1], saved[2]);
  return transmission;
}

std::string text(double value) {
  return plainNumber(value);
}
// The float overload matters: widened to double, 0.1f would print as 0.10000000149011612 instead
// of 0.1.
std::string text(float value) {
  return plainNumber(value);
}
std::string text(int value) {
  return std::to_string(value);
}

// Mean and median of the received messages per km per minute of the links that have a length,
// and the links in each class of the legend.
void summariseDensities(const std::vector<float>& perKm, const std::vector<int>& classes,
                        const RoadNetwork& sections, ScenarioSummary& summary) {
  // Only the densities go in here, as a copy that can be sorted without disturbing the link order
  // of perKm.
  std::vector<double> values;
  // Entry 0 is no link. The three containers are indexed alike, so classes and sections.links must
  // reach as far as perKm.
  for (std::size_t i = 1; i < perKm.size(); ++i) {
    // Class 1 is counted at index 0 and class 4 at index 3; a link with another class is in no
    // count but can still enter the mean and median.
    if (classes[i] >= 1 && classes[i] <= 4)
      summary.linksPerClass[static_cast<std::size_t>(classes[i] - 1)] += 1;
    if (sections.links[i].lengthKm != 0) values.push_back(perKm[i]);
  }
  // Without a link that has a length, the mean and median keep their defaults and nothing is
  // divided by zero.
  if (values.empty()) return;
  double sum = 0;
  for (double v : values) sum += v;
  summary.meanReceivedPerKm = sum / static_cast<double>(values.size());
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  // An even number of values takes the mean of the middle two: 1, 2, 6, 9 gives (2 + 6) / 2 = 4,
  // while their mean is 4.5.
  summary.medianReceivedPerKm =
      n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// These ten names must stay in step with the fields of stationRow. Polling and the simulation add
// their own columns after them.
const std::vector<std::string> stationHeader = {"station",  "x_map", "y_map",   "x_km",   "y_km",
                                                "height_m", "gain",  "channel", "r10_km", "r90_km"};

// The columns of stations.csv every analysis has: the station as placed, its position in km as
// the placement shows it (X and -Y), the entries of its dialog and its radii.
std::vector<std::string> stationRow(int number, const BaseStation& station,
                                    const StudyStation& entry, const MapProjection& projection,
                                    bool hasChannel) {
  // Position and radii come from the placed station, height, gain and channel from the study's
  // entry. Without channels the field is left empty, not dropped, so the later columns stay under
  // their names.
  return {text(number),
          text(station.x),
          text(station.y),
          text(projection.kmX(station.x)),
          text(-projection.kmY(station.y)),
          text(entry.heightM),
          text(entry.gain),
          hasChannel ? text(entry.channel) : "",
          text(station.r10Km),
          text(station.r90Km)};
}

struct SectionInputs {
  RoadNetwork sections;
  MapProjection projection;
};

// Loads what Aloha and polling share: the sectioned links and the projection from map units to km,
// which is built from the control values.
SectionInputs loadSectionInputs(const std::string& workDir) {
  SectionInputs inputs;
  inputs.sections = loadSectionedNetwork(workDir, ValueForm::integer16);
  inputs.projection = mapProjectionOf(loadControlValues(dataFilePath(workDir, "stuur.var")));
  return inputs;
}

// Gives the first six columns of each link table, in the order the three headers name them. The
// vehicles are passed in because Aloha takes them from its result, while the other two work them
// out from travel time and flow.
std::vector<std::string> linkStart(int i, const RoadNetwork& sections,
                                   const std::vector<LinkTraffic>& traffic, float vehicles) {
  const Link& link = sections.links[static_cast<std::size_t>(i)];
  return {text(i),
          text(link.from),
          text(link.to),
          text(link.lengthKm),
          text(traffic[static_cast<std::size_t>(i)].flow),
          text(vehicles)};
}

// The transmission values are saved before the calculation, and its table goes to "thrtable.out"
// in the work directory, so a run changes files there besides returning its result.
ScenarioResult runAloha(const std::string& workDir, const StudyLayout& layout,
                        const Scenario& scenario, int threads) {
  const RadioParams radio = radioParamsOf(scenario, RadioProgram::thranal);
  const SectionInputs in = loadSectionInputs(workDir);
  const TransmissionParams transmission = saveTransmission(workDir, scenario);
  const PlacedStations placed = placeLayout(layout, radio, RadioProgram::thranal);
  // "tijdflow.sec" read once, for the calculation and for the table of the links.
  const std::vector<LinkTraffic> traffic = loadSectionTraffic(workDir, in.sections.linkCount());
  const AlohaThroughputResult aloha = computeAlohaThroughput(
      in.sections, traffic, dataFilePath(workDir, "tijdflow.sec"), placed.table, in.projection,
      placed.placement.stationConstant, radio, transmission, {}, threads);
  writeThroughputTable(dataFilePath(workDir, "thrtable.out"), transmission.penetration, aloha,
                       threads);
  // The result arrays have an entry 0 that stands for no link, hence one less than their size.
  const int linkCount = static_cast<int>(aloha.vehicles.size()) - 1;

  ScenarioResult result;
  ScenarioSummary& summary = result.summary;
  summary.sectionLinks = linkCount;
  summary.stations = placed.table.count();
  // Turns messages per slot into messages per minute: at 10 slots per second, 0.5 per slot is 0.5
  // x 10 x 60 = 300.
  const double perMinute = static_cast<double>(transmission.slotsPerSecond) * 60;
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
    // The totals add up unrounded doubles, while the row below keeps the per-slot figures.
    summary.offeredPerMinute += aloha.offeredLoad[at] * perMinute;
    summary.receivedPerMinute += aloha.loads[at].received * perMinute;
    const StationDistances& d = aloha.distances[at];
    std::vector<std::string> row = linkStart(i, in.sections, traffic, aloha.vehicles[at]);
    // These seven fields follow the six of linkStart and must keep the order of linkHeader. The
    // distances are held squared, so their roots are written.
    for (std::string field : {text(aloha.offeredLoad[at]), text(aloha.loads[at].received),
                              text(aloha.receivedDensity[at]), text(aloha.legendClass[at]),
                              text(std::sqrt(d.d1)), text(std::sqrt(d.d2)), text(std::sqrt(d.d3))})
      row.push_back(std::move(field));
    result.linkRows.push_back(std::move(row));
  }
  summariseDensities(aloha.receivedDensity, aloha.legendClass, in.sections, summary);
  // With nothing offered there is no share to speak of, and the field keeps its default instead of
  // becoming a division by zero.
  if (summary.offeredPerMinute > 0)
    summary.receivedShare = summary.receivedPerMinute / summary.offeredPerMinute;

  result.stationHeader = stationHeader;
  // Table entry j and layout entry j - 1 are the same station, and false leaves the channel field
  // empty.
  for (int j = 1; j <= placed.table.count(); ++j) {
    result.stationRows.push_back(stationRow(j, placed.table[j],
                                            layout.stations[static_cast<std::size_t>(j - 1)],
                                            in.projection, false));
  }
  return result;
}

// Works in two nested steps: assignPollingCells gives the links their stations, and
// pollingThroughputOf computes the polling figures from those cells. The offered load is not part
// of that result and is worked out here for each link.
ScenarioResult runPolling(const std::string& workDir, const StudyLayout& layout,
                          const Scenario& scenario) {
  const RadioParams radio = radioParamsOf(scenario, RadioProgram::pollthr);
  const SectionInputs in = loadSectionInputs(workDir);
  const TransmissionParams transmission = saveTransmission(workDir, scenario);
  const PlacedStations placed = placeLayout(layout, radio, RadioProgram::pollthr);
  const std::vector<LinkTraffic> traffic = loadSectionTraffic(workDir, in.sections.linkCount());
  const PollingThroughputResult polling = pollingThroughputOf(
      assignPollingCells(in.sections, traffic, dataFilePath(workDir, "tijdflow.sec"), placed.table,
                         in.projection, placed.placement.stationHeight, radio,
                         transmission.penetration),
      in.sections, placed.table, in.projection, radio, transmission.slotsPerSecond,
      placed.placement.channelCount, {});
  // The traffic list also has an entry 0 that is no link.
  const int linkCount = static_cast<int>(traffic.size()) - 1;

  ScenarioResult result;
  ScenarioSummary& summary = result.summary;
  summary.sectionLinks = linkCount;
  summary.stations = placed.table.count();
  summary.channels = polling.channelCount;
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
  const CellAssignment& cells = polling.cells;
  for (int i = 1; i <= linkCount; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    const float vehicles = vehiclesOnLink(traffic[at].travelTime, traffic[at].flow);
    // offeredLoad gives messages per slot, brought to a minute as in the Aloha table. The cast
    // makes the product a double before it is multiplied.
    const double offeredPerMinute =
        static_cast<double>(offeredLoad(vehicles, transmission)) * transmission.slotsPerSecond * 60;
    // A skipped link counts as receiving nothing, both in the row and in the total, whatever its
    // array entry holds.
    const float received =
        polling.polling.isSkipped[at] ? 0.0f : polling.polling.receivedPerMinute[at];
    summary.offeredPerMinute += offeredPerMinute;
    summary.receivedPerMinute += received;
    // Station 0 means that no station serves the link; its number and distance are then left
    // empty, so that no distance is shown to a station that does not exist.
    const int served = cells.station[at];
    std::vector<std::string> row = linkStart(i, in.sections, traffic, vehicles);
    for (std::string field :
         {text(cells.probeVehicles[at]), text(offeredPerMinute),
          text(polling.polling.pollSuccess[at]), text(received), text(polling.receivedDensity[at]),
          text(polling.legendClass[at]), served == 0 ? std::string() : text(served),
          served == 0 ? std::string() : text(std::sqrt(cells.squaredDistance[at]))})
      row.push_back(std::move(field));
    result.linkRows.push_back(std::move(row));
  }
  summariseDensities(polling.receivedDensity, polling.legendClass, in.sections, summary);
  if (summary.offeredPerMinute > 0)
    summary.receivedShare = summary.receivedPerMinute / summary.offeredPerMinute;

  result.stationHeader = stationHeader;
  // The three names go onto a copy of the shared header and match the three fields pushed onto
  // each row below.
  for (const char* column : {"links_in_cell", "cars_served", "cycle_length"})
    result.stationHeader.push_back(column);
  // The rows follow the order of polling.stations. The number each entry carries, not its place in
  // the list, finds the station in the table and the layout.
  for (const PollingStationFigures& figures : polling.stations) {
    const int j = figures.number;
    std::vector<std::string> row = stationRow(
        j, placed.table[j], layout.stations[static_cast<std::size_t>(j - 1)], in.projection, true);
    row.push_back(text(figures.linksInCell));
    row.push_back(text(figures.carsServed));
    row.push_back(text(figures.cycleLength));
    result.stationRows.push_back(std::move(row));
  }
  return result;
}

// thrsim's inputs beside "sorts", read as it reads them, so that a broken one fails alike: the
// unsectioned network with its traffic, which the table of the links shows, and the header of
// "wfa.10".
struct SimulationInputs {
  RoadNetwork roads;
  std::vector<LinkTraffic> traffic;
};

SimulationInputs readSimulationInputs(const std::string& workDir) {
  SimulationInputs inputs;
  inputs.roads = loadRoadNetwork(workDir, ValueForm::integer16);
  const std::string trafficPath = dataFilePath(workDir, "tijdflow");
  inputs.traffic = loadLinkTraffic(trafficPath);
  // The link table later reads traffic at each link's number, so a shorter list would be read past
  // its end. Both sizes include entry 0, and extra traffic entries are accepted.
  if (inputs.traffic.size() < inputs.roads.links.size()) {
    throw FatalError(trafficPath,
                     "holds fewer links than \"schakels\": the assignment is of "
                     "another network");
  }
  DataReader header(dataFilePath(workDir, "wfa.10"));
  // The four numbers are read only so that a header that cannot be read stops the run here; their
  // values are not kept.
  for (int k = 0; k < 4; ++k) header.readNumber();
  return inputs;
}

// The simulated hour of the messages, over which the per-minute figures are taken.
constexpr double simulatedMinutes = 60;

// Unlike the other two, this path saves no transmission values: the number of messages comes from
// the work directory. It reads all inputs but "fclr" before simulating, and "fclr" only once the
// station rows are done.
ScenarioResult runAlohaSimulation(const std::string& workDir, const StudyLayout& layout,
                                  const Scenario& scenario) {
  const RadioParams radio = radioParamsOf(scenario, RadioProgram::thrsim);
  const float messageCount = readMessageCount(workDir);
  const MapProjection projection =
      mapProjectionOf(loadControlValues(dataFilePath(workDir, "stuur.var")));
  const SimulationInputs inputs = readSimulationInputs(workDir);
  const SortedMessages sorted = loadSortedMessages(workDir);
  const PlacedStations placed = placeLayout(layout, radio, RadioProgram::thrsim);
  RandomSource random;
  const AlohaSimulationResult simulation =
      simulateAloha(sorted, messageCount, placed.table, placed.placement.stationConstant, radio,
                    projection, random);

  ScenarioResult result;
  ScenarioSummary& summary = result.summary;
  // The link table here has no received messages, densities or classes, so the summary is marked
  // as having no link figures.
  summary.hasLinkFigures = false;
  summary.stations = placed.table.count();
  // A count of 6000 messages in the hour gives 100 per minute. The received figure is the number
  // of entries in simulation.received, divided in the same way.
  summary.offeredPerMinute = messageCount / simulatedMinutes;
  summary.receivedPerMinute = static_cast<double>(simulation.received.size()) / simulatedMinutes;
  if (summary.offeredPerMinute > 0)
    summary.receivedShare = summary.receivedPerMinute / summary.offeredPerMinute;

  result.stationHeader = stationHeader;
  for (const char* column :
       {"messages_transmitted", "time_slots", "successful_slots", "unsuccessful_slots",
        "messages_not_received", "area10_km2", "area90_km2"})
    result.stationHeader.push_back(column);
  for (const SimulatedStation& station : simulation.stations) {
    const int j = station.number;
    std::vector<std::string> row = stationRow(
        j, placed.table[j], layout.stations[static_cast<std::size_t>(j - 1)], projection, false);
    // Fields 3 and 4 are x_km and y_km in stationHeader; the simulation's own figures replace
    // those of the projection. Moving columns in stationRow means changing these indices too.
    row[3] = text(station.xKm);
    row[4] = text(station.shownYKm);
    // Seven fields for the seven names added to the header above, in the same order.
    for (std::string field :
         {text(station.messagesTransmitted), text(station.totalTimeSlots), text(station.successes),
          text(station.failures), text(station.notReceived), text(station.area10Km2),
          text(station.area90Km2)})
      row.push_back(std::move(field));
    result.stationRows.push_back(std::move(row));
  }

  // The simulation runs on the links of the unsectioned network; "fclr" holds the messages sent
  // on each.
  const RoadNetwork& roads = inputs.roads;
  const std::vector<LinkTraffic>& traffic = inputs.traffic;
  DataReader counts(dataFilePath(workDir, "fclr"));
  result.linkHeader = {"link",           "from",     "to",           "length_km",
                       "flow_veh_per_h", "vehicles", "messages_sent"};
  for (int i = 1; i <= roads.linkCount(); ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    // The file is read in sequence, one number per link from link 1 on, so each pass must read
    // exactly once or the counts shift to other links.
    const float messages = counts.readNumber();
    std::vector<std::string> row =
        linkStart(i, roads, traffic, vehiclesOnLink(traffic[at].travelTime, traffic[at].flow));
    row.push_back(text(messages));
    result.linkRows.push_back(std::move(row));
  }
  return result;
}

}  // namespace

// The layout number indexes study.layouts as it stands, so it must be from 0 to one below their
// count. Only the Aloha calculation makes use of threads.
ScenarioResult runAnalysis(const std::string& workDir, const StudyFile& study,
                           const Scenario& scenario, int threads) {
  const StudyLayout& layout = study.layouts[static_cast<std::size_t>(scenario.layout)];
  switch (scenario.analysis) {
    case Analysis::aloha:
      return runAloha(workDir, layout, scenario, threads);
    case Analysis::polling:
      return runPolling(workDir, layout, scenario);
    case Analysis::alohaSim:
      return runAlohaSimulation(workDir, layout, scenario);
  }
  // Reached only when the analysis holds a value outside the three cases, so that such a scenario
  // ends in an error and not without a result.
  throw FatalError(workDir, "no such analysis");
}

}  // namespace qelt::study
