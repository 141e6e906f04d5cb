// The slotted-ALOHA simulation: the traffic state, the radio parameters, the transmitted
// messages, base stations placed on them, each station's slots decided one by one, and finally
// every received message.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "messages/MessageRecord.h"
#include "messages/SectionTravelTimes.h"
#include "messages/SpeedClassColour.h"
#include "network/RoadNetwork.h"
#include "programs/ProgramTable.h"
#include "radio/BaseStations.h"
#include "radio/RadioParams.h"
#include "radio/StationSlots.h"
#include "shell/DataFilePath.h"
#include "shell/DataReader.h"
#include "shell/FatalError.h"
#include "shell/Palette.h"
#include "shell/ProgramStart.h"
#include "shell/RandomSource.h"
#include "shell/StandardFrame.h"
#include "shell/WorkDirs.h"
#include "traffic/TrafficStateMap.h"

namespace qelt {

namespace {

constexpr float messageLimit = 9999;
// The terminator of "sorts" carries this time; no slot ever reaches it.
constexpr float sortsEndTime = 9999;
constexpr WorldRect transmittedWindow{0, 0, 640, 320};
constexpr WorldRect receivedWindow{1, 1, 640, 320};

// What "sorts" holds: the slot length and the messages in time order, up to the end line.
struct SortedMessages {
  float slotLength = 0;
  std::vector<SlotMessage> messages;
};

// One message received by some station, for the final picture.
struct ReceivedMessage {
  float x = 0;
  float y = 0;
  float radius = 0;
  std::uint8_t colour = 0;
};

void printFormattedAt(Console& console, int row, int column, std::string_view pattern,
                      double value) {
  console.moveCursor(row, column);
  console.printFormatted(pattern, {value});
}

// The second value of "number.mes": how many messages the simulation wrote.
float readMessageCount(const std::string& workDir) {
  DataReader file(dataFilePath(workDir, "number.mes"));
  file.readNumber();
  return file.readNumber();
}

// "< enter > to continue" below the traffic-state map of the unsectioned network; returns
// "stuur.var", read on the way.
ControlValues showTrafficState(Console& console, const std::string& workDir) {
  const RoadNetwork roads = loadRoadNetwork(workDir, ValueForm::integer16);
  const ControlValues control = loadControlValues(dataFilePath(workDir, "stuur.var"));
  const std::string trafficPath = dataFilePath(workDir, "tijdflow");
  const std::vector<LinkTraffic> traffic = loadLinkTraffic(trafficPath);
  if (traffic.size() < roads.links.size()) {
    throw FatalError(trafficPath, "holds " + std::to_string(traffic.size() - 1) +
                                      " links, \"schakels\" " + std::to_string(roads.linkCount()) +
                                      ": the assignment is of another network");
  }
  std::vector<float> flow(roads.links.size());
  for (std::size_t i = 1; i < flow.size(); ++i) flow[i] = traffic[i].flow;
  drawTrafficState(console, roads, flow, 1000, 20, transmittedWindow);
  console.setColour(colour::yellow);
  console.moveCursor(27, 1);
  console.waitForEnter("< enter > to continue");
  return control;
}

// The four values of "wfa.10", the message run's header; thrsim has no use for them.
void readRunHeader(const std::string& workDir) {
  DataReader file(dataFilePath(workDir, "wfa.10"));
  for (int k = 0; k < 4; ++k) file.readNumber();
}

// "sorts": the slot length, then the records up to the end line of time 9999.
SortedMessages loadSortedMessages(const std::string& workDir) {
  DataReader file(dataFilePath(workDir, "sorts"));
  SortedMessages sorted;
  sorted.slotLength = file.readNumber();
  if (!(sorted.slotLength > 0)) {
    throw FatalError(file.path(), "line 1: the slot length must be above 0");
  }
  for (;;) {
    const MessageRecord record = readMessageRecord(file);
    if (record.time >= sortsEndTime) break;
    sorted.messages.push_back({record.time, record.x, record.y, speedClassColour(record.speed)});
  }
  return sorted;
}

void showSpeedLegend(Console& console) {
  struct LegendLine {
    std::string_view text;
    std::uint8_t colour;
  };
  static constexpr LegendLine lines[] = {
      {"-----     -  20", colour::red},        {"-----  20 -  30", colour::lightRed},
      {"-----  30 -  40", colour::yellow},     {"-----  40 -  50", colour::yellow},
      {"-----  50 -  90", colour::lightGreen}, {"-----  90 - 100", colour::lightCyan},
      {"----- 100 -    ", colour::lightBlue},
  };
  console.setColour(colour::white);
  console.printAt(10, 5, "Speed in km/h");
  int row = 11;
  for (const LegendLine& line : lines) {
    console.setColour(line.colour);
    console.printAt(row++, 5, line.text);
  }
  console.setColour(colour::white);
}

// The picture the stations are placed on: the first `count` messages as small dots, with the
// minutes shown so far out of `messageCount`.
void showTransmittedMessages(Console& console, const SortedMessages& sorted, int count,
                             float messageCount) {
  console.clearScreen();
  console.setMode(DisplayMode::map);
  console.setColour(colour::white);
  console.setWorldWindow(transmittedWindow);
  console.printAt(1, 5, "Transmitted Traffic Messages using Slotted ALOHA Transmission Scheme");
  showSpeedLegend(console);
  for (int k = 1; k <= count; ++k) {
    if (k % 12 == 0) {
      printFormattedAt(console, 3, 15, "Transmitted messages from 0 to ## minutes",
                       60.0f * static_cast<float>(k) / messageCount);
    }
    const SlotMessage& message = sorted.messages[static_cast<std::size_t>(k - 1)];
    console.circle({message.x, message.y}, 0.025, message.colour);
  }
}

// "<enter> to continue" at row 28 and an entry that is not shown.
void waitHidden(Console& console) {
  console.setColour(colour::yellow);
  console.moveCursor(28, 2);
  console.printText("<enter> to continue", Separator::tight);
  console.setColour(colour::black);
  console.askNumber("");
  console.setColour(colour::white);
}

// The view of station `number`: its coverage and figures, then every slot as it is decided.
// Received messages are added to `received`.
void showStationSlots(Console& console, int number, const BaseStation& station,
                      float stationConstant, const SortedMessages& sorted, float messageCount,
                      const RadioParams& params, const MapProjection& projection,
                      RandomSource& random, std::vector<ReceivedMessage>& received) {
  console.clearScreen();
  console.setMode(DisplayMode::map);
  console.setColour(colour::white);
  // The radii in km serve as lengths in map units: a view 4 R10 wide and 3 R10 high, the
  // station at two thirds of its height.
  const double x0 = station.x;
  const double y0 = station.y;
  const double r10 = station.r10Km;
  console.setWorldWindow(
      {x0 - 2 * r10, y0 - 2 * r10, x0 + 2 * r10, y0 - 2 * r10 + 4 * r10 * 480 / 640});
  console.circle({x0, y0}, r10, colour::white);
  console.circle({x0, y0}, station.r90Km, colour::white);
  console.circle({x0, y0}, 0.25, colour::blue);
  console.fill({x0, y0}, colour::yellow, colour::blue);

  console.printAt(3, 64, "P(Pr>ZN)=0.1");
  console.printAt(11, 43, "P(Pr>ZN)=0.9");
  console.printAt(1, 5, "Received Traffic Messages using Slotted ALOHA Transmission Scheme");
  console.setColour(colour::yellow);
  printFormattedAt(console, 3, 34, "BASE STATION ##", number);
  console.setColour(colour::white);
  printFormattedAt(console, 10, 2, "Area 10% = #####.# km2",
                   areaPi * station.r10Km * station.r10Km);
  printFormattedAt(console, 11, 2, "Area 90% = #####.# km2",
                   areaPi * station.r90Km * station.r90Km);
  printFormattedAt(console, 12, 2, "X        =  ####.# km", projection.kmX(station.x));
  printFormattedAt(console, 13, 2, "Y        =  ####.# km", -projection.kmY(station.y));

  printFormattedAt(console, 5, 25, "Messages transmitted : ######", messageCount);
  printFormattedAt(console, 6, 25, "Total Time Slots     :  #####", 60 / sorted.slotLength);

  const SlotStation listener{station.x, station.y, stationConstant};
  const StationSlotsRun run =
      simulateStationSlots(sorted.messages, sorted.slotLength, listener, params, random);
  int successes = 0;
  int failures = 0;
  for (const SlotOutcome& slot : run.slots) {
    for (int i = slot.firstMessage; i < slot.firstMessage + slot.messageCount; ++i) {
      if (i == slot.wantedMessage) continue;
      const SlotMessage& other = sorted.messages[static_cast<std::size_t>(i)];
      console.circle({other.x, other.y}, 0.02, other.colour);
    }
    const SlotMessage& wanted = sorted.messages[static_cast<std::size_t>(slot.wantedMessage)];
    double radius = 0.02;
    if (slot.isReceived) {
      printFormattedAt(console, 7, 25, "Successful slots     :  #####", ++successes);
      radius = 0.3;
      received.push_back({wanted.x, wanted.y, 0.3f, wanted.colour});
    } else {
      printFormattedAt(console, 8, 25, "Unsuccessful slots   :  #####", ++failures);
    }
    console.circle({wanted.x, wanted.y}, radius, wanted.colour);
    console.fill({wanted.x, wanted.y}, wanted.colour, wanted.colour);
  }
  printFormattedAt(console, 8, 25, "Messages not received:  #####", run.failures + 1);
}

void showReceivedMessages(Console& console, const std::vector<ReceivedMessage>& received) {
  console.clearScreen();
  console.setColour(colour::white);
  console.setWorldWindow(receivedWindow);
  console.printAt(1, 15, "Traffic Messages Received in Traffic Centre");
  showSpeedLegend(console);
  for (const ReceivedMessage& message : received) {
    console.circle({message.x, message.y}, message.radius, message.colour);
  }
}

}  // namespace

void thrsim(ProgramContext& context) {
  Console& console = context.console;
  const WorkDirs dirs = readWorkDirs();
  console.clearScreen();
  drawStandardFrame(console);

  const float messageCount = readMessageCount(dirs.workDir);
  if (messageCount > messageLimit) {
    console.moveCursor(4, 11);
    console.printFormatted("     Number of messages is ###### (limit is 9999)", {messageCount});
    console.askNumber("<enter> voor hoofdmenu", false);
    startProgram(dirs.home, "thrmenu");
  }

  const MapProjection projection = mapProjectionOf(showTrafficState(console, dirs.workDir));
  const RadioParams params = showPropagationScreens(console, RadioProgram::thrsim);
  readRunHeader(dirs.workDir);

  const SortedMessages sorted = loadSortedMessages(dirs.workDir);
  // A sort that dropped records holds fewer than "number.mes" announces.
  const int shownCount =
      std::min(std::max(nearestInteger(messageCount), 0), static_cast<int>(sorted.messages.size()));
  showTransmittedMessages(console, sorted, shownCount, messageCount);

  BaseStationTable table(stationCapacity(RadioProgram::thrsim));
  const PlacementResult placement =
      placeBaseStations(console, table, params, projection, RadioProgram::thrsim);

  RandomSource random;
  std::vector<ReceivedMessage> received;
  for (int j = 1; j <= table.count(); ++j) {
    const BaseStation& station = table[j];
    if (station.isHole() || !(station.r10Km > 0)) continue;  // no view can be formed
    showStationSlots(console, j, station, placement.stationConstant, sorted, messageCount, params,
                     projection, random, received);
    waitHidden(console);
  }

  showReceivedMessages(console, received);
  waitHidden(console);
  startProgram(dirs.home, "thrmenu");
}

}  // namespace qelt
