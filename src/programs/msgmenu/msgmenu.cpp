// The menu of the transmitted-message calculations: it shows the assigned traffic on the map
// before it starts the analytical model or the simulation.
#include <vector>

#include "messages/SectionTravelTimes.h"
#include "network/RoadNetwork.h"
#include "programs/ProgramTable.h"
#include "programs/submenu/SubMenu.h"
#include "shell/DataFilePath.h"
#include "shell/Palette.h"
#include "shell/ProgramStart.h"
#include "shell/RunMarks.h"
#include "shell/WorkDirs.h"
#include "traffic/TrafficStateMap.h"

namespace qelt {

namespace {

// The network with its assigned flows, as the map of iteration 20. Every file is read before
// anything is drawn, under the home's shared lock, so a network without an assignment ends on its
// missing "tijdflow" and the map waits for Enter with the home free.
void showTrafficState(ProgramContext& context, const WorkDirs& dirs) {
  Console& console = context.console;
  context.holdHome(dirs.home, HomeAccess::read);
  refuseUnfinishedRuns(dirs.workDir, {MarkedRun::flowasg});
  const RoadNetwork roads = loadRoadNetwork(dirs.workDir, ValueForm::integer16);
  loadControlValues(dataFilePath(dirs.workDir, "stuur.var"), ControlValuesRead::firstFour);
  const std::vector<LinkTraffic> traffic = loadLinkTraffic(dataFilePath(dirs.workDir, "tijdflow"));
  context.homeLock.release();
  std::vector<float> flows(roads.links.size(), 0.0f);
  for (std::size_t i = 1; i < flows.size() && i < traffic.size(); ++i) flows[i] = traffic[i].flow;

  drawTrafficState(console, roads, flows, kTrafficBandDivisor, 20, kNetworkMapWindow);
  console.setColour(colour::yellow);
  console.moveCursor(27, 1);
  console.askNumber("< enter > to continue");
}

}  // namespace

void msgmenu(ProgramContext& context) {
  Console& console = context.console;
  const double option =
      askSubMenuOption(console, {"     CALCULATION OF TRANSMITTED MESSAGES                    ",
                                 "     [1]  ANALYTICAL MODEL (supply)                         ",
                                 "     [2]  SIMULATION MODEL (supply)                         "});
  const WorkDirs dirs = readWorkDirs();
  if (option == 1 || option == 2) {
    showTrafficState(context, dirs);
    startProgram(dirs.home, option == 1 ? "msganal" : "msgsim");
  }
  console.clearScreen();
  startProgram(dirs.home, "mainmenu");
}

}  // namespace qelt
