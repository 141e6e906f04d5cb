// The slotted-ALOHA simulation over a 1 % message run of the sample network: the whole thrsim
// run headless with five stations, and its slot decisions alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/HomeSetup.h"
#include "messages/MessageRecord.h"
#include "messages/SpeedClassColour.h"
#include "programs/ProgramTable.h"
#include "radio/BaseStations.h"
#include "radio/StationSlots.h"
#include "shell/DataFilePath.h"
#include "shell/DataReader.h"
#include "shell/FatalError.h"
#include "shell/Launcher.h"
#include "shell/backends/KeyScript.h"
#include "shell/backends/ScriptBackend.h"
#include "support/TestDirectory.h"

namespace {

using namespace qelt;
namespace fs = std::filesystem;

// Runs `program` and whatever it starts on a headless console; returns the exit status.
int runHeadless(const std::string& program, const std::string& keys) {
  ScriptBackend backend(parseKeyScript(keys, "bench"));
  Console console(backend);
  ProgramContext context{console, 1};
  return runPrograms(program, suitePrograms(), context);
}

// Five stations: at the cursor's start (280, 183), 90 map units right and left of it, and 54
// above and below it; the step of 9 is set by the digit.
const std::string& fiveStationsRun() {
  static const std::string keys = [] {
    const auto times = [](int count, const std::string& key) {
      std::string repeated;
      for (int k = 0; k < count; ++k) repeated += key;
      return repeated;
    };
    const std::string place = "+\n\n";
    std::string k =
        "\n"
        "\n\n\n\n\n"
        "\n\n\n\n";  // traffic map, propagation screens
    k += place + "9" + times(10, "{Right}") + place + times(20, "{Left}") + place;
    k += times(10, "{Right}") + times(6, "{Up}") + place + times(12, "{Down}") + place + "C";
    k += times(5, "\n") + "\n" + "3\nq\n";  // the five views, the received messages, the menus
    return k;
  }();
  return keys;
}

// A home in the temporary directory with the sample network imported, assigned, and a message
// run with 1 % probe vehicles sorted (at 5 % the sample sends more messages than thrsim takes);
// the process works in it from then on.
struct MessageRun {
  fs::path home;
  float messageCount = 0;
  float slotLength = 0;
  std::vector<SlotMessage> messages;
};

const MessageRun& messageRun() {
  static const MessageRun run = [] {
    MessageRun made;
    static const test::TestDirectory directory;
    made.home = directory.path() / "home";
    initHome(made.home);
    if (chdir(made.home.c_str()) != 0) throw FatalError(made.home, "cannot enter the home");
    runHeadless("mainmenu", "\n1\n1\nBench\n\nq\n");
    runHeadless("mainmenu", "\n2\n\n\n\n\n\n\nq\n");
    runHeadless("msgmenu", "2\n\nx1\n\n\n\n3\nq\n");

    const std::string workDir = made.home.string() + "/sample/";
    DataReader count(dataFilePath(workDir, "number.mes"));
    count.readNumber();
    made.messageCount = count.readNumber();
    DataReader sorts(dataFilePath(workDir, "sorts"));
    made.slotLength = sorts.readNumber();
    for (;;) {
      const MessageRecord record = readMessageRecord(sorts);
      if (record.time >= 9999) break;
      made.messages.push_back({record.time, record.x, record.y, speedClassColour(record.speed)});
    }
    return made;
  }();
  return run;
}

void thrsimFiveStations(benchmark::State& state) {
  const MessageRun& run = messageRun();
  if (run.messageCount > 9999) {
    state.SkipWithError("the message run is above thrsim's limit of 9999 messages");
    return;
  }
  for (auto _ : state) {
    if (runHeadless("thrsim", fiveStationsRun()) != 0) {
      state.SkipWithError("thrsim did not end at a menu");
      return;
    }
  }
  state.counters["messages"] = run.messageCount;
}
BENCHMARK(thrsimFiveStations)->Unit(benchmark::kMillisecond);

// The slot decisions of the same five stations with the default radio parameters.
void slotDecisionsFiveStations(benchmark::State& state) {
  const MessageRun& run = messageRun();
  const RadioParams params = radioParamsOf(PropagationEntries{}, RadioProgram::thrsim);
  const float k = stationConstant(100, 1, params);
  const std::vector<SlotStation> stations{
      {280, 183, k}, {370, 183, k}, {190, 183, k}, {280, 129, k}, {280, 237, k}};
  int slots = 0;
  int successes = 0;
  for (auto _ : state) {
    RandomSource random;
    slots = successes = 0;
    for (const SlotStation& station : stations) {
      const StationSlotsRun result =
          simulateStationSlots(run.messages, run.slotLength, station, params, random);
      slots += static_cast<int>(result.slots.size());
      successes += result.successes;
    }
    benchmark::DoNotOptimize(successes);
  }
  state.counters["messages"] = static_cast<double>(run.messages.size());
  state.counters["busy_slots"] = slots;
  state.counters["received"] = successes;
}
BENCHMARK(slotDecisionsFiveStations)->Unit(benchmark::kMicrosecond);

}  // namespace
