// Scripted runs of the traffic assignment: the parameter screens, the maps after iterations 1,
// 10 and 20, and the result files checked against the network, the trips and the route trees.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "RunQelt.h"

namespace qelt::e2e {
namespace {

namespace fs = std::filesystem;

// runScript with further options.
RunResult runIn(const fs::path& home, const std::string& program, const std::string& keys,
                std::vector<std::string> moreArgs = {}) {
  writeFile(home / "keys.script", keys);
  fs::remove_all(home / "shots");
  std::vector<std::string> args = {"--script", "keys.script", "--shots", "shots"};
  args.insert(args.end(), moreArgs.begin(), moreArgs.end());
  return run(home / program, args, home);
}

// A home with the sample network imported and current.
fs::path sampleHome(const std::string& name) {
  const fs::path home = initHome(name);
  EXPECT_EQ(runIn(home, "mainmenu", std::string(importSampleKeys) + "q\n").status, 0);
  return home;
}

// A home with one of the shared networks imported and current; empty when it is absent.
fs::path sharedNetworkHome(const std::string& network) {
  const fs::path shared = QELT_SHARED_DATA "/networks";
  if (!fs::exists(shared / (network + ".net"))) return {};
  const fs::path home = initHome("flowasg-" + network);
  for (const char* ext : {".net", ".hbt"})
    fs::copy_file(shared / (network + ext), home / "import" / "file" / (network + ext));
  std::string padded = network;
  padded.resize(8, ' ');
  writeFile(home / "filebib", padded + " NET\r\n");
  EXPECT_EQ(runIn(home, "netsel", "1\n\n\nq\n").status, 0);
  return home;
}

// Defaults for the three parameters, Enter at the three maps, then the splash screen ends it.
const std::string defaultRun = "\n\n\n\n\n\nq\n";

std::vector<double> numbersOf(const std::string& text) {
  std::vector<double> numbers;
  std::istringstream in(text);
  std::string field;
  while (in >> field) numbers.push_back(std::strtod(field.c_str(), nullptr));
  return numbers;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "every line ends in CR LF";
  return lines;
}

// The network and trips of a working directory, as the assignment reads them.
struct Inputs {
  int nodes = 0;
  int links = 0;
  std::vector<int> from = {0}, to = {0};
  std::vector<double> capacity = {0}, tMin = {0}, lengthKm = {0};
  std::map<std::pair<int, int>, int> pairLink;  // the last link of each node pair
  std::vector<double> trips;                    // N x N, row by row

  explicit Inputs(const fs::path& work) {
    const std::vector<double> knopen = numbersOf(readFile(work / "knopen"));
    nodes = static_cast<int>(knopen[0]);
    const std::vector<double> schakels = numbersOf(readFile(work / "schakels"));
    links = static_cast<int>(schakels[0]);
    for (int i = 1; i <= links; ++i) {
      const double* record = &schakels[static_cast<std::size_t>(8 * (i - 1) + 1)];
      from.push_back(static_cast<int>(record[0]));
      to.push_back(static_cast<int>(record[1]));
      capacity.push_back(std::nearbyint(record[3]));
      tMin.push_back(record[4]);
      lengthKm.push_back(record[5]);
      pairLink[{from.back(), to.back()}] = i;
    }
    const std::vector<double> od = numbersOf(readFile(work / "odmatrix"));
    trips.assign(od.begin() + 1, od.end());
  }
};

// The flows loaded on the route trees of one "BN." file: each origin's trips walked back from
// their destinations over the trees' predecessors.
std::vector<double> loadedFromTrees(const Inputs& in, const fs::path& treeFile) {
  const std::string text = readFile(treeFile);
  const std::vector<std::string> lines = linesOf(text);
  EXPECT_EQ(static_cast<int>(lines.size()), in.nodes) << treeFile;
  const std::vector<double> pred = numbersOf(text);
  EXPECT_EQ(pred.size(), static_cast<std::size_t>(in.nodes) * in.nodes) << treeFile;
  std::vector<double> acc(static_cast<std::size_t>(in.links) + 1, 0.0);
  for (int o = 1; o <= in.nodes; ++o) {
    auto predOf = [&](int j) {
      return static_cast<int>(pred[static_cast<std::size_t>((o - 1) * in.nodes + j - 1)]);
    };
    EXPECT_EQ(predOf(o), 0) << treeFile << " origin " << o;
    for (int j = 1; j <= in.nodes; ++j) {
      const double trips = in.trips[static_cast<std::size_t>((o - 1) * in.nodes + j - 1)];
      int steps = 0;
      for (int k = j; predOf(k) != 0 && steps <= in.nodes; k = predOf(k), ++steps) {
        const auto link = in.pairLink.find({predOf(k), k});
        if (link == in.pairLink.end()) {
          ADD_FAILURE() << treeFile << ": no link " << predOf(k) << " -> " << k;
          return acc;
        }
        acc[static_cast<std::size_t>(link->second)] += trips;
      }
      EXPECT_LE(steps, in.nodes) << treeFile << ": the route to " << j << " ends";
    }
  }
  return acc;
}

// The delay function of the default parameters and the speed floor.
double finalTime(double tMin, double flow, double capacity, double lengthKm) {
  double t = capacity == 0 ? 32000 : tMin * (1 + std::pow(flow / capacity, 4));
  if (t > 32000) t = 32000;
  if (t != 0 && lengthKm / t * 60 < 10) t = lengthKm * 60 / 10;
  return t;
}

void expectNear(double actual, double expected, const std::string& what) {
  EXPECT_NEAR(actual, expected, 1e-3 + 1e-4 * std::fabs(expected)) << what;
}

// Checks every result file of a run with the default parameters against its inputs.
void checkResultFiles(const fs::path& work) {
  const Inputs in(work);
  const std::vector<double> flows = numbersOf(readFile(work / "flows"));
  ASSERT_EQ(linesOf(readFile(work / "flows")).size(), 20u * in.links);
  ASSERT_EQ(flows.size(), 20u * in.links);
  auto block = [&](int k, int i) {
    return flows[static_cast<std::size_t>((k - 1) * in.links + i - 1)];
  };
  for (int k = 1; k <= 20; ++k) {
    const std::vector<double> acc = loadedFromTrees(in, work / ("bn." + std::to_string(k)));
    for (int i = 1; i <= in.links; ++i) {
      const double expected = k == 1 ? acc[static_cast<std::size_t>(i)]
                                     : 0.2 * acc[static_cast<std::size_t>(i)] + 0.8 * block(k - 1, i);
      expectNear(block(k, i), expected,
                 "FLOWS block " + std::to_string(k) + ", link " + std::to_string(i));
    }
  }

  const std::vector<std::string> delayLines = linesOf(readFile(work / "delay"));
  const std::vector<std::string> tijdflowLines = linesOf(readFile(work / "tijdflow"));
  ASSERT_EQ(delayLines.size(), 1u + in.links);
  ASSERT_EQ(tijdflowLines.size(), 1u + in.links);
  const std::vector<double> delay = numbersOf(readFile(work / "delay"));
  const std::vector<double> tijdflow = numbersOf(readFile(work / "tijdflow"));
  EXPECT_EQ(delay[0], in.links);
  EXPECT_EQ(tijdflow[0], in.links);
  for (int i = 1; i <= in.links; ++i) {
    const std::string link = "link " + std::to_string(i);
    EXPECT_EQ(delay[static_cast<std::size_t>(2 * i - 1)], i) << link;
    const double t = delay[static_cast<std::size_t>(2 * i)];
    const auto at = static_cast<std::size_t>(4 * i - 3);
    expectNear(t, finalTime(in.tMin[i], block(20, i), in.capacity[i], in.lengthKm[i]),
               "DELAY " + link);
    EXPECT_EQ(tijdflow[at], in.from[i]) << link;
    EXPECT_EQ(tijdflow[at + 1], in.to[i]) << link;
    EXPECT_EQ(tijdflow[at + 2], t) << link << ": the time of DELAY";
    EXPECT_EQ(tijdflow[at + 3], block(20, i)) << link << ": the last FLOWS block";
  }
}

// The three map shots of a run, after iterations 1, 10 and 20.
void checkMapShots(const std::vector<Shot>& shots, const std::string& delayLine) {
  std::vector<const Shot*> maps;
  for (const Shot& shot : shots)
    if (shot.header == "flowasg map") maps.push_back(&shot);
  ASSERT_EQ(maps.size(), 3u);
  const char* iterations[] = {"Iteration  1 ", "Iteration  10 ", "Iteration  20 "};
  for (int m = 0; m < 3; ++m) {
    const Shot& map = *maps[static_cast<std::size_t>(m)];
    EXPECT_EQ(map.text(1, 10, 54), delayLine);
    EXPECT_EQ(map.text(2, 10, 51), m == 0 ? " FLOW{i}=FLOW{i'}*(1.000)+FLOW{i-1}*(1-1.000)      "
                                          : " FLOW{i}=FLOW{i'}*(0.200)+FLOW{i-1}*(1-0.200)      ");
    EXPECT_EQ(map.colour(1, 11, 5), "77777");
    EXPECT_EQ(map.text(14, 1, 10), "ASSIGNMENT");
    EXPECT_EQ(map.text(15, 1, 14), std::string(iterations[m]) + (m == 0 ? " " : ""));
    EXPECT_EQ(map.text(27, 1, 20), "<enter> to continue ");
    EXPECT_EQ(map.colour(27, 1, 7), "eeeeeee");
    EXPECT_EQ(map.text(4, 1, 13), "flow/capacity");
  }
}

const std::vector<std::string> resultFiles = [] {
  std::vector<std::string> names = {"flows", "delay", "tijdflow"};
  for (int k = 1; k <= 20; ++k) names.push_back("bn." + std::to_string(k));
  return names;
}();

TEST(Flowasg, AssignsTheSampleNetworkAndWritesFilesThatAgreeWithTheTreesAndTrips) {
  const fs::path home = sampleHome("flowasg-sample");
  const RunResult result = runIn(home, "flowasg", defaultRun);
  ASSERT_EQ(result.status, 0) << result.err;
  checkResultFiles(home / "sample");
  const std::vector<Shot> shots = readShots(home / "shots");
  checkMapShots(shots, " Delay function : Tflow = Tmin*{1+1.00*FLOW/Cap)^4}   ");
  EXPECT_EQ(shots.back().header, "mainmenu menu") << "mainmenu is started at the end";
  EXPECT_EQ(linesOf(readFile(home / "sample" / "bn.1"))[0].size(), 62u * 4) << "fields of \"### \"";
}

TEST(Flowasg, AssignsSiouxFalls) {
  const fs::path home = sharedNetworkHome("siouxfls");
  if (home.empty()) GTEST_SKIP() << "no Sioux Falls in " << QELT_SHARED_DATA;
  const RunResult result = runIn(home, "flowasg", defaultRun);
  ASSERT_EQ(result.status, 0) << result.err;
  checkResultFiles(home / "siouxfls");
  checkMapShots(readShots(home / "shots"), " Delay function : Tflow = Tmin*{1+1.00*FLOW/Cap)^4}   ");
}

TEST(Flowasg, OneThreadAndAllCoresWriteTheSameFilesByteForByte) {
  const fs::path home = sampleHome("flowasg-threads");
  ASSERT_EQ(runIn(home, "flowasg", defaultRun, {"--threads", "1"}).status, 0);
  std::map<std::string, std::string> single;
  for (const std::string& name : resultFiles) single[name] = readFile(home / "sample" / name);
  ASSERT_EQ(runIn(home, "flowasg", defaultRun).status, 0);
  for (const std::string& name : resultFiles)
    EXPECT_TRUE(readFile(home / "sample" / name) == single[name]) << name;
  ASSERT_EQ(runIn(home, "flowasg", defaultRun, {"--threads", "5"}).status, 0);
  for (const std::string& name : resultFiles)
    EXPECT_TRUE(readFile(home / "sample" / name) == single[name]) << name << " with 5 threads";
}

TEST(Flowasg, RefusesParametersOutOfRangeAndShowsARefusedRandomCostValue) {
  const fs::path home = sampleHome("flowasg-refusals");
  // A: 0.14 refused, 4 taken; B: 6.5 refused, 6 taken; random A: 0.9 refused, 0.1 taken. The
  // script ends at the first map.
  const RunResult result = runIn(home, "flowasg", "0.14\n\n4\n6.5\n\n6\n0.9\n\n0.1\n");
  EXPECT_EQ(result.status, 3) << result.err;
  const std::vector<Shot> shots = readShots(home / "shots");
  ASSERT_EQ(shots.size(), 11u);
  EXPECT_EQ(shots[0].text(18, 9, 33), " .15 <= A <= 4   (default = 1) ? ");
  EXPECT_EQ(shots[0].text(4, 9, 44), "            DELAY FUNCTION                  ");
  EXPECT_EQ(shots[0].colour(18, 10, 3), "eee");
  EXPECT_EQ(shots[1].text(22, 9, 22), "input fault < enter > ");
  EXPECT_EQ(shots[2].text(22, 9, 25), std::string(25, ' ')) << "the fault prompt is blanked";
  EXPECT_EQ(shots[2].text(18, 9, 33), " .15 <= A <= 4   (default = 1) ? ");
  EXPECT_EQ(shots[3].text(19, 9, 33), "   2 <= B <= 6   (default = 4) ? ");
  EXPECT_EQ(shots[4].text(22, 9, 22), "input fault < enter > ");
  EXPECT_EQ(shots[5].text(22, 9, 24), std::string(24, ' '));
  EXPECT_EQ(shots[6].text(4, 15, 42), "        RANDOM COST FUNCTION              ");
  EXPECT_EQ(shots[6].text(11, 15, 23), "     .2 <= A <= .8   ? ");
  EXPECT_EQ(shots[7].text(11, 15, 4), " .9 ") << "the refused value";
  EXPECT_EQ(shots[7].text(12, 1, 23), " input fault < enter>? ");
  EXPECT_EQ(shots[8].text(11, 15, 23), "     .2 <= A <= .8   ? ");
  EXPECT_EQ(shots[9].header, "flowasg map");
  EXPECT_EQ(shots[9].text(1, 10, 54), " Delay function : Tflow = Tmin*{1+4.00*FLOW/Cap)^6}   ");
  // Stopped inside the iterations: the route trees so far are there, "FLOWS" is not.
  EXPECT_TRUE(fs::exists(home / "sample" / "bn.1"));
  EXPECT_FALSE(fs::exists(home / "sample" / "flows"));
}

TEST(Flowasg, TakesTheLowEndsOfTheRangesAndTheDefaultRandomCost) {
  const fs::path home = sampleHome("flowasg-ends");
  const RunResult result = runIn(home, "flowasg", "0.15\n2\n\n");
  EXPECT_EQ(result.status, 3) << result.err;
  const std::vector<Shot> shots = readShots(home / "shots");
  ASSERT_EQ(shots.size(), 5u) << "three entries, the first map, the end";
  EXPECT_EQ(shots[3].text(1, 10, 54), " Delay function : Tflow = Tmin*{1+0.15*FLOW/Cap)^2}   ");
}

TEST(Flowasg, WithoutANetworkEndsWithTheFatalFileError) {
  const fs::path home = initHome("flowasg-none");
  const RunResult result = runIn(home, "flowasg", "");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("flowasg: " + home.string() + "//knopen"), std::string::npos)
      << result.err;
}

}  // namespace
}  // namespace qelt::e2e
