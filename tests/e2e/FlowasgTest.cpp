// Scripted runs of the traffic assignment: the parameter screens, the maps after iterations 1,
// 10 and 20, and the result files checked against the network, the trips and the route trees.
#include <gtest/gtest.h>

#include <map>

#include "RunQelt.h"
#include "StageChecks.h"

namespace qelt::e2e {
namespace {

namespace fs = std::filesystem;
using checks::linesOf;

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
  const fs::path home = homeWithNetwork("flowasg-" + network, network);
  if (home.empty()) return {};
  EXPECT_EQ(runIn(home, "netsel", "1\n\n\nq\n").status, 0);
  return home;
}

// Defaults for the three parameters, Enter at the three maps, then the splash screen ends it.
const std::string defaultRun = "\n\n\n\n\n\nq\n";

const std::vector<std::string> resultFiles = [] {
  std::vector<std::string> names = {"flows", "delay", "tijdflow"};
  for (int k = 1; k <= 20; ++k) names.push_back("bn." + std::to_string(k));
  return names;
}();

TEST(Flowasg, AssignsTheSampleNetworkAndWritesFilesThatAgreeWithTheTreesAndTrips) {
  const fs::path home = sampleHome("flowasg-sample");
  const RunResult result = runIn(home, "flowasg", defaultRun);
  ASSERT_EQ(result.status, 0) << result.err;
  checks::expectAssignmentFiles(home / "sample");
  const std::vector<Shot> shots = readShots(home / "shots");
  checks::expectAssignmentMaps(shots, " Delay function : Tflow = Tmin*{1+1.00*FLOW/Cap)^4}   ");
  EXPECT_EQ(shots.back().header, "mainmenu menu") << "mainmenu is started at the end";
  EXPECT_EQ(linesOf(readFile(home / "sample" / "bn.1"))[0].size(), 50u * 4) << "fields of \"### \"";

  // The map after iteration 20 fills bands in every flow/capacity class, right of the legend.
  int lastMap = 0;
  for (std::size_t k = 0; k < shots.size(); ++k) {
    if (shots[k].header == "flowasg map") lastMap = static_cast<int>(k) + 1;
  }
  ASSERT_GT(lastMap, 0);
  const std::map<int, int> colours = checks::pictureColours(
      home / "shots" / (std::to_string(10000 + lastMap).substr(1) + ".png"), 56, 32, 639, 400);
  for (int classColour : {8, 9, 12, 4})
    EXPECT_GT(colours.count(classColour) ? colours.at(classColour) : 0, 20)
        << "pixels of class colour " << classColour;
}

TEST(Flowasg, AssignsSiouxFalls) {
  const fs::path home = sharedNetworkHome("siouxfls");
  if (home.empty()) GTEST_SKIP() << test::absentSharedNetwork("siouxfls");
  const RunResult result = runIn(home, "flowasg", defaultRun);
  ASSERT_EQ(result.status, 0) << result.err;
  checks::expectAssignmentFiles(home / "siouxfls");
  checks::expectAssignmentMaps(readShots(home / "shots"),
                               " Delay function : Tflow = Tmin*{1+1.00*FLOW/Cap)^4}   ");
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
  EXPECT_EQ(shots[7].text(12, 1, 24), " input fault < enter >? ");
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
