// The traffic assignment: twenty iterations of a randomised shortest-route assignment of the
// current network's OD matrix with a power-law delay function, the traffic-state map after
// iterations 1, 10 and 20, and the result files "FLOWS", "BN.1" to "BN.20", "DELAY" and
// "TIJDFLOW".
#include <chrono>
#include <string>
#include <vector>

#include "network/RoadNetwork.h"
#include "programs/ProgramTable.h"
#include "programs/flowasg/ParameterDialogs.h"
#include "shell/DataFilePath.h"
#include "shell/DataWriter.h"
#include "shell/Palette.h"
#include "shell/ProgramStart.h"
#include "shell/StandardFrame.h"
#include "shell/WorkDirs.h"
#include "traffic/AssignmentFiles.h"
#include "traffic/IterativeAssignment.h"
#include "traffic/TrafficStateMap.h"

namespace qelt {

namespace {

constexpr float bandDivisor = 1000;

// The progress line of the origins is shown for the first and the last origin of a step and in
// between no more often than a screen is presented; the screen at every wait is the same.
constexpr auto progressInterval = std::chrono::milliseconds(15);

bool showsTrafficState(int iteration) {
  return iteration == 1 || iteration == 10 || iteration == 20;
}

// The screen of the iterations: the frame's viewport on a black screen.
void prepareIterationScreen(Console& console) {
  console.clearScreen();
  console.setColour(colour::yellow, colour::blue);
  console.setViewport({20, 15, 620, 325}, colour::lightGrey);
  console.setColour(colour::white, colour::black);
  console.clearScreen();
}

void showIterationLine(Console& console, int iteration, int step) {
  console.setColour(colour::white);
  console.moveCursor(4, 10);
  console.printFormatted(" Iteration ### , Step ### ",
                         {static_cast<double>(iteration), static_cast<double>(step)});
}

void showOriginAssigned(Console& console, int origin, int nodeCount) {
  console.setColour(colour::lightCyan, colour::blue);
  console.moveCursor(6, 10);
  console.printFormatted(" Row ### of the ### rows is assigned to the     ",
                         {static_cast<double>(origin), static_cast<double>(nodeCount)});
  console.moveCursor(7, 10);
  console.printText(" shortest routes                                ", Separator::tight);
}

// The map of the smoothed flows with the run's own header, and the hidden wait for Enter.
void showTrafficState(Console& console, const AssignmentNetwork& network,
                      const IterativeAssignment& assignment, float w) {
  console.setColour(colour::white, colour::black);
  drawTrafficState(console, network.x, network.y, assignment.flows(), network.from, network.to,
                   network.capacity, bandDivisor, std::nullopt, kNetworkMapWindow);
  const DelayParameters& delay = assignment.parameters().delay;
  console.moveCursor(1, 10);
  console.printFormatted(" Delay function : Tflow = Tmin*{1+#.##*FLOW/Cap)^#}   ",
                         {delay.a, delay.b});
  console.moveCursor(2, 10);
  console.printFormatted(" FLOW{i}=FLOW{i'}*(#.###)+FLOW{i-1}*(1-#.###)      ", {w, w});
  console.moveCursor(14, 1);
  console.printText("ASSIGNMENT");
  console.printText("Iteration ", Separator::tight);
  console.printNumber(assignment.iteration());
  console.setColour(colour::yellow);
  console.moveCursor(27, 1);
  console.printText("<enter> to continue ");
  console.setColour(colour::black);
  console.waitForEnter("");
}

}  // namespace

void flowasg(ProgramContext& context) {
  Console& console = context.console;

  // Start-up: the current network, its trips, and the parameters.
  console.clearScreen();
  const WorkDirs dirs = readWorkDirs();
  console.setMode(DisplayMode::menu);
  const AssignmentNetwork network = loadAssignmentNetwork(dirs.workDir);
  loadControlValues(dataFilePath(dirs.workDir, "stuur.var"));
  const DemandTable demand(loadOdMatrix(dataFilePath(dirs.workDir, "ODmatrix"), network.nodeCount));
  console.clearScreen();
  AssignmentParameters parameters;
  parameters.delay = askDelayParameters(console);
  askRandomCostParameter(console, parameters.randomCostA, parameters.stepsPerIteration);
  IterativeAssignment assignment(network, demand, parameters, context.threads,
                                 routeTreeFieldWidth(network.nodeCount));  // T = Tmin

  // The iterations. "FLOWS" grows after each; a run stopped half-way leaves the earlier files.
  prepareIterationScreen(console);
  DataWriter flowsFile(dataFilePath(dirs.workDir, "FLOWS"));
  auto progressShown = std::chrono::steady_clock::time_point();
  while (assignment.iteration() < kIterationCount) {
    assignment.startIteration();
    for (int step = 1; step <= parameters.stepsPerIteration; ++step) {
      assignment.startStep();
      DataWriter treeFile(dataFilePath(dirs.workDir, routeTreeFileName(assignment.treeNumber())));
      showIterationLine(console, assignment.iteration(), assignment.step());
      while (assignment.hasNextOrigin()) {
        const AssignedOrigin assigned = assignment.assignNextOrigin();
        treeFile.writeText(assigned.routeTreeLine, Separator::tight);  // it ends in CR LF
        const auto now = std::chrono::steady_clock::now();
        if (assigned.tree.origin == 1 || !assignment.hasNextOrigin() ||
            now - progressShown >= progressInterval) {
          showOriginAssigned(console, assigned.tree.origin, network.nodeCount);
          progressShown = now;
        }
      }
      treeFile.close();
    }
    const float w = assignment.finishIteration();
    writeFlows(flowsFile, assignment.flows());
    if (showsTrafficState(assignment.iteration()))
      showTrafficState(console, network, assignment, w);
    console.setMode(DisplayMode::menu);
    assignment.updateLinkCosts();
  }
  flowsFile.close();
  console.setMode(DisplayMode::menu);
  console.clearScreen();
  drawStandardFrame(console);
  assignment.updateLinkCosts();

  // The final times with the speed floor, and the result files.
  std::vector<float> times(assignment.costs().begin(), assignment.costs().end());
  applySpeedFloor(network.lengthKm, times);
  writeDelayFile(dataFilePath(dirs.workDir, "DELAY"), times);
  writeTijdflowFile(dataFilePath(dirs.workDir, "TIJDFLOW"), network, times, assignment.flows());

  console.clearScreen();
  startProgram(dirs.home, "mainmenu");
}

}  // namespace qelt
