// The analytical message model: per section link the probe vehicles transmitting in one time
// slot and the messages per km per minute, shown as the message-density map, for transmission
// parameters the user may change as often as wanted; the last ones are saved.
#include <string>
#include <string_view>

#include "messages/MessageDensity.h"
#include "messages/MessageDensityMap.h"
#include "messages/MessageModelFiles.h"
#include "messages/SectionTravelTimes.h"
#include "messages/TransmissionParams.h"
#include "network/RoadNetwork.h"
#include "programs/ProgramTable.h"
#include "shell/DataFilePath.h"
#include "shell/DataReader.h"
#include "shell/Palette.h"
#include "shell/ProgramStart.h"
#include "shell/RunMarks.h"
#include "shell/StandardFrame.h"
#include "shell/WorkDirs.h"

namespace qelt {

namespace {

// The first line of "tijdflow.sec": the number of section links.
int sectionTrafficCount(const std::string& workDir) {
  DataReader reader(dataFilePath(workDir, "tijdflow.sec"));
  return nearestInteger(reader.readNumber());
}

// The map of the offered load per section link for `params`, with its two title lines.
void showMessageModel(Console& console, const std::string& workDir, const RoadNetwork& sections,
                      const TransmissionParams& params) {
  const std::vector<LinkTraffic> traffic = loadSectionTraffic(workDir, sections.linkCount());
  const LinkLoads loads = computeLinkLoads(traffic, params);
  drawMessageDensityMap(console, sections, loads.offeredLoad, -1, params.slotsPerSecond);
  console.setColour(colour::white);
  console.printAt(
      1, 1, "     MEAN NUMBER OF PROBE VEHICLES PER LINK TRANSMITTING TRAFFIC MESSAGES         ");
  console.setColour(colour::yellow);
  console.moveCursor(2, 1);
  console.printFormatted(
      "Penetration rate ##.##%, time interval ## seconds, ### time slots per second",
      {params.penetration * 100.0f, params.interval, params.slotsPerSecond});
}

// On a repeat: the map with the previous parameters until Enter, then the prompt cleared.
void showPreviousModel(Console& console, const std::string& workDir, const RoadNetwork& sections,
                       const TransmissionParams& params) {
  showMessageModel(console, workDir, sections, params);
  console.setColour(colour::yellow);
  console.printAt(26, 2, "Change transmission parameters  ");
  console.printAt(27, 2, "<enter> to coninu  ");
  console.setColour(colour::black);  // the entry stays invisible
  console.askNumber("");
  console.setColour(colour::white);
  console.setColour(colour::yellow);
  console.printAt(27, 2, std::string(22, ' '));
  console.printAt(26, 2, std::string(30, ' '));
  console.printAt(27, 2, std::string(18, ' '));
}

}  // namespace

void msganal(ProgramContext& context) {
  Console& console = context.console;
  console.clearScreen();
  const WorkDirs dirs = readWorkDirs();
  context.holdHome(dirs.home, HomeAccess::write);
  refuseUnfinishedRuns(dirs.workDir, {MarkedRun::netsel, MarkedRun::flowasg});
  // "tijdflow.sec" is written once every input has been read ("transmit" too, which the first
  // map's parameters rewrite), so a broken input leaves the files as they were.
  const MessageModelInput input = prepareMessageModel(dirs.workDir, [&] {
    drawStandardFrame(console);
    printBlankPanelLines(console, 4, 4, colour::yellow);
    printPanelLine(console, 5, colour::yellow,
                   "     input data                                             ");
    printBlankPanelLines(console, 6, 6, colour::yellow);
  });
  const RoadNetwork& sections = input.sections;

  TransmissionParams params;
  for (int pass = 1;; pass = 2) {
    sectionTrafficCount(dirs.workDir);
    console.clearScreen();
    console.setMode(DisplayMode::map);
    console.setColour(colour::white);
    console.setWorldWindow(messageMapWindow);
    if (pass == 2) showPreviousModel(console, dirs.workDir, sections, params);

    params = askTransmissionParams(console);
    showMessageModel(console, dirs.workDir, sections, params);
    saveTransmissionParams(dirs.workDir, params);
    if (!askDemoRepeat(console)) startProgram(dirs.home, "msgmenu");
  }
}

}  // namespace qelt
