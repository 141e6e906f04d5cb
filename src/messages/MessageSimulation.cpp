// The stages of a message simulation run, and its defaults and checks.
#include "messages/MessageSimulation.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <memory>

#include "messages/MessageRecord.h"
#include "messages/SpeedClassColour.h"
#include "network/NetworkChecks.h"
#include "shell/DataFilePath.h"
#include "shell/DataReader.h"
#include "shell/DataWriter.h"
#include "shell/FatalError.h"
#include "shell/RunMarks.h"
#include "traffic/RouteTreeFiles.h"

namespace qelt {

// The test is "above 0", so 0, a negative entry and a NaN all become 0.1, and
// probePercentageRefusal then has nothing to refuse.
float probePercentageFromEntry(float entered) {
  return entered > 0 ? entered : defaultProbePercentage;
}

// Only an exact 0 takes the default of 90. An entry of -5 passes through unchanged, so that
// messageIntervalRefusal can turn it down.
float messageIntervalFromEntry(float entered) {
  return entered == 0 ? defaultMessageIntervalSeconds : entered;
}

float messageLengthFromEntry(float entered) {
  return entered == 0 ? defaultMessageLength : entered;
}

std::optional<std::string> probePercentageRefusal(float percentage) {
  if (percentage > 0) return std::nullopt;
  return "must be more than 0";
}

// Acceptance is what is tested, so a NaN, which compares false with everything, is refused along
// with 0 and negative values.
std::optional<std::string> messageIntervalRefusal(float intervalSeconds) {
  if (intervalSeconds > 0) return std::nullopt;
  return "must be more than 0 seconds";
}

std::optional<std::string> messageLengthRefusal(float messageLength) {
  if (messageLength > 0) return std::nullopt;
  return "must be more than 0";
}

namespace {

// "DELAY": its count, then pairs of link number and travel time.
void readDelayTimes(const std::string& path, std::vector<float>& cost) {
  DataReader reader(path);
  const std::int32_t count = reader.readLong();
  // Slot 0 of the 1-based vector belongs to no link, so a vector of 6 means links 1 to 5.
  const int linkCount = static_cast<int>(cost.size()) - 1;
  for (std::int32_t k = 1; k <= count; ++k) {
    const std::int32_t link = reader.readLong();
    const float minutes = reader.readNumber();
    if (link < 1 || link > linkCount)
      throw FatalError(path, "record " + std::to_string(k) + " names link " + std::to_string(link) +
                                 ", but the network has links 1 to " + std::to_string(linkCount));
    // The time is checked before it is stored, so a refused value never gets into the costs.
    checkTravelTime(minutes, link, path);
    // A link named twice keeps the time of its last record, and a link that is not named keeps the
    // Tmin the caller put there.
    cost[static_cast<std::size_t>(link)] = minutes;
  }
  reader.close();
}

// The draws and the probe vehicles a percentage asks of the OD matrix, bounded before the
// first draw, so that a demand far beyond any road ends at once rather than after hours.
void checkProbeDrawSize(const ProbeDrawSize& size, const std::string& odPath) {
  // Formats a double as a whole number without an exponent, so that a count of 2500000 reads as
  // "2500000" in the message. The value need not fit an integer type.
  auto whole = [](double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value);
    return std::string(text);
  };
  if (size.wholeVehicles > maxProbeDraws)
    throw FatalError(odPath, "holds " + whole(size.wholeVehicles) + " vehicles, more than the " +
                                 whole(maxProbeDraws) + " a simulation draws from");
  // This is the expected number only. A draw can still come out above it by chance, so
  // drawProbeVehicles tests the real count again.
  if (size.expectedProbes > maxExactCount)
    throw FatalError(odPath, "about " + whole(size.expectedProbes) +
                                 " probe vehicles: numbers above " + std::to_string(maxExactCount) +
                                 " cannot be written exactly; choose a smaller percentage");
}

// The order of loading matters: the links are read against the node count, the link table and the
// map scale need the links, and the demands need the node count. An unusable input ends the run by
// exception, so a network that is returned is complete.
SimulationNetwork loadSimulationNetwork(const std::string& work,
                                        MessageSimulationObserver& observer) {
  SimulationNetwork net;
  net.nodes = loadNodes(dataFilePath(work, "knopen"), ValueForm::integer16);
  observer.networkLoading();

  const std::string linksPath = dataFilePath(work, "schakels");
  net.links = loadLinks(linksPath, net.nodeCount(), ValueForm::integer16);
  // Both vectors are as long as the 1-based links, and their unused slot 0 stays 0.
  std::vector<int> from(net.links.size()), to(net.links.size());
  for (std::size_t j = 1; j < net.links.size(); ++j) {
    from[j] = net.links[j].from;
    to[j] = net.links[j].to;
  }
  net.linkTable = LinkIndexTable(net.nodeCount(), from, to);
  // The values read are not kept in the network.
  loadControlValues(dataFilePath(work, "stuur.var"));

  const std::optional<float> scale = estimateKmPerMapUnit(net.nodes, net.links);
  if (!scale)
    throw FatalError(linksPath,
                     "no link joins two nodes at different map positions, so the map scale "
                     "cannot be estimated");
  net.kmPerMapUnit = *scale;

  const int nodeCount = net.nodeCount();
  net.odDemands = readOdDemands(dataFilePath(work, "ODmatrix"), nodeCount,
                                [&](int origin) { observer.odMatrixRowRead(origin, nodeCount); });
  net.cost.assign(net.links.size(), 0.0f);
  // Tmin goes in first for every link; the times of "DELAY" then overwrite those it names. The
  // other way round, they would be lost.
  for (std::size_t j = 1; j < net.links.size(); ++j) net.cost[j] = net.links[j].tMin;
  readDelayTimes(dataFilePath(work, "DELAY"), net.cost);
  observer.networkLoaded();
  return net;
}

WorldPoint positionOf(const SimulationNetwork& net, int node) {
  const Node& n = net.nodes[static_cast<std::size_t>(node)];
  return {n.x, n.y};
}

// A vehicle that makes a trip: tree 1..20 and a destination other than its origin.
bool makesTrip(const ProbeVehicle& vehicle) {
  return vehicle.tree >= 1 && vehicle.origin != vehicle.destination;
}

// std::unique drops only neighbouring repeats, hence the sort first: 7, 3, 7 becomes 3, 7, 7 and
// then 3, 7.
void sortWithoutRepeats(std::vector<int>& numbers) {
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
}

}  // namespace

// Members are initialised in the order the class declares them, and this relies on it: the network
// is loaded from workDir_ and reports to observer_, which may refer to silent_, so these three
// must stay declared before net_. That reference into the object itself is also a reason why it
// cannot simply be copied.
MessageSimulation::MessageSimulation(std::string workDir, int threads,
                                     MessageSimulationObserver* observer)
    : workDir_(std::move(workDir)),
      threads_(threads),
      observer_(observer ? *observer : silent_),
      net_(loadSimulationNetwork(workDir_, observer_)),
      // Read now, so that a broken "transmit" stops the run before it writes anything; record
      // 3 takes this run's parameters at the end.
      transmit_(readTransmitRecords(workDir_)) {}

const ProbeDraw& MessageSimulation::drawProbeVehicles(float percentage) {
  percentage_ = percentage;
  const std::string odPath = dataFilePath(workDir_, "ODmatrix");
  // Runs before random_ is touched, so a demand that is too large costs no draws.
  checkProbeDrawSize(probeDrawSize(net_.odDemands, percentage), odPath);
  // The qualification is needed: inside the class the plain name finds this method, not the free
  // function that does the drawing.
  draw_ = qelt::drawProbeVehicles(
      net_.odDemands, percentage, random_,
      [&](const ProbePair& pair, double total, std::int32_t probes) {
        observer_.probePairDrawn(pair, total, probes);
      },
      maxExactCount);
  if (draw_.total == 0)
    throw FatalError(odPath, "the OD matrix holds no trips, so there are no vehicles to simulate");
  const std::int32_t np = draw_.probeCount;
  // The limit was also handed to the draw, which stops once it is passed; a count above it here
  // means the pairs are incomplete and must not be numbered.
  if (np > maxExactCount)
    throw FatalError(odPath, "more than " + std::to_string(maxExactCount) +
                                 " probe vehicles: numbers above " + std::to_string(maxExactCount) +
                                 " cannot be written exactly; choose a smaller percentage");
  // The numbering continues the same random sequence as the draw, and the trips continue it after
  // that. An extra draw anywhere between would change the files that follow.
  vehicles_ = assignVehicleNumbers(draw_.pairs, np, random_);
  return draw_;
}

void MessageSimulation::buildTravelTimes() {
  // Only origins of vehicles that make a trip are collected, which keeps rows no trip reads out of
  // the table. The vehicles must have been drawn before.
  std::vector<int> origins;
  for (std::size_t v = 1; v < vehicles_.size(); ++v)
    if (makesTrip(vehicles_[v])) origins.push_back(vehicles_[v].origin);
  sortWithoutRepeats(origins);
  // The progress goes through every origin 1..N; a row no trip needs is done at once.
  const int n = net_.nodeCount();
  int shown = 0;
  // Reports each origin once and in order, whatever gaps the calls leave. With 9 nodes, calls for
  // 3 and 7 report 1 to 3 and then 4 to 7, and the last call after the table is built reports 8
  // and 9.
  auto showUpTo = [&](int origin) {
    while (shown < origin) observer_.travelTimeRowDone(++shown, n);
  };
  travelTimes_ = buildTravelTimeTable(net_.cost, net_.linkTable, origins, threads_, showUpTo);
  showUpTo(n);
}

// Produces and records the messages of vehicle v, departing at minute s (on the grid).
void MessageSimulation::simulateTrip(const std::string& treePath,
                                     std::span<const std::int32_t> treeRow, std::int32_t v, float s,
                                     MessageBatch& batch) {
  const ProbeVehicle& vehicle = vehicles_[static_cast<std::size_t>(v)];
  const int o = vehicle.origin;
  const int d = vehicle.destination;
  // Stays like this when the shortest gap is 0: the trip then makes no messages and takes no
  // random draws, but its end is still reported below.
  TripEnd end = TripEnd::noInterval;
  if (timing_.shortestGapSeconds != 0) {
    observer_.tripStarted(o, d);
    const TripRoute route{o, d, treeRow, travelTimes_.row(o)};
    // tripBuffer_ is shared by all trips, and its content is used only when the result is "done".
    end = tripMessages(route, net_.nodes, net_.kmPerMapUnit, timing_, random_, tripBuffer_);
  }
  if (end == TripEnd::routeCycle)
    throw FatalError(treePath, "the route from origin " + std::to_string(o) + " to node " +
                                   std::to_string(d) + " leads round in a circle");
  if (end == TripEnd::done) {
    // Set only for a trip that is done. After any other trip, tripEnded below gets its own
    // destination with the origin of an earlier trip.
    originMarker_ = positionOf(net_, o);
    observer_.tripMarkers(positionOf(net_, d), originMarker_);
    for (const TripMessage& message : tripBuffer_) {
      // The table answers 0 for a pair of nodes without a link, which must be caught before j is
      // used to count the message.
      const int j = net_.linkTable.link(message.fromNode, message.toNode);
      if (j == 0)
        throw FatalError(treePath, "the route from origin " + std::to_string(o) +
                                       " goes from node " + std::to_string(message.fromNode) +
                                       " to node " + std::to_string(message.toNode) +
                                       ", but no link of the network joins them");
      // The colour and the record use the speed that add returns, not the one in the message.
      const float speed = stats_.add(j, message.speedKmh);
      const std::uint8_t col = speedClassColour(speed);
      observer_.messagePlotted({message.x, message.y}, col);
      // Departure plus driving time can run past the hour, such as 58 + 5 = 63. The record takes
      // it through withinHour, while the time class is worked out from the full 63.
      const float minutes = s + message.tripTime;
      // Tested before the increment. The count grows by one at a time, so equality is enough to
      // keep it from ever passing 9999999.
      if (messages_ == maxExactCount)
        throw FatalError(dataFilePath(workDir_, "wfS.xy"),
                         "more than " + std::to_string(maxExactCount) +
                             " messages, more than \"number.mes\" can count exactly; choose a "
                             "longer message interval or fewer probe vehicles");
      ++messages_;
      batch.push_back({{v, withinHour(minutes), message.x, message.y, speed},
                       static_cast<std::uint8_t>(timeClassOf(minutes)),
                       col});
    }
  }
  observer_.tripEnded(positionOf(net_, d), originMarker_);
}

void MessageSimulation::runTrips(float intervalSeconds, float messageLength) {
  // buildTravelTimes must have run for this network, since each trip reads the row of its origin.
  // The check is gone in builds with NDEBUG.
  assert(travelTimes_.nodeCount == net_.nodeCount());
  intervalSeconds_ = intervalSeconds;
  timing_.spread = messageGapSpread;
  timing_.shortestGapSeconds = shortestGapSeconds(intervalSeconds, messageGapSpread);
  timing_.messageLength = messageLength;
  // The link counts and the message count start afresh, so they cover this run only.
  stats_ = LinkMessageStats(net_.linkCount());
  messages_ = 0;
  const std::int32_t np = draw_.probeCount;

  // Every file of the run is closed only once its trips are done, so a run that stops on a
  // broken "number.mes" or route-tree file leaves all of them as they were.
  MessageFiles files(workDir_, threads_ > 1);
  DataWriter header(dataFilePath(workDir_, "wfa.10"));
  header.writeNumber(1, Separator::zone);
  header.writeNumber(np, Separator::zone);
  header.writeNumber(draw_.total, Separator::zone);
  header.writeNumber(timing_.shortestGapSeconds, Separator::lineEnd);
  const std::string countPath = dataFilePath(workDir_, "number.mes");
  // The first number of "number.mes" is not this run's to change: it is kept here and written back
  // in front of the new count.
  float keep = 0;
  {
    // The block ends the reader's life before the same path is opened for writing further down.
    DataReader counts(countPath);
    keep = counts.readNumber();
    counts.readNumber();  // the count of the previous run
    counts.close();
  }
  files.openMessageFile(timing_.messageLength);

  // Indexed by tree number, with slot 0 left empty, because makesTrip turns away vehicles of tree
  // 0.
  std::vector<std::vector<std::int32_t>> vehiclesOfTree(routeTreeCount + 1);
  std::vector<std::vector<int>> originsOfTree(routeTreeCount + 1);
  // Going up by vehicle number puts the vehicles of each tree in ascending order. That order
  // decides which random draws a trip gets, and with them the content of the files.
  for (std::int32_t v = 1; v <= np; ++v) {
    const ProbeVehicle& vehicle = vehicles_[static_cast<std::size_t>(v)];
    if (!makesTrip(vehicle)) continue;
    vehiclesOfTree[static_cast<std::size_t>(vehicle.tree)].push_back(v);
    originsOfTree[static_cast<std::size_t>(vehicle.tree)].push_back(vehicle.origin);
  }
  // Several vehicles can leave from one origin in the same tree, but its row is needed only once.
  for (std::vector<int>& origins : originsOfTree) sortWithoutRepeats(origins);

  RouteTreeFiles treeFiles(workDir_, net_.nodeCount(), std::move(originsOfTree), threads_);
  for (int t = 1; t <= routeTreeCount; ++t) {
    const std::string treePath = routeTreeFilePath(workDir_, t);
    // Rows come in tree order without a number being passed, so next must be called exactly once
    // per turn, even for a tree without vehicles, to stay in step with t.
    const RouteTreeRows& tree = treeFiles.next();
    observer_.treeStarted(t);
    // A new batch for each tree, because the writers may still be working on the one before. A
    // tree without messages gives an empty batch, which add ignores.
    auto batch = std::make_shared<MessageBatch>();
    for (const std::int32_t v : vehiclesOfTree[static_cast<std::size_t>(t)]) {
      const ProbeVehicle& vehicle = vehicles_[static_cast<std::size_t>(v)];
      // The departure is put on the message grid once per vehicle, before any driving time is
      // added.
      const float s = onMessageGrid(static_cast<float>(vehicle.departure), timing_.messageLength);
      simulateTrip(treePath, tree.row(vehicle.origin), v, s, *batch);
    }
    files.add(std::move(batch));
  }

  // From the first file replaced to the last one finish() writes, the files are a mix.
  markRunUnfinished(workDir_, MarkedRun::msgsim);
  // The records are closed before "number.mes" gets their count. The header, opened before the
  // trips, also waited until here so that a failed trip could not replace "wfa.10".
  files.closeMessageFile();
  header.close();
  {
    DataWriter counts(countPath);
    counts.writeNumber(keep);
    counts.writeNumber(messages_);
    counts.close();
  }
  files.closeTimeClassFiles();
}

void MessageSimulation::finish() {
  {
    DataWriter linkCounts(dataFilePath(workDir_, "fclr"));
    // One number per link, from link 1 up, including links with a count of 0, so the position in
    // the file tells the link.
    for (int j = 1; j <= net_.linkCount(); ++j)
      linkCounts.writeNumber(stats_.count[static_cast<std::size_t>(j)]);
    linkCounts.close();
  }
  // Index 2 is record 3, as the array starts at 0. The other records go back as the constructor
  // read them.
  transmit_[2] = {percentage_, intervalSeconds_, timing_.messageLength};
  writeTransmitRecords(workDir_, transmit_);
  // The message files are whole; "sorts" is renewed from them by the sort.
  passRunMark(workDir_, MarkedRun::msgsim, MarkedRun::msgsort);
}

// Before runTrips the message count and the shortest gap are still those of a run not driven, so
// call it after that stage.
MessageSimulationSummary MessageSimulation::summary() const {
  return {draw_.probeCount, draw_.total, messages_, timing_.shortestGapSeconds};
}

MessageSimulationSummary simulateMessages(const std::string& workDir, float percentage,
                                          float intervalSeconds, float messageLength, int threads) {
  // No observer is passed, so the silent one is used. A FatalError of any stage goes straight to
  // the caller, and the later stages do not run.
  MessageSimulation simulation(workDir, threads);
  simulation.drawProbeVehicles(percentage);
  simulation.buildTravelTimes();
  simulation.runTrips(intervalSeconds, messageLength);
  simulation.finish();
  return simulation.summary();
}

}  // namespace qelt
