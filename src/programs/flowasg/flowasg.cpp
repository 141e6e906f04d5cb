// The traffic assignment: twenty iterations of a randomised shortest-route assignment of the
// current network's OD matrix with a power-law delay function, the traffic-state map after
// iterations 1, 10 and 20, and the result files "FLOWS", "BN.1" to "BN.20", "DELAY" and
// "TIJDFLOW".
#include <chrono>

#include "programs/ProgramTable.h"
#include "programs/flowasg/ParameterDialogs.h"
#include "shell/Palette.h"
#include "shell/ProgramStart.h"
#include "shell/StandardFrame.h"
#include "shell/WorkDirs.h"
#include "traffic/AssignmentRun.h"
#include "traffic/IterativeAssignment.h"
#include "traffic/TrafficStateMap.h"

namespace qelt {

namespace {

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
                   network.capacity, kTrafficBandDivisor, std::nullopt, kNetworkMapWindow);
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

// The screens of the iterations over the assignment's run.
class IterationScreens : public AssignmentObserver {
 public:
  IterationScreens(Console& console, const AssignmentNetwork& network)
      : console_(console), network_(network) {}

  void stepStarted(int iteration, int step) override {
    showIterationLine(console_, iteration, step);
  }

  void originAssigned(int origin, int nodeCount, bool isLastOfStep) override {
    const auto now = std::chrono::steady_clock::now();
    if (origin == 1 || isLastOfStep || now - progressShown_ >= progressInterval) {
      showOriginAssigned(console_, origin, nodeCount);
      progressShown_ = now;
    }
  }

  void iterationFinished(const IterativeAssignment& assignment, float weight) override {
    if (showsTrafficState(assignment.iteration()))
      showTrafficState(console_, network_, assignment, weight);
    console_.setMode(DisplayMode::menu);
  }

  void iterationsFinished() override {
    console_.setMode(DisplayMode::menu);
    console_.clearScreen();
    drawStandardFrame(console_);
  }

 private:
  Console& console_;
  const AssignmentNetwork& network_;
  std::chrono::steady_clock::time_point progressShown_;
};

}  // namespace

void flowasg(ProgramContext& context) {
  Console& console = context.console;

  // Start-up: the current network, its trips, and the parameters.
  console.clearScreen();
  const WorkDirs dirs = readWorkDirs();
  context.holdHome(dirs.home, HomeAccess::write);
  console.setMode(DisplayMode::menu);
  const AssignmentInput input = loadAssignmentInput(dirs.workDir);
  console.clearScreen();
  AssignmentParameters parameters;
  parameters.delay = askDelayParameters(console);
  askRandomCostParameter(console, parameters.randomCostA, parameters.stepsPerIteration);

  // The iterations, then the result files.
  prepareIterationScreen(console);
  IterationScreens screens(console, input.network);
  runAssignment(dirs.workDir, input, parameters, context.threads, &screens);

  console.clearScreen();
  startProgram(dirs.home, "mainmenu");
}

}  // namespace qelt
