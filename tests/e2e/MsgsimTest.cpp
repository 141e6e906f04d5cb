// Scripted runs of the message simulation and the message sort through the whole pipeline
// (import, assignment, the message menu): the message files checked against each other, the
// screens, the sort's chunks on hand-made message files, and reruns that give the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "RunQelt.h"
#include "StageChecks.h"
#include "messages/MessageSimulation.h"
#include "traffic/RouteTreeFiles.h"

namespace qelt::e2e {
namespace {

namespace fs = std::filesystem;
using checks::expectConsistentMessageFiles;
using checks::fieldsOf;
using checks::linesOf;
using checks::MessageFile;
using checks::number;
using checks::readMessageFile;
using checks::SimulationFiles;

// From the splash screen after an import: the assignment with its defaults, back at the splash.
constexpr const char* assignmentKeys = "\n2\n\n\n\n\n\n\n";

// From the splash screen: the message menu, choice 2, Enter at its traffic map; in msgsim a key,
// the percentage, the interval, the message length (default) and Enter at the end; msgsort then
// starts the message menu again, whose choice 3 leads to the splash screen, where q ends it.
std::string simulationKeys(const std::string& percentage, const std::string& interval = "") {
  return "\n3\n2\n\nx" + percentage + "\n" + interval + "\n\n\n3\nq\n";
}

RunResult runWith(const fs::path& home, const std::string& program, const std::string& keys,
                  std::vector<std::string> moreArgs = {}) {
  writeFile(home / "keys.script", keys);
  fs::remove_all(home / "shots");
  std::vector<std::string> args = {"--script", "keys.script", "--shots", "shots"};
  args.insert(args.end(), moreArgs.begin(), moreArgs.end());
  return run(home / program, args, home);
}

// A home with the network imported (the bundled sample, or a shared network copied into the
// import directory) and its traffic assigned; empty when the shared network is absent.
fs::path assignedHome(const std::string& name, const std::string& network = "") {
  fs::path home;
  if (network.empty()) {
    home = initHome(name);
    EXPECT_EQ(runScript(home, "mainmenu", std::string(importSampleKeys) + "q\n").status, 0);
  } else {
    home = homeWithNetwork(name, network);
    if (home.empty()) return {};
    EXPECT_EQ(runScript(home, "netsel", "1\n\n\nq\n").status, 0);
  }
  const RunResult assigned = runScript(home, "mainmenu", std::string(assignmentKeys) + "q\n");
  EXPECT_EQ(assigned.status, 0) << assigned.err;
  return home;
}

const Shot* shotOf(const std::vector<Shot>& shots, const std::string& header,
                   const std::string& text) {
  for (const Shot& shot : shots)
    if (shot.header == header && shot.contains(text)) return &shot;
  return nullptr;
}

TEST(Msgsim, OnTheSampleNetworkWritesMessageFilesThatAgreeAndShowsItsScreens) {
  const fs::path home = assignedHome("msgsim-sample");
  const fs::path work = home / "sample";
  const RunResult result = runScript(home, "mainmenu", simulationKeys("5"));
  ASSERT_EQ(result.status, 0) << result.err;

  const SimulationFiles files = expectConsistentMessageFiles(work);
  EXPECT_GT(files.messages, 10000) << "5 % of the sample's 60,000 trips, each of many minutes";
  const std::vector<std::string> header = fieldsOf(readFile(work / "wfa.10"));
  ASSERT_EQ(header.size(), 4u);
  EXPECT_EQ(header[0], "1");
  EXPECT_NEAR(number(header[1]), 3000, 200) << "about 5 % of the trips are probe vehicles";
  EXPECT_EQ(header[2], "60000");
  EXPECT_EQ(header[3], "60") << "Ieff = 2/3 of 90 seconds";
  EXPECT_LE(files.vehiclesWithMessages, number(header[1]));
  const std::vector<std::string> transmit = linesOf(readFile(work / "transmit"));
  ASSERT_EQ(transmit.size(), 4u);
  EXPECT_EQ(fieldsOf(transmit[2]), (std::vector<std::string>{"5", "90", ".2"}));
  EXPECT_EQ(fieldsOf(transmit[0]), (std::vector<std::string>{"0", "0", "0"})) << "kept";

  const std::vector<Shot> shots = readShots(home / "shots");
  const Shot* loading = shotOf(shots, "msgsim menu", "Network file is being loaded.");
  ASSERT_NE(loading, nullptr);
  EXPECT_EQ(loading->text(4, 10, 31), " Network file is being loaded. ");
  EXPECT_EQ(loading->colour(4, 10, 1), "e");
  EXPECT_EQ(loading->colour(4, 41, 40), std::string(40, '.'))
      << "the counter of the matrix rows is gone with the matrix read";
  const Shot* percentage = shotOf(shots, "msgsim menu", "Percentage of Probe Vehicles");
  ASSERT_NE(percentage, nullptr);
  EXPECT_EQ(percentage->text(4, 10, 31), " Percentage of Probe Vehicles? ");
  EXPECT_EQ(percentage->text(5, 10, 15), " (default 0.1%)");
  EXPECT_EQ(percentage->colour(5, 10, 2), "ff");
  const Shot* interval =
      shotOf(shots, "msgsim menu", "Mean Time Interval Between Traffic Messages");
  ASSERT_NE(interval, nullptr);
  EXPECT_EQ(interval->text(6, 8, 28).substr(6), " of   60000 Vehicles (");
  EXPECT_EQ(interval->text(15, 8, 68),
            " Mean Time Interval Between Traffic Messages  (default = 90 sec.) ? ");
  const Shot* length = shotOf(shots, "msgsim menu", "Length of Traffic Messages");
  ASSERT_NE(length, nullptr);
  EXPECT_EQ(length->text(18, 8, 46), " Length of Traffic Messages (default .2 sec)? ");
  const Shot* map = shotOf(shots, "msgsim map", "<enter>");
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->text(1, 1, 25), "Day   1  Probe Vehicles  ");
  EXPECT_EQ(map->text(1, 32, 2), " (");
  EXPECT_EQ(map->text(1, 39, 36), " %) ; Mean Time Interval  90.0 sec. ");
  EXPECT_EQ(map->text(2, 1, 12), "Tree 20     ");
  EXPECT_EQ(map->text(2, 12, 11), " from zone ");
  EXPECT_EQ(map->text(28, 1, 9), "<enter>? ");
  EXPECT_EQ(map->colour(28, 1, 1), "e");
  EXPECT_EQ(shots.back().header, "mainmenu menu") << "msgsort started msgmenu, and it mainmenu";
}

TEST(Msgsim, RunsGiveTheSameBytesAgainAndWithOneThread) {
  const fs::path home = assignedHome("msgsim-reruns");
  const fs::path work = home / "sample";
  ASSERT_EQ(runScript(home, "mainmenu", simulationKeys("3")).status, 0);
  const auto first = checks::simulationOutputFiles(work);
  ASSERT_EQ(runScript(home, "mainmenu", simulationKeys("3")).status, 0);
  EXPECT_TRUE(checks::simulationOutputFiles(work) == first) << "a second run";
  ASSERT_EQ(runWith(home, "mainmenu", simulationKeys("3"), {"--threads", "1"}).status, 0);
  EXPECT_TRUE(checks::simulationOutputFiles(work) == first) << "a run on one thread";
  ASSERT_EQ(runWith(home, "mainmenu", simulationKeys("3"), {"--threads", "7"}).status, 0);
  EXPECT_TRUE(checks::simulationOutputFiles(work) == first) << "a run on seven threads";
}

TEST(Msgsim, RefusesANegativeIntervalAndAsksAgain) {
  const fs::path home = assignedHome("msgsim-interval");
  const fs::path work = home / "sample";
  const RunResult result = runScript(home, "mainmenu", "\n3\n2\n\nx\n-5\n\n\n\n3\nq\n");
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<Shot> shots = readShots(home / "shots");
  const Shot* refused = shotOf(shots, "msgsim menu", "The interval must be more than 0 seconds");
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->text(15, 8, 68),
            " Mean Time Interval Between Traffic Messages  (default = 90 sec.) ? ")
      << "the refused entry is gone";
  const Shot* taken = shotOf(shots, "msgsim menu", "Length of Traffic Messages");
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->text(16, 8, 66), std::string(66, ' ')) << "the reason goes with a value taken";
  EXPECT_EQ(taken->colour(16, 8, 66), std::string(66, '.')) << "and the bare frame is back";
  EXPECT_EQ(fieldsOf(linesOf(readFile(work / "transmit"))[2]),
            (std::vector<std::string>{".1", "90", ".2"}))
      << "the default percentage, and the interval entered after the refusal";
  expectConsistentMessageFiles(work);
}

TEST(Msgsim, OnSiouxFallsWritesMessageFilesThatAgree) {
  const fs::path home = assignedHome("msgsim-siouxfls", "siouxfls");
  if (home.empty()) GTEST_SKIP() << test::absentSharedNetwork("siouxfls");
  const RunResult result = runScript(home, "mainmenu", simulationKeys("2"));
  ASSERT_EQ(result.status, 0) << result.err;
  const SimulationFiles files = expectConsistentMessageFiles(home / "siouxfls");
  const std::vector<std::string> header = fieldsOf(readFile(home / "siouxfls" / "wfa.10"));
  EXPECT_NEAR(number(header[1]), 0.02 * 360600, 300);
  EXPECT_GT(files.messages, 10 * files.vehiclesWithMessages) << "trips of many minutes";
}

TEST(Msgsim, WithoutProbeVehiclesRunsThroughToAnEmptySort) {
  const fs::path home = assignedHome("msgsim-none");
  const fs::path work = home / "sample";
  ASSERT_EQ(runScript(home, "mainmenu", simulationKeys(".00001")).status, 0);
  EXPECT_EQ(fieldsOf(readFile(work / "number.mes")), (std::vector<std::string>{"0", "0"}));
  EXPECT_EQ(fieldsOf(readFile(work / "wfa.10"))[1], "0");
  const std::string zoned9999 = " 9999 " + std::string(8, ' ');
  EXPECT_EQ(readFile(work / "sorts"),
            " .2 \r\n" + zoned9999 + zoned9999 + zoned9999 + zoned9999 + " 9999 \r\n");
  EXPECT_EQ(readMessageFile(work / "wfs.xy").records.size(), 0u);
}

TEST(Msgsim, AnEmptyODMatrixStopsBeforeAnyFileIsWritten) {
  const fs::path home = assignedHome("msgsim-empty");
  const fs::path work = home / "sample";
  std::string zeros = " 1 \r\n";
  for (int k = 0; k < 50 * 50; ++k) zeros += " 0 \r\n";
  writeFile(work / "odmatrix", zeros);
  const RunResult result = runScript(home, "mainmenu", simulationKeys("5"));
  EXPECT_EQ(result.status, 1);
  // msgsim forms its paths with a doubled separator before the network's name.
  EXPECT_NE(result.err.find("/sample/odmatrix: the OD matrix holds no trips"), std::string::npos)
      << result.err;
  for (const char* name : {"wfa.10", "wfs.xy", "sorts", "fclr"})
    EXPECT_FALSE(fs::exists(work / name)) << name;
}

TEST(Msgsim, AMissingRouteTreeFileEndsTheRunAndLeavesTheEarlierFiles) {
  const fs::path home = assignedHome("msgsim-tree");
  const fs::path work = home / "sample";
  fs::remove(work / "bn.7");
  const std::string countsBefore = readFile(work / "number.mes");
  const RunResult result = runScript(home, "mainmenu", simulationKeys("5"));
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("msgsim: " + home.string() + "//sample/bn.7: file not found"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(readFile(work / "number.mes"), countsBefore);
  // No file of the run is closed before its trips are done, "wfa.10" with its header neither.
  for (const char* name : {"wfa.10", "wfs.xy", "wfa.11", "wfa.23", "fclr", "sorts"})
    EXPECT_FALSE(fs::exists(work / name)) << name;
}

// The node count, and the origins that trips of route tree `tree` start from at the default
// percentage, as the simulation of a home draws them.
struct TripOrigins {
  int nodeCount = 0;
  std::vector<int> origins;
};

TripOrigins tripOriginsOfTree(const fs::path& work, int tree) {
  MessageSimulation simulation(work.string() + "/", 1);
  simulation.drawProbeVehicles(probePercentageFromEntry(0));
  TripOrigins trips{simulation.network().nodeCount(), {}};
  for (const ProbeVehicle& vehicle : simulation.vehicles())
    if (vehicle.tree == tree && vehicle.origin != vehicle.destination)
      trips.origins.push_back(vehicle.origin);
  return trips;
}

// Only the rows that trips start from are read of a route-tree file in the assignment's layout:
// a letter in another row, which keeps the file's size, changes no file of the run; in a row
// that is read, the file is read whole and the run ends with the whole read's report.
TEST(Msgsim, ADefectInARouteTreeRowNoTripStartsFromChangesNothing) {
  const fs::path home = assignedHome("msgsim-unread-row");
  const fs::path work = home / "sample";
  const RunResult sound = runScript(home, "mainmenu", simulationKeys(""));
  ASSERT_EQ(sound.status, 0) << sound.err;
  const auto soundFiles = checks::simulationOutputFiles(work);

  const auto [nodeCount, used] = tripOriginsOfTree(work, 1);
  ASSERT_FALSE(used.empty());
  int unused = 1;
  while (std::find(used.begin(), used.end(), unused) != used.end()) ++unused;
  ASSERT_LE(unused, nodeCount) << "some origin of the sample starts no trip of tree 1";
  const std::string tree = readFile(work / "bn.1");
  const std::uint64_t lineLength = routeTreeLineLength(nodeCount);
  ASSERT_EQ(tree.size(), static_cast<std::uint64_t>(nodeCount) * lineLength);
  // The last digit of the first field of an origin's row, which is never blank.
  const auto withLetterInRow = [&](int origin) {
    std::string broken = tree;
    broken[(origin - 1) * lineLength + 2] = 'x';
    return broken;
  };

  writeFile(work / "bn.1", withLetterInRow(unused));
  const RunResult unread = runScript(home, "mainmenu", simulationKeys(""));
  EXPECT_EQ(unread.status, 0) << "origin " << unused << ": " << unread.err;
  EXPECT_TRUE(checks::simulationOutputFiles(work) == soundFiles) << "the files of the sound run";

  const int read = used.front();
  writeFile(work / "bn.1", withLetterInRow(read));
  const RunResult whole = runScript(home, "mainmenu", simulationKeys(""));
  EXPECT_EQ(whole.status, 1);
  EXPECT_NE(whole.err.find("sample/bn.1: line " + std::to_string(read) +
                           ", field 1: \"x\" is not a number"),
            std::string::npos)
      << whole.err;
  EXPECT_TRUE(checks::simulationOutputFiles(work) == soundFiles) << "the files as they were";
}

// Hand-made message files for msgsort alone: `count` records with times `step` minutes apart
// from 59.95 downwards (vehicle numbers from 1), the message length `length`.
void writeMessages(const fs::path& work, int count, double step, const std::string& length) {
  std::ostringstream messages;
  messages << " " << length << " \r\n";
  for (int k = 0; k < count; ++k) {
    std::ostringstream time;
    time << std::fmod(59.95 - k * step + 600.0, 60.0);
    std::string line = " " + std::to_string(k + 1) + " ";
    line.resize(14, ' ');
    std::string t = " " + time.str() + " ";
    t.resize(14, ' ');
    messages << line << t << " 100           200           "
             << " " << (k % 120) << " \r\n";
  }
  messages << " 0             0             0             0             0 \r\n";
  writeFile(work / "wfs.xy", messages.str());
  writeFile(work / "number.mes", " 0 \r\n " + std::to_string(count) + " \r\n");
}

TEST(Msgsort, CutsTheMessagesIntoChunksAndMergesThemAllInTimeOrder) {
  const fs::path home = initHome("msgsort-chunks");
  ASSERT_EQ(runScript(home, "mainmenu", std::string(importSampleKeys) + "q\n").status, 0);
  const fs::path work = home / "sample";
  // N = 1: one chunk, written to "sorts" at once. N = 20: ten chunks of two. N = 1000: fourteen
  // chunks, 13 of 72 and one of 64. Times 0.35 minutes apart fall off the 0.2 grid of the merge.
  const struct {
    int count;
    double step;
    const char* length;
  } cases[] = {{1, 0.2, ".2"}, {20, 0.35, ".2"}, {1000, 0.05, ".2"}, {1000, 0.2, ".01"}};
  for (const auto& c : cases) {
    writeFile(work / "sort.24", "left by a run that stopped\r\n");
    writeMessages(work, c.count, c.step, c.length);
    const RunResult result = runScript(home, "msgsort", "3\nq\n");
    ASSERT_EQ(result.status, 0) << result.err;
    const MessageFile sorts = readMessageFile(work / "sorts");
    EXPECT_EQ(sorts.header, std::string(" ") + c.length + " ");
    ASSERT_EQ(sorts.records.size(), static_cast<std::size_t>(c.count))
        << c.count << " records " << c.step << " apart: none lost off the grid";
    EXPECT_EQ(sorts.endLine, std::vector<std::string>(5, "9999"));
    std::vector<bool> seen(static_cast<std::size_t>(c.count) + 1, false);
    for (std::size_t k = 0; k < sorts.records.size(); ++k) {
      const auto& r = sorts.records[k];
      if (k > 0) {
        EXPECT_LE(number(sorts.records[k - 1][1]), number(r[1])) << "line " << k + 2;
      }
      const int v = static_cast<int>(number(r[0]));
      ASSERT_GE(v, 1);
      ASSERT_LE(v, c.count);
      EXPECT_FALSE(seen[static_cast<std::size_t>(v)]) << "vehicle " << v << " twice";
      seen[static_cast<std::size_t>(v)] = true;
      EXPECT_EQ(r[2], "100");
      EXPECT_EQ(r[4], std::to_string((v - 1) % 120));
    }
    for (int k = 11; k <= 24; ++k)
      EXPECT_FALSE(fs::exists(work / ("sort." + std::to_string(k)))) << k << " after " << c.count;
  }
}

TEST(Msgsort, WithNoMessagesWritesTheHeaderAndTheEndLine) {
  const fs::path home = initHome("msgsort-none");
  ASSERT_EQ(runScript(home, "mainmenu", std::string(importSampleKeys) + "q\n").status, 0);
  const fs::path work = home / "sample";
  writeMessages(work, 0, 0, ".2");
  const RunResult result = runScript(home, "msgsort", "3\nq\n");
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string zoned = " 9999 " + std::string(8, ' ');
  EXPECT_EQ(readFile(work / "sorts"), " .2 \r\n" + zoned + zoned + zoned + zoned + " 9999 \r\n");
}

TEST(Msgsort, AMessageFileShorterThanItsCountEndsWithTheFileError) {
  const fs::path home = initHome("msgsort-short");
  ASSERT_EQ(runScript(home, "mainmenu", std::string(importSampleKeys) + "q\n").status, 0);
  const fs::path work = home / "sample";
  writeMessages(work, 5, 1, ".2");
  writeFile(work / "number.mes", " 0 \r\n 9 \r\n");
  const RunResult result = runScript(home, "msgsort", "3\nq\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("msgsort: " + (work / "wfs.xy").string()), std::string::npos)
      << result.err;
}

// AddressSanitizer reserves terabytes of address space for itself, so a limit of the address
// space cannot be set for a run under it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool underAddressSanitizer = true;
#else
constexpr bool underAddressSanitizer = false;
#endif
#else
constexpr bool underAddressSanitizer = false;
#endif

TEST(Msgsort, ACountNearThe32BitLimitEndsWithTheFileErrorWithoutRoomSetAsideForIt) {
  // 2147483647 messages are chunks of 153 million records, 3 GB each; the five messages of
  // "wfs.xy" end the run long before that. The run has 2 GB of address space, so room set aside
  // for the count would end it otherwise.
  const fs::path home = initHome("msgsort-huge-count");
  ASSERT_EQ(runScript(home, "mainmenu", std::string(importSampleKeys) + "q\n").status, 0);
  const fs::path work = home / "sample";
  writeMessages(work, 5, 1, ".2");
  writeFile(work / "number.mes", " 0 \r\n 2147483647 \r\n");
  writeFile(home / "keys.script", "3\nq\n");
  fs::path executable = home / "msgsort";
  std::vector<std::string> args = {"--script", "keys.script"};
  const fs::path prlimit = "/usr/bin/prlimit";
  if (!underAddressSanitizer && fs::exists(prlimit)) {
    args.insert(args.begin(), {"--as=2000000000", executable.string()});
    executable = prlimit;
  }
  const RunResult result = run(executable, args, home);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("msgsort: " + (work / "wfs.xy").string() + ": read past the end"),
            std::string::npos)
      << result.err;
}

}  // namespace
}  // namespace qelt::e2e
