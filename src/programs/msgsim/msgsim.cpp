// The message simulation: draws the probe vehicles out of the OD matrix, drives each along the
// route of its route tree while it sends traffic messages, shows them on the map and writes the
// message files; then starts the message sort.
#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>

#include "messages/MessageSimulation.h"
#include "messages/PrintInPlace.h"
#include "programs/ProgramTable.h"
#include "shell/Palette.h"
#include "shell/ProgramStart.h"
#include "shell/RunMarks.h"
#include "shell/StandardFrame.h"
#include "shell/WorkDirs.h"

namespace qelt {

namespace {

// Pauses, in pause units, so that the user can read a screen before it changes.
constexpr long screenPause = 9000;
constexpr long tripPause = 2000;

// How often a counter of a long step is shown at most.
constexpr auto progressInterval = std::chrono::milliseconds(15);

// Where the loading line stands, and the counter of the rows of "ODmatrix" behind it while the
// matrix is read.
constexpr int loadingRow = 4;
constexpr int loadingColumn = 10;
constexpr std::string_view loadingText = " Network file is being loaded. ";
constexpr int odCounterColumn = loadingColumn + static_cast<int>(loadingText.size());

// The viewport of the standard frame, filled with its grey.
constexpr PixelRect frameViewport{20, 15, 620, 325};

void drawMarker(Console& console, WorldPoint at) {
  console.circle(at, 2, colour::lightRed);
  console.fill(at, colour::green, colour::lightRed);
}

void blankMarker(Console& console, WorldPoint at) {
  console.circle(at, 3, colour::darkGrey);
  console.fill(at, colour::black, colour::darkGrey);
  console.circle(at, 3, colour::black);
}

// The screens of the simulation's stages.
class SimulationScreens : public MessageSimulationObserver {
 public:
  explicit SimulationScreens(Console& console) : console_(console) {}

  void networkLoading() override {
    drawStandardFrame(console_);
    console_.setColour(colour::yellow);
    console_.printAt(loadingRow, loadingColumn, loadingText);
  }

  void odMatrixRowRead(int origin, int nodeCount) override {
    if (!isTimeToShow(origin == 1 || origin == nodeCount)) return;
    std::string counter = " ";
    counter += std::to_string(origin);
    counter += " of ";
    counter += std::to_string(nodeCount);
    counter += ' ';
    printInPlace(console_, loadingRow, odCounterColumn, counter);
    odCounterWidth_ = std::max(odCounterWidth_, static_cast<int>(counter.size()));
  }

  // The counter goes, and its cells show the frame's grey as before it was printed.
  void networkLoaded() override {
    if (odCounterWidth_ == 0) return;
    const ModeLayout cells = layoutOf(DisplayMode::menu);
    const int lastColumn = std::min(cells.columns, odCounterColumn + odCounterWidth_ - 1);
    console_.setViewport(
        {(odCounterColumn - 1) * cells.cellWidth, (loadingRow - 1) * cells.cellHeight,
         lastColumn * cells.cellWidth - 1, loadingRow * cells.cellHeight - 1},
        colour::lightGrey);
    console_.setViewport(frameViewport);
    odCounterWidth_ = 0;
  }

  void probePairDrawn(const ProbePair& pair, double total, std::int32_t probes) override {
    printInPlace(
        console_, 7, 10,
        progressText(" From ## To ## OD Vehicles #######     Probe Vehicles ##### ",
                     {static_cast<double>(pair.origin), static_cast<double>(pair.destination),
                      pair.demand, static_cast<double>(pair.count)}));
    printInPlace(console_, 9, 10,
                 progressText("         Total OD Vehicles #######     Probe Vehicles ##### ",
                              {total, static_cast<double>(probes)}));
  }

  void travelTimeRowDone(int origin, int nodeCount) override {
    if (!isTimeToShow(origin == 1 || origin == nodeCount)) return;
    console_.moveCursor(15, 71);
    console_.printNumber(origin);
  }

  void treeStarted(int tree) override {
    console_.moveCursor(2, 1);
    console_.printFormatted("Tree ## ", {static_cast<double>(tree)}, Separator::tight);
  }

  void tripStarted(int origin, int destination) override {
    console_.moveCursor(2, 12);
    console_.printText(progressText(
        " from zone ## to ## ", {static_cast<double>(origin), static_cast<double>(destination)}));
    console_.setColour(colour::white);
  }

  void tripMarkers(WorldPoint destination, WorldPoint origin) override {
    drawMarker(console_, destination);
    drawMarker(console_, origin);
  }

  void messagePlotted(WorldPoint at, std::uint8_t colour) override {
    console_.circle(at, 0.5, colour);
  }

  void tripEnded(WorldPoint destination, WorldPoint lastOrigin) override {
    console_.shortPause(tripPause);
    blankMarker(console_, destination);
    blankMarker(console_, lastOrigin);
  }

 private:
  // Whether a counter is shown now: always where `always`, else when the last was shown long
  // enough ago.
  bool isTimeToShow(bool always) {
    const auto now = std::chrono::steady_clock::now();
    if (!always && now - progressShown_ < progressInterval) return false;
    progressShown_ = now;
    return true;
  }

  Console& console_;
  int odCounterWidth_ = 0;  // the widest counter shown behind the loading line
  std::chrono::steady_clock::time_point progressShown_;
};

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
  return probePercentageFromEntry(
      static_cast<float>(console.askNumber(" Percentage of Probe Vehicles")));
}

// Asks at (row, 8) until the entry, with its default for 0, is not refused; a refused entry is
// blanked and the reason shown on the row below, until a value is taken.
float askRefusing(Console& console, int row, std::string_view prompt, float (*fromEntry)(float),
                  std::optional<std::string> (*refusal)(float), std::string_view refusalLine) {
  bool refused = false;
  for (;;) {
    console.moveCursor(row, 8);
    const float value = fromEntry(static_cast<float>(console.askNumber(prompt)));
    if (!refusal(value)) {
      if (refused)
        restoreFrameCells(console, row + 1, 8, 8 + static_cast<int>(refusalLine.size()) - 1);
      return value;
    }
    console.printAt(row, 8, std::string(72, ' '));
    console.printAt(row + 1, 8, refusalLine);
    refused = true;
  }
}

}  // namespace

void msgsim(ProgramContext& context) {
  Console& console = context.console;
  const WorkDirs dirs = readWorkDirs(WorkDirsForm::doubledSeparator);
  context.holdHome(dirs.home, HomeAccess::write);
  refuseUnfinishedRuns(dirs.workDir, {MarkedRun::flowasg});
  console.clearScreen();
  console.setMode(DisplayMode::menu);

  SimulationScreens screens(console);
  MessageSimulation simulation(dirs.workDir, context.threads, &screens);
  waitForKey(console);

  // The probe vehicles and their numbers.
  const float percentage = askPercentage(console);
  if (simulation.network().nodeCount() > 0) console.setColour(colour::lightGrey);
  const ProbeDraw& draw = simulation.drawProbeVehicles(percentage);
  console.shortPause(screenPause);
  const std::int32_t np = draw.probeCount;
  const double total = draw.total;

  // "wfa.10" gets its header once the run is complete, not a line of zeros now.
  console.printText("");
  drawStandardFrame(console);
  console.moveCursor(6, 8);
  console.printFormatted(" ##### of ####### Vehicles (##.## %) are Probe Vehicles ",
                         {static_cast<double>(np), total, static_cast<double>(np) * 100.0 / total});
  console.setColour(colour::yellow);

  simulation.buildTravelTimes();

  // The message parameters.
  const float intervalSeconds =
      askRefusing(console, 15, " Mean Time Interval Between Traffic Messages  (default = 90 sec.) ",
                  messageIntervalFromEntry, messageIntervalRefusal,
                  " The interval must be more than 0 seconds, or 0 for the default. ");
  const float messageLength = askRefusing(
      console, 18, " Length of Traffic Messages (default .2 sec)", messageLengthFromEntry,
      messageLengthRefusal, " The length must be more than 0, or 0 for the default. ");
  console.shortPause(screenPause);

  // The trips.
  console.setMode(DisplayMode::map);
  console.clearScreen();
  console.setWorldWindow({1, 1, 640, 320});
  console.printAt(23, 1, std::string(13, ' '));
  console.setColour(colour::white);
  console.moveCursor(1, 1);
  console.printFormatted(
      "Day ###  Probe Vehicles  ###### (###.# %) ; Mean Time Interval ###.# sec. ",
      {1.0, static_cast<double>(np), static_cast<double>(np) * 100.0 / total, intervalSeconds});
  simulation.runTrips(intervalSeconds, messageLength);

  console.setColour(colour::yellow);
  console.moveCursor(28, 1);
  console.askNumber("<enter>");
  console.setColour(colour::white);

  simulation.finish();
  startProgram(dirs.home, "msgsort");
}

}  // namespace qelt
