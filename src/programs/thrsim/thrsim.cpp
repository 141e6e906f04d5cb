// The slotted-ALOHA simulation: the traffic state, the radio parameters, the transmitted
// messages, base stations placed on them, each station's slots decided one by one, and finally
// every received message.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "messages/SectionTravelTimes.h"
#include "network/RoadNetwork.h"
#include "programs/ProgramTable.h"
#include "radio/AlohaSimulation.h"
#include "radio/BaseStations.h"
#include "radio/RadioParams.h"
#include "radio/StationSlots.h"
#include "shell/DataFilePath.h"
#include "shell/DataReader.h"
#include "shell/FatalError.h"
#include "shell/Palette.h"
#include "shell/ProgramStart.h"
#include "shell/RandomSource.h"
#include "shell/RunMarks.h"
#include "shell/StandardFrame.h"
#include "shell/WorkDirs.h"
#include "traffic/TrafficStateMap.h"

namespace qelt {

namespace {

// A count of exactly 9999 is still accepted. The limit belongs to this program alone, as
// simulateAloha sets none.
constexpr float messageLimit = 9999;
// Shared by the traffic-state map and the picture of transmitted messages, so both show the
// network at the same place and scale.
constexpr WorldRect transmittedWindow{0, 0, 640, 320};
constexpr WorldRect receivedWindow{1, 1, 640, 320};

void printFormattedAt(Console& console, int row, int column, std::string_view pattern,
                      double value) {
  console.moveCursor(row, column);
  console.printFormatted(pattern, {value});
}

// "< enter > to continue" below the traffic-state map of the unsectioned network; returns
// "stuur.var", read on the way.
ControlValues showTrafficState(Console& console, const std::string& workDir) {
  const RoadNetwork roads = loadRoadNetwork(workDir, ValueForm::integer16);
  const ControlValues control = loadScaledControlValues(dataFilePath(workDir, "stuur.var"));
  const std::string trafficPath = dataFilePath(workDir, "tijdflow");
  const std::vector<LinkTraffic> traffic = loadLinkTraffic(trafficPath);
  // Both lists keep entry 0 unused and hold link i at index i, which is why the text subtracts 1.
  // Only too few traffic records are refused, because the copy below reads one for each link of
  // the network.
  if (traffic.size() < roads.links.size()) {
    throw FatalError(trafficPath, "holds " + std::to_string(traffic.size() - 1) +
                                      " links, \"schakels\" " + std::to_string(roads.linkCount()) +
                                      ": the assignment is of another network");
  }
  std::vector<float> flow(roads.links.size());
  // Starts at 1 to pass over the unused entry; flow[0] stays 0.
  for (std::size_t i = 1; i < flow.size(); ++i) flow[i] = traffic[i].flow;
  drawTrafficState(console, roads, flow, kTrafficBandDivisor, 20, transmittedWindow);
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

// Used by both the transmitted and the received picture. The colours are written out here, while
// the dots get theirs from speedClassColour, so a change of speed classes has to be made in both
// places.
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
  // Leaves white as the current colour for whatever the caller prints next.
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
  // k counts from 1 so that it can serve as the number of messages shown; the message itself is at
  // k - 1. With a count of 0 the loop does not run, so messageCount is not divided by.
  for (int k = 1; k <= count; ++k) {
    // The minutes are refreshed at every twelfth message, on the assumption that messages are
    // spread evenly over the hour: with 600 messages, k = 120 gives 60 * 120 / 600 = 12 minutes.
    // They are not taken from the message times.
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
  // Black is set after the prompt is printed and before the answer is asked for, so it hides the
  // entry but not the prompt. White is put back for the next screen.
  console.setColour(colour::black);
  console.askNumber("");
  console.setColour(colour::white);
}

// The view of a station with its coverage and figures, then every slot of its run as it was
// decided.
void showStationSlots(Console& console, const BaseStation& station,
                      const SimulatedStation& simulated, const SortedMessages& sorted) {
  console.clearScreen();
  console.setMode(DisplayMode::map);
  console.setColour(colour::white);
  // The radii in km serve as lengths in map units: a view 4 R10 wide and 3 R10 high, the
  // station at two thirds of its height.
  const double x0 = station.x;
  const double y0 = station.y;
  const double r10 = station.r10Km;
  // With R10 = 8 the view runs from x0 - 16 to x0 + 16 and from y0 - 16 to y0 + 8, which is 32 by
  // 24. That is the 640 by 480 ratio, so circles stay round. The radius must be above 0, or the
  // window has no size; simulateAloha leaves such stations out.
  console.setWorldWindow(
      {x0 - 2 * r10, y0 - 2 * r10, x0 + 2 * r10, y0 - 2 * r10 + 4 * r10 * 480 / 640});
  console.circle({x0, y0}, r10, colour::white);
  console.circle({x0, y0}, station.r90Km, colour::white);
  // The blue circle is the border at which the yellow fill stops, so it has to be drawn before the
  // fill.
  console.circle({x0, y0}, 0.25, colour::blue);
  console.fill({x0, y0}, colour::yellow, colour::blue);

  console.printAt(3, 64, "P(Pr>ZN)=0.1");
  console.printAt(11, 43, "P(Pr>ZN)=0.9");
  console.printAt(1, 5, "Received Traffic Messages using Slotted ALOHA Transmission Scheme");
  console.setColour(colour::yellow);
  printFormattedAt(console, 3, 34, "BASE STATION ##", simulated.number);
  console.setColour(colour::white);
  printFormattedAt(console, 10, 2, "Area 10% = #####.# km2", simulated.area10Km2);
  printFormattedAt(console, 11, 2, "Area 90% = #####.# km2", simulated.area90Km2);
  printFormattedAt(console, 12, 2, "X        =  ####.# km", simulated.xKm);
  printFormattedAt(console, 13, 2, "Y        =  ####.# km", simulated.shownYKm);

  printFormattedAt(console, 5, 25, "Messages transmitted : ######", simulated.messagesTransmitted);
  printFormattedAt(console, 6, 25, "Total Time Slots     :  #####", simulated.totalTimeSlots);

  // These counters follow the drawing slot by slot, so the figures on rows 7 and 8 grow as the
  // picture does.
  int successes = 0;
  int failures = 0;
  for (const SlotOutcome& slot : simulated.run.slots) {
    // A slot refers to its messages as a run of indexes into the sorted list: first 40 and count 3
    // mean messages 40, 41 and 42. The wanted one is passed over here and drawn after the others,
    // so that it lies on top.
    for (int i = slot.firstMessage; i < slot.firstMessage + slot.messageCount; ++i) {
      if (i == slot.wantedMessage) continue;
      const SlotMessage& other = sorted.messages[static_cast<std::size_t>(i)];
      console.circle({other.x, other.y}, 0.02, other.colour);
    }
    // Indexed without a check, so each recorded slot must name a wanted message.
    const SlotMessage& wanted = sorted.messages[static_cast<std::size_t>(slot.wantedMessage)];
    double radius = 0.02;
    if (slot.isReceived) {
      printFormattedAt(console, 7, 25, "Successful slots     :  #####", ++successes);
      // A received message gets a circle of 0.3 instead of 0.02, which makes it stand out among
      // the dots.
      radius = 0.3;
    } else {
      printFormattedAt(console, 8, 25, "Unsuccessful slots   :  #####", ++failures);
    }
    console.circle({wanted.x, wanted.y}, radius, wanted.colour);
    console.fill({wanted.x, wanted.y}, wanted.colour, wanted.colour);
  }
  // Printed at the place of the running count of unsuccessful slots, with a label of the same
  // width, so it replaces that line once the last slot is drawn.
  printFormattedAt(console, 8, 25, "Messages not received:  #####", simulated.notReceived);
}

// Sets no display mode of its own and draws in the one the earlier screens left. A message
// received by several stations is in the list once for each of them.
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
  context.holdHome(dirs.home, HomeAccess::read);  // until the last file is read
  // Checked once the home is held and before any data file is opened, so results of an unfinished
  // run are not read.
  refuseUnfinishedRuns(dirs.workDir, {MarkedRun::flowasg, MarkedRun::msgsim, MarkedRun::msgsort});
  console.clearScreen();
  drawStandardFrame(console);

  const float messageCount = readMessageCount(dirs.workDir);
  if (messageCount > messageLimit) {
    console.moveCursor(4, 11);
    console.printFormatted("     Number of messages is ###### (limit is 9999)", {messageCount});
    console.askNumber("<enter> voor hoofdmenu", false);
    // The lines below do not test the count again, so this branch relies on startProgram not
    // coming back.
    startProgram(dirs.home, "thrmenu");
  }

  // The traffic-state screen comes first because the control values it reads also define the
  // projection, which the placement and the simulation need.
  const MapProjection projection = mapProjectionOf(showTrafficState(console, dirs.workDir));
  const RadioParams params = showPropagationScreens(console, RadioProgram::thrsim);
  readRunHeader(dirs.workDir);

  const SortedMessages sorted = loadSortedMessages(dirs.workDir);
  // The drawing and placing that follow wait for the user, so the home is given up first. Code
  // that reads its files belongs above this line.
  context.homeLock.release();
  // A sort that dropped records holds fewer than "number.mes" announces.
  const int shownCount =
      std::min(std::max(nearestInteger(messageCount), 0), static_cast<int>(sorted.messages.size()));
  // The two counts have different tasks: shownCount bounds the dots and messageCount scales the
  // minutes. With 600 announced and 590 held, 590 dots appear and the last minute figure is formed
  // at k = 588, as 58.8.
  showTransmittedMessages(console, sorted, shownCount, messageCount);

  BaseStationTable table(stationCapacity(RadioProgram::thrsim));
  const PlacementResult placement =
      placeBaseStations(console, table, params, projection, RadioProgram::thrsim);

  // One source serves all stations, so the draws of a station depend on how many were made for the
  // stations before it.
  RandomSource random;
  // Gets the whole sorted list, not just the shownCount messages of the picture.
  const AlohaSimulationResult simulation = simulateAloha(
      sorted, messageCount, table, placement.stationConstant, params, projection, random);
  for (const SimulatedStation& simulated : simulation.stations) {
    // The table is indexed by the station's own number, not by its place in the results, because
    // skipped stations leave gaps: with station 2 a hole, the second result is station 3.
    showStationSlots(console, table[simulated.number], simulated, sorted);
    waitHidden(console);
  }

  showReceivedMessages(console, simulation.received);
  waitHidden(console);
  startProgram(dirs.home, "thrmenu");
}

}  // namespace qelt
