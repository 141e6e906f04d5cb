// The whole pipeline in one scripted run through the main menu, on the sample network and on
// each shared network that is present: import, assignment, the analytical message model, the
// message simulation with its sort, both ALOHA throughputs and polling, back to the main menu.
// Each stage's files are checked, and a second run from a fresh home writes the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "RunQelt.h"
#include "StageChecks.h"
#include "ThroughputHomes.h"

namespace qelt::e2e {
namespace {

namespace fs = std::filesystem;
using namespace checks;

// A network of the run; its share of probe vehicles in msgsim, as typed and as "transmit" keeps
// it, chosen so that the message run stays within thrsim's 9999 messages; whether sections of
// 500 m cut some of its links.
struct PipelineNetwork {
  const char* name;
  const char* probePercentage;
  bool someLinksCut = true;
};

void PrintTo(const PipelineNetwork& network, std::ostream* out) {
  *out << network.name << " at " << network.probePercentage << " %";
}

// The keys of the whole run from the splash screen of a fresh home; each stage ends where the
// next one's keys begin.
std::string pipelineKeys(const std::string& probePercentage) {
  const std::string twoStations = "{Left}{Left}{Up}+\n\n9{Right}{Right}{Down}+\n\nC";
  const std::string threeStationsOnTwoChannels =
      "9{Left}{Left}{Left}{Left}+\n\n1\n"
      "{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}+\n\n1\n"
      "{Left}{Left}{Left}{Left}{Down}{Down}{Down}+\n\n2\nC";
  std::string keys;
  keys += "# netsel: candidate 1, an explanation, the section length kept\n";
  keys += importSampleKeys;
  keys += "# flowasg: the three parameters and the three maps\n";
  keys += "\n2\n" + std::string(6, '\n');
  keys += "# msgmenu 1: the traffic map; msganal: the defaults and its map\n";
  keys += "\n3\n1\n\n\n\n\n\n";
  keys += "# msgmenu 2: the traffic map; msgsim: a key, the share, the defaults, the end\n";
  keys += "2\n\nx" + probePercentage + "\n\n\n\n";
  keys += "# back to the main menu; thrmenu 1: thranal with two stations, no legend change\n";
  keys += "3\n\n4\n1\n" + std::string(propagationDefaultKeys) + "\n\n\n" + twoStations + "n\n\n";
  keys += "# thrmenu 2: thrsim, its traffic map, the screens, one station, its view, the centre\n";
  keys += std::string("2\n\n") + propagationDefaultKeys + "+\n\nC\n\n";
  keys += "# back to the main menu; 5: pollthr with three stations on two channels\n";
  keys += std::string("3\n\n5\n") + propagationDefaultKeys + "\n\n\n" + threeStationsOnTwoChannels +
          "\nn\n\n\n";
  keys += "# the splash screen ends the suite\n";
  keys += "q\n";
  return keys;
}

// Every file of a directory by name, with its bytes.
std::map<std::string, std::string> filesOf(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir))
    files[entry.path().filename().string()] = readFile(entry.path());
  return files;
}

const Shot* lastShotOf(const std::vector<Shot>& shots, const std::string& program,
                       const std::string& text) {
  for (auto shot = shots.rbegin(); shot != shots.rend(); ++shot)
    if (shot->header.rfind(program + " ", 0) == 0 && shot->contains(text)) return &*shot;
  return nullptr;
}

// netsel: the current network, the network files of the import, the sections.
void expectImportedNetwork(const fs::path& home, const std::string& network) {
  std::string padded = network;
  padded.resize(8, ' ');
  EXPECT_EQ(readFile(home / "variant"), " 1 \r\n 1 \r\n" + padded + "\r\n .5 \r\nMy town\r\n");
  const fs::path work = home / network;
  const std::vector<double> nodes = numbersOf(readFile(work / "knopen"));
  const std::vector<double> links = numbersOf(readFile(work / "schakels"));
  ASSERT_FALSE(nodes.empty());
  ASSERT_FALSE(links.empty());
  EXPECT_EQ(nodes[0], numbersOf(readFile(home / "import" / "file" / (network + ".net")))[0]);
  EXPECT_EQ(lineCount(work / "knopen"), 1 + static_cast<int>(nodes[0]));
  EXPECT_EQ(lineCount(work / "schakels"), 1 + static_cast<int>(links[0]));
  EXPECT_EQ(lineCount(work / "odmatrix"), 2);
  EXPECT_EQ(lineCount(work / "schakels.sec"), lineCount(work / "schakels.tmp") + 1);
  EXPECT_TRUE(fs::exists(work / "knopen.sec"));
  EXPECT_TRUE(fs::exists(work / "stuur.var"));
  EXPECT_FALSE(fs::exists(work / "knopen.tmp"));
}

// thrsim with one station: every slot that carries a message is decided once.
void expectOneStationSimulated(const std::vector<Shot>& shots, const fs::path& work) {
  const Shot* station = lastShotOf(shots, "thrsim", "BASE STATION  1");
  ASSERT_NE(station, nullptr);
  EXPECT_EQ(station->text(6, 25, 29), "Total Time Slots     :    300");
  const int messages = static_cast<int>(numbersOf(readFile(work / "number.mes"))[1]);
  EXPECT_EQ(numberAtEnd(*station, 5), messages);
  const int successes = std::max(numberAtEnd(*station, 7), 0);  // no line before a success
  const int failures = numberAtEnd(*station, 8) - 1;
  EXPECT_EQ(successes + failures, slotsWithATransmission(work / "sorts"))
      << successes << " successful, " << failures << " not";
  EXPECT_NE(lastShotOf(shots, "thrsim", "Traffic Messages Received in Traffic Centre"), nullptr);
}

class PipelineOn : public ::testing::TestWithParam<PipelineNetwork> {};

TEST_P(PipelineOn, RunsInOneScriptWithEveryStagesFilesAndAgainWithTheSameBytes) {
  const PipelineNetwork network = GetParam();
  const fs::path home = homeWithNetwork(std::string("pipeline-") + network.name, network.name);
  if (home.empty()) GTEST_SKIP() << test::absentSharedNetwork(network.name);
  const std::string keys = pipelineKeys(network.probePercentage);
  const RunResult result = runScript(home, "mainmenu", keys);
  ASSERT_EQ(result.status, 0) << result.err;
  const fs::path work = home / network.name;
  const std::vector<Shot> shots = readShots(home / "shots");

  EXPECT_EQ(headerSequence(shots),
            (std::vector<std::string>{
                "mainmenu menu", "netsel menu",  "mainmenu menu", "flowasg menu",  "flowasg map",
                "mainmenu menu", "msgmenu menu", "msgmenu map",   "msganal map",   "msgmenu menu",
                "msgmenu map",   "msgsim menu",  "msgsim map",    "msgmenu menu",  "mainmenu menu",
                "thrmenu menu",  "thranal menu", "thranal map",   "thrmenu menu",  "thrsim map",
                "thrsim menu",   "thrsim map",   "thrmenu menu",  "mainmenu menu", "pollthr menu",
                "pollthr map",   "mainmenu menu"}));

  {
    SCOPED_TRACE("netsel");
    expectImportedNetwork(home, network.name);
  }
  {
    SCOPED_TRACE("flowasg");
    expectAssignmentFiles(work);
    expectAssignmentMaps(shots, " Delay function : Tflow = Tmin*{1+1.00*FLOW/Cap)^4}   ");
  }
  {
    SCOPED_TRACE("msganal");
    expectSectionedTimesOfTheLinks(work, network.someLinksCut);
    const Shot* map = lastShotOf(shots, "msganal", "<a> to see demo again");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->text(2, 1, 76),
              "Penetration rate  0.10%, time interval 60 seconds,  18 time slots per second");
  }
  {
    SCOPED_TRACE("msgsim and msgsort");
    const SimulationFiles files = expectConsistentMessageFiles(work);
    EXPECT_GT(files.messages, 0);
    EXPECT_LE(files.messages, 9999) << "within thrsim's limit";
    const std::vector<std::string> header = fieldsOf(readFile(work / "wfa.10"));
    ASSERT_EQ(header.size(), 4u);
    EXPECT_EQ(header[0], "1");
    EXPECT_LE(files.vehiclesWithMessages, number(header[1]));
    EXPECT_EQ(header[3], "60") << "Ieff = 2/3 of 90 seconds";
  }
  {
    SCOPED_TRACE("thranal");
    expectThroughputTable(work, " .001 ");
  }
  {
    SCOPED_TRACE("thrsim");
    expectOneStationSimulated(shots, work);
  }
  {
    SCOPED_TRACE("pollthr");
    const Shot* coverage =
        lastShotOf(shots, "pollthr", "COVERAGE AREAS OF RECEIVING BASE STATIONS");
    ASSERT_NE(coverage, nullptr);
    EXPECT_EQ(coverage->text(8, 1, 28), "--------frequency channel  I");
    const Shot* end = lastShotOf(shots, "pollthr", "<a> to see demo again");
    ASSERT_NE(end, nullptr);
    expectPollingStationLines(*end, 3, 2);
  }
  // Record 1 from msganal, thranal and pollthr with the defaults, record 3 from msgsim.
  const std::vector<std::string> transmit = linesOf(readFile(work / "transmit"));
  ASSERT_EQ(transmit.size(), 4u);
  EXPECT_EQ(fieldsOf(transmit[0]), (std::vector<std::string>{".1", "60", "18"}));
  EXPECT_EQ(fieldsOf(transmit[1]), (std::vector<std::string>{"0", "0", "0"}));
  EXPECT_EQ(fieldsOf(transmit[2]), (std::vector<std::string>{network.probePercentage, "90", ".2"}));
  EXPECT_EQ(fieldsOf(transmit[3]), (std::vector<std::string>{"0", "0", "0"}));

  // The same run from a fresh home: every file of the working directory byte for byte.
  const fs::path again =
      homeWithNetwork(std::string("pipeline-again-") + network.name, network.name);
  const RunResult second = runScript(again, "mainmenu", keys);
  ASSERT_EQ(second.status, 0) << second.err;
  const std::map<std::string, std::string> first = filesOf(work);
  const std::map<std::string, std::string> repeated = filesOf(again / network.name);
  std::vector<std::string> names, namesAgain;
  for (const auto& [name, bytes] : first) names.push_back(name);
  for (const auto& [name, bytes] : repeated) namesAgain.push_back(name);
  ASSERT_EQ(namesAgain, names);
  for (const auto& [name, bytes] : first)
    EXPECT_TRUE(repeated.at(name) == bytes) << name << " differs in the second run";
  EXPECT_EQ(readFile(again / "variant"), readFile(home / "variant"));
}

INSTANTIATE_TEST_SUITE_P(Networks, PipelineOn,
                         ::testing::Values(PipelineNetwork{"sample", "1"},
                                           PipelineNetwork{"siouxfls", ".1"},
                                           PipelineNetwork{"friedrch", "5", false},
                                           PipelineNetwork{"anaheim", ".5"},
                                           PipelineNetwork{"chicagsk", ".02"}),
                         [](const ::testing::TestParamInfo<PipelineNetwork>& testInfo) {
                           return std::string(testInfo.param.name);
                         });

}  // namespace
}  // namespace qelt::e2e
