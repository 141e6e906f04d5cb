// The message simulation: draws the probe vehicles out of the OD matrix, drives each along the
// route of its route tree while it sends traffic messages, shows them on the map and writes the
// message files; then starts the message sort.
#include <memory>
#include <string>
#include <vector>

#include "messages/MessageFiles.h"
#include "messages/MessageRecord.h"
#include "messages/PrintInPlace.h"
#include "messages/ProbeVehicles.h"
#include "messages/SpeedClassColour.h"
#include "messages/TransmissionParams.h"
#include "messages/TripMessages.h"
#include "network/RoadNetwork.h"
#include "programs/ProgramTable.h"
#include "shell/DataFilePath.h"
#include "shell/DataReader.h"
#include "shell/DataWriter.h"
#include "shell/FatalError.h"
#include "shell/Palette.h"
#include "shell/ProgramStart.h"
#include "shell/RandomSource.h"
#include "shell/StandardFrame.h"
#include "shell/WorkDirs.h"
#include "traffic/LinkIndexTable.h"
#include "traffic/RouteTree.h"
#include "traffic/RouteTreeFiles.h"
#include "traffic/TravelTimeTable.h"

namespace qelt {

namespace {

// Pauses, in pause units, so that the user can read a screen before it changes.
constexpr long screenPause = 9000;
constexpr long tripPause = 2000;

constexpr float defaultPercentage = 0.1f;
constexpr float defaultIntervalSeconds = 90;
constexpr float defaultMessageLength = 0.2f;
constexpr float spread = 1;

// The network as the assignment saw it, with the final link travel times.
struct SimulationNetwork {
  std::vector<Node> nodes;  // 1..N
  std::vector<Link> links;  // 1..L
  LinkIndexTable linkTable;
  OdMatrix odMatrix;
  std::vector<float> cost;  // per link: Tmin, replaced by the time of "DELAY"
  float kmPerMapUnit = 0;
  int nodeCount() const { return static_cast<int>(nodes.size()) - 1; }
  int linkCount() const { return static_cast<int>(links.size()) - 1; }
};

// "DELAY": its count, then pairs of link number and travel time.
void readDelayTimes(const std::string& path, std::vector<float>& cost) {
  DataReader reader(path);
  const std::int32_t count = reader.readLong();
  const int linkCount = static_cast<int>(cost.size()) - 1;
  for (std::int32_t k = 1; k <= count; ++k) {
    const std::int32_t link = reader.readLong();
    const float minutes = reader.readNumber();
    if (link < 1 || link > linkCount)
      throw FatalError(path, "record " + std::to_string(k) + " names link " + std::to_string(link) +
                                 ", but the network has links 1 to " + std::to_string(linkCount));
    cost[static_cast<std::size_t>(link)] = minutes;
  }
  reader.close();
}

// The loading screen and what it loads: the network, its scale, the OD matrix and the link
// times.
SimulationNetwork loadNetwork(Console& console, const std::string& work) {
  SimulationNetwork net;
  net.nodes = loadNodes(dataFilePath(work, "knopen"), ValueForm::integer16);

  drawStandardFrame(console);
  console.setColour(colour::yellow);
  console.printAt(4, 10, " Network file is being loaded. ");

  const std::string linksPath = dataFilePath(work, "schakels");
  net.links = loadLinks(linksPath, net.nodeCount(), ValueForm::integer16);
  std::vector<int> from(net.links.size()), to(net.links.size());
  for (std::size_t j = 1; j < net.links.size(); ++j) {
    from[j] = net.links[j].from;
    to[j] = net.links[j].to;
  }
  net.linkTable = LinkIndexTable(net.nodeCount(), from, to);
  loadControlValues(dataFilePath(work, "stuur.var"));

  const std::optional<float> scale = estimateKmPerMapUnit(net.nodes, net.links);
  if (!scale)
    throw FatalError(linksPath,
                     "no link joins two nodes at different map positions, so the map scale "
                     "cannot be estimated");
  net.kmPerMapUnit = *scale;

  net.odMatrix = loadOdMatrix(dataFilePath(work, "ODmatrix"), net.nodeCount());
  net.cost.assign(net.links.size(), 0.0f);
  for (std::size_t j = 1; j < net.links.size(); ++j) net.cost[j] = net.links[j].tMin;
  readDelayTimes(dataFilePath(work, "DELAY"), net.cost);
  return net;
}

// A key other than the space bar.
void waitForKey(Console& console) {
  while (console.waitForKey() == " ") {
  }
}

float askPercentage(Console& console) {
  console.setColour(colour::white);
  console.printAt(5, 10, " (default 0.1%)                ");
  console.setColour(colour::yellow);
  console.moveCursor(4, 10);
  const float entered = static_cast<float>(console.askNumber(" Percentage of Probe Vehicles"));
  return entered > 0 ? entered : defaultPercentage;
}

// Asks at (row, 8) until the entry, with 0 taken as the default, is acceptable; a refused entry
// is blanked and the reason shown on the row below.
float askRefusing(Console& console, int row, std::string_view prompt, float defaultValue,
                  bool allowZero, std::string_view refusal) {
  for (;;) {
    console.moveCursor(row, 8);
    float value = static_cast<float>(console.askNumber(prompt));
    if (value == 0) value = defaultValue;
    if (value > 0 || (allowZero && value == 0)) return value;
    console.printAt(row, 8, std::string(72, ' '));
    console.printAt(row + 1, 8, refusal);
  }
}

// What the first half of a run hands to the second.
struct RunSetup {
  float percentage = 0;       // P
  float intervalSeconds = 0;  // I
  MessageTiming timing;
  ProbeDraw draw;
  std::vector<ProbeVehicle> vehicles;  // 1..NP
  TravelTimeTable travelTimes;
};

// What the trips of a run share: the screen, the network and the run's set-up, the draws, the
// counts per link, and what one trip leaves to the next.
struct TripContext {
  Console& console;
  const SimulationNetwork& net;
  const RunSetup& setup;
  RandomSource& random;
  LinkMessageStats& stats;
  std::string treePath;           // the route-tree file in use, named when it is broken
  std::string messagePath;        // "wfS.xy", named when the count overflows
  WorldPoint originMarker{0, 0};  // origin of the last trip that drew its markers
  std::vector<TripMessage> tripBuffer;
  std::int32_t messages = 0;
};

WorldPoint positionOf(const SimulationNetwork& net, int node) {
  const Node& n = net.nodes[static_cast<std::size_t>(node)];
  return {n.x, n.y};
}

void drawMarker(Console& console, WorldPoint at) {
  console.circle(at, 2, colour::lightRed);
  console.fill(at, colour::green, colour::lightRed);
}

void blankMarker(Console& console, WorldPoint at) {
  console.circle(at, 3, colour::darkGrey);
  console.fill(at, colour::black, colour::darkGrey);
  console.circle(at, 3, colour::black);
}

// Plots and records the messages of vehicle v, departing at minute s (on the grid).
void simulateTrip(TripContext& trip, const RouteTreeFile& tree, std::int32_t v, float s,
                  MessageBatch& batch) {
  Console& console = trip.console;
  const ProbeVehicle& vehicle = trip.setup.vehicles[static_cast<std::size_t>(v)];
  const int o = vehicle.origin;
  const int d = vehicle.destination;
  TripEnd end = TripEnd::noInterval;
  if (trip.setup.timing.shortestGapSeconds != 0) {
    console.moveCursor(2, 12);
    console.printText(
        progressText(" from zone ## to ## ", {static_cast<double>(o), static_cast<double>(d)}));
    console.setColour(colour::white);
    const TripRoute route{o, d, tree.row(o), trip.setup.travelTimes.row(o)};
    end = tripMessages(route, trip.net.nodes, trip.net.kmPerMapUnit, trip.setup.timing, trip.random,
                       trip.tripBuffer);
  }
  if (end == TripEnd::routeCycle)
    throw FatalError(trip.treePath, "the route from origin " + std::to_string(o) + " to node " +
                                        std::to_string(d) + " leads round in a circle");
  if (end == TripEnd::done) {
    drawMarker(console, positionOf(trip.net, d));
    trip.originMarker = positionOf(trip.net, o);
    drawMarker(console, trip.originMarker);
    for (const TripMessage& message : trip.tripBuffer) {
      const int j = trip.net.linkTable.link(message.fromNode, message.toNode);
      if (j == 0)
        throw FatalError(trip.treePath, "the route from origin " + std::to_string(o) +
                                            " goes from node " + std::to_string(message.fromNode) +
                                            " to node " + std::to_string(message.toNode) +
                                            ", but no link of the network joins them");
      const float speed = trip.stats.add(j, message.speedKmh);
      const std::uint8_t col = speedClassColour(speed);
      console.circle({message.x, message.y}, 0.5, col);
      const float minutes = s + message.tripTime;
      if (trip.messages == maxExactCount)
        throw FatalError(trip.messagePath,
                         "more than " + std::to_string(maxExactCount) +
                             " messages, more than \"number.mes\" can count exactly; choose a "
                             "longer message interval or fewer probe vehicles");
      ++trip.messages;
      batch.push_back({{v, withinHour(minutes), message.x, message.y, speed},
                       static_cast<std::uint8_t>(timeClassOf(minutes)),
                       col});
    }
  }
  console.shortPause(tripPause);
  blankMarker(console, positionOf(trip.net, d));
  blankMarker(console, trip.originMarker);
}

// The rest of the start of a run: the probe vehicles, their numbers, the travel-time table and
// the message parameters, each with its screen.
RunSetup prepareRun(ProgramContext& context, const SimulationNetwork& net, const std::string& work,
                    RandomSource& random) {
  Console& console = context.console;
  RunSetup setup;
  setup.percentage = askPercentage(console);

  if (net.nodeCount() > 0) console.setColour(colour::lightGrey);
  setup.draw = drawProbeVehicles(
      net.odMatrix, setup.percentage, random,
      [&](const ProbePair& pair, double total, std::int32_t probes) {
        printInPlace(
            console, 7, 10,
            progressText(" From ## To ## OD Vehicles #######     Probe Vehicles ##### ",
                         {static_cast<double>(pair.origin), static_cast<double>(pair.destination),
                          pair.demand, static_cast<double>(pair.count)}));
        printInPlace(console, 9, 10,
                     progressText("         Total OD Vehicles #######     Probe Vehicles ##### ",
                                  {total, static_cast<double>(probes)}));
      });
  console.shortPause(screenPause);
  const std::string odPath = dataFilePath(work, "ODmatrix");
  if (setup.draw.total == 0)
    throw FatalError(odPath, "the OD matrix holds no trips, so there are no vehicles to simulate");
  const std::int32_t np = setup.draw.probeCount;
  if (np > maxExactCount)
    throw FatalError(odPath, std::to_string(np) + " probe vehicles: numbers above " +
                                 std::to_string(maxExactCount) +
                                 " cannot be written exactly; choose a smaller percentage");

  setup.vehicles = assignVehicleNumbers(setup.draw.pairs, np, random);

  // "wfa.10" gets its header once the run is complete (see msgsim), not a line of zeros now.
  console.printText("");

  drawStandardFrame(console);
  console.moveCursor(6, 8);
  console.printFormatted(" ##### of ####### Vehicles (##.## %) are Probe Vehicles ",
                         {static_cast<double>(np), setup.draw.total,
                          static_cast<double>(np) * 100.0 / setup.draw.total});
  console.setColour(colour::yellow);

  setup.travelTimes = buildTravelTimeTable(net.cost, net.linkTable, context.threads, [&](int i) {
    console.moveCursor(15, 71);
    console.printNumber(i);
  });

  setup.intervalSeconds =
      askRefusing(console, 15, " Mean Time Interval Between Traffic Messages  (default = 90 sec.) ",
                  defaultIntervalSeconds, false,
                  " The interval must be more than 0 seconds, or 0 for the default. ");
  setup.timing.spread = spread;
  setup.timing.shortestGapSeconds = shortestGapSeconds(setup.intervalSeconds, spread);
  setup.timing.messageLength =
      askRefusing(console, 18, " Length of Traffic Messages (default .2 sec)", defaultMessageLength,
                  false, " The length must be more than 0, or 0 for the default. ");
  console.shortPause(screenPause);
  return setup;
}

}  // namespace

void msgsim(ProgramContext& context) {
  Console& console = context.console;
  const WorkDirs dirs = readWorkDirs(WorkDirsForm::doubledSeparator);
  const std::string& work = dirs.workDir;
  console.clearScreen();
  console.setMode(DisplayMode::menu);

  const SimulationNetwork net = loadNetwork(console, work);
  // Read now, so that a broken "transmit" stops the run before it writes anything; record 3
  // takes this run's parameters at the end.
  TransmitRecords transmit = readTransmitRecords(work);
  waitForKey(console);
  RandomSource random;
  RunSetup setup = prepareRun(context, net, work, random);
  const std::int32_t np = setup.draw.probeCount;
  const double total = setup.draw.total;

  // The trips.
  LinkMessageStats stats(net.linkCount());
  console.setMode(DisplayMode::map);
  console.clearScreen();
  console.setWorldWindow({1, 1, 640, 320});
  console.printAt(23, 1, std::string(13, ' '));
  console.setColour(colour::white);
  console.moveCursor(1, 1);
  console.printFormatted(
      "Day ###  Probe Vehicles  ###### (###.# %) ; Mean Time Interval ###.# sec. ",
      {1.0, static_cast<double>(np), static_cast<double>(np) * 100.0 / total,
       setup.intervalSeconds});

  // Every file of the run is closed only once its trips are done, so a run that stops on a
  // broken "number.mes" or route-tree file leaves all of them as they were.
  MessageFiles files(work, context.threads > 1);
  DataWriter header(dataFilePath(work, "wfa.10"));
  header.writeNumber(1, Separator::zone);
  header.writeNumber(np, Separator::zone);
  header.writeNumber(total, Separator::zone);
  header.writeNumber(setup.timing.shortestGapSeconds, Separator::lineEnd);
  const std::string countPath = dataFilePath(work, "number.mes");
  float keep = 0;
  {
    DataReader counts(countPath);
    keep = counts.readNumber();
    counts.readNumber();  // the count of the previous run
    counts.close();
  }
  files.openMessageFile(setup.timing.messageLength);

  std::vector<std::vector<std::int32_t>> vehiclesOfTree(routeTreeCount + 1);
  for (std::int32_t v = 1; v <= np; ++v) {
    const ProbeVehicle& vehicle = setup.vehicles[static_cast<std::size_t>(v)];
    if (vehicle.tree >= 1 && vehicle.origin != vehicle.destination)
      vehiclesOfTree[static_cast<std::size_t>(vehicle.tree)].push_back(v);
  }

  TripContext trip{console, net, setup, random, stats, {}, dataFilePath(work, "wfS.xy"),
                   {0, 0},  {},  0};
  RouteTreeFiles treeFiles(work, net.nodeCount(), context.threads);
  for (int t = 1; t <= routeTreeCount; ++t) {
    trip.treePath = routeTreeFilePath(work, t);
    const RouteTreeFile& tree = treeFiles.next();
    console.moveCursor(2, 1);
    console.printFormatted("Tree ## ", {static_cast<double>(t)}, Separator::tight);
    auto batch = std::make_shared<MessageBatch>();
    for (const std::int32_t v : vehiclesOfTree[static_cast<std::size_t>(t)]) {
      const float s =
          onMessageGrid(static_cast<float>(setup.vehicles[static_cast<std::size_t>(v)].departure),
                        setup.timing.messageLength);
      simulateTrip(trip, tree, v, s, *batch);
    }
    files.add(std::move(batch));
  }

  files.closeMessageFile();
  header.close();
  {
    DataWriter counts(countPath);
    counts.writeNumber(keep);
    counts.writeNumber(trip.messages);
    counts.close();
  }
  files.closeTimeClassFiles();

  console.setColour(colour::yellow);
  console.moveCursor(28, 1);
  console.askNumber("<enter>");
  console.setColour(colour::white);

  {
    DataWriter linkCounts(dataFilePath(work, "fclr"));
    for (int j = 1; j <= net.linkCount(); ++j)
      linkCounts.writeNumber(stats.count[static_cast<std::size_t>(j)]);
    linkCounts.close();
  }
  transmit[2] = {setup.percentage, setup.intervalSeconds, setup.timing.messageLength};
  writeTransmitRecords(work, transmit);
  startProgram(dirs.home, "msgsort");
}

}  // namespace qelt
