// The expansion of a study into scenarios, their canonical parameters and ids, and the number
// and CSV forms the study writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "commands/study/CsvText.h"
#include "commands/study/PlainNumber.h"
#include "commands/study/StudyFile.h"
#include "commands/study/StudyScenarios.h"
#include "commands/study/StudyTable.h"
#include "support/TestDirectory.h"

namespace qelt::study {
namespace {

namespace fs = std::filesystem;

// A home with "instel", an empty "variant" and a "filebib" naming the candidate "sample", and a
// study file in it; the homes last as long as the test binary.
fs::path studyIn(const std::string& name, const std::string& text) {
  // Static, so that the directories outlive the call: the returned path and the paths inside
  // "instel" point into them. TestDirectory can be neither copied nor moved, so the vector holds
  // pointers.
  static std::vector<std::unique_ptr<test::TestDirectory>> homes;
  homes.push_back(std::make_unique<test::TestDirectory>());
  const fs::path home = fs::path(homes.back()->dir()) / name;
  fs::create_directories(home);
  // Each stream is a temporary that closes at the end of its statement, so the files are complete
  // before the path is returned.
  std::ofstream(home / "instel") << home.string() << "/\r\n" << home.string() << "/import/\r\n";
  std::ofstream(home / "variant") << " 0 \r\n 0 \r\n";
  std::ofstream(home / "filebib") << "sample   net\r\n";
  std::ofstream(home / "study.toml") << text;
  return home / "study.toml";
}

// Goes after the other tables of a study text: in TOML, keys that follow a [[layout]] header
// belong to that layout.
const std::string oneLayout = "[[layout]]\nstations = [{ x = 280.5, y = 183.5 }]\n";

std::vector<Scenario> scenariosOf(const std::string& name, const std::string& text) {
  // The digest is fixed, so ids from separate calls differ through the scenario's values alone.
  return expandScenarios(readStudyFile(studyIn(name, text)), "network digest");
}

TEST(StudyScenarios, EachAnalysisMultipliesOnlyByTheListsOfItsOwnKeys) {
  // 2 section lengths x 3 penetrations for aloha and polling, 2 message lengths for aloha-sim,
  // each by 2 layouts.
  const auto scenarios =
      scenariosOf("cross",
                  "network = \"sample\"\nsection_km = [0.5, 1]\n"
                  "[transmission]\npenetration_percent = [1, 2, 5]\n"
                  "[simulation]\nmessage_length = [0.2, 0.4]\n" +
                      oneLayout + "[[layout]]\nname = \"b\"\nstations = [{ x = 100, y = 100 }]\n");
  // The study lists no analyses, and scenarios of all three come out. Each comparison adds 1 or 0
  // to its count.
  int aloha = 0, polling = 0, simulation = 0;
  for (const Scenario& s : scenarios) {
    aloha += s.analysis == Analysis::aloha;
    polling += s.analysis == Analysis::polling;
    simulation += s.analysis == Analysis::alohaSim;
  }
  // 2 lengths x 3 penetrations x 2 layouts make 12. Crossing in the message lengths as well would
  // make 24.
  EXPECT_EQ(aloha, 12);
  EXPECT_EQ(polling, 12);
  EXPECT_EQ(simulation, 4) << "aloha-sim does not depend on section length or transmission";
  std::set<std::string> ids;
  // The set drops repeated ids, so equal sizes mean that each scenario has its own.
  for (const Scenario& s : scenarios) ids.insert(s.id);
  EXPECT_EQ(ids.size(), scenarios.size()) << "no two rows alike";
}

TEST(StudyScenarios, ARepeatedValueOrADefaultTypedAsZeroGivesNoSecondRow) {
  // A typed 0 stands for the default delay A of 1, and 1.0 is the same number as 1, so the three
  // values are one scenario.
  const auto scenarios = scenariosOf("repeat",
                                     "network = \"sample\"\nanalyses = [\"aloha\"]\n"
                                     "[assignment]\ndelay_a = [0, 1, 1.0]\n" +
                                         oneLayout);
  EXPECT_EQ(scenarios.size(), 1u);
}

TEST(StudyScenarios, TheIdDependsOnTheValuesAndTheNetworkNotOnTheStudyAroundThem) {
  const std::string text = "network = \"sample\"\nanalyses = [\"polling\"]\n" + oneLayout;
  // Kept as a StudyFile because it is expanded twice, with different network digests, to show that
  // the digest enters the id.
  const StudyFile study = readStudyFile(studyIn("id", text));
  const auto alone = expandScenarios(study, "network digest");
  // Adds a second analysis and two thresholds. One polling row can match the study that gives no
  // threshold: the one whose listed value equals the default.
  const auto within = scenariosOf("id-list",
                                  "network = \"sample\"\nanalyses = [\"polling\", \"aloha\"]\n"
                                  "[radio]\nthreshold = [4, 6]\n" +
                                      oneLayout);
  // Stops the test here if the list is empty, since alone[0] is read below.
  ASSERT_EQ(alone.size(), 1u);
  int same = 0;
  for (const Scenario& s : within) same += s.id == alone[0].id;
  EXPECT_EQ(same, 1) << "the same scenario has the same id in another study";
  EXPECT_NE(expandScenarios(study, "other network")[0].id, alone[0].id);
}

TEST(StudyScenarios, TheCanonicalParametersHoldTheUsedKeysInTheirFixedForm) {
  const auto scenarios = scenariosOf("canonical",
                                     "network = \"sample\"\nanalyses = [\"aloha-sim\"]\n"
                                     "[simulation]\npenetration_percent = -3\n" +
                                         oneLayout);
  ASSERT_EQ(scenarios.size(), 1u);
  const std::string& text = scenarios[0].parameters;
  EXPECT_NE(text.find("analysis = \"aloha-sim\"\n"), std::string::npos);
  // Searched as one piece, so the order of the lines is checked too. The study gives no
  // interval_s, yet its default is written out as 90.0.
  EXPECT_NE(text.find("[simulation]\npenetration_percent = 0.1\ninterval_s = 90.0\n"),
            std::string::npos)
      << "msgsim takes a percentage of 0 or less as 0.1\n"
      << text;
  EXPECT_EQ(text.find("section_km"), std::string::npos) << text;
  EXPECT_EQ(text.find("[transmission]"), std::string::npos) << text;
  // The layout gives only x and y; height and gain are filled in from their defaults.
  EXPECT_NE(text.find("{ x = 280.5, y = 183.5, height_m = 100.0, gain = 1.0 }"), std::string::npos)
      << text;
}

TEST(StudyTable, ARowLeavesTheKeysItsAnalysisDoesNotUseEmpty) {
  const StudyFile study = readStudyFile(
      studyIn("row", "network = \"sample\"\nanalyses = [\"aloha-sim\"]\n" + oneLayout));
  const auto scenarios = expandScenarios(study, "d");
  const auto header = studyTableHeader();
  // The null pointer stands for a scenario without results, and the row must still be full width.
  // The message holds a comma and quotes to try the CSV quoting below.
  const auto row = studyTableRow(study, scenarios[0], nullptr, statusFailed, "a, \"quoted\" text");
  // Has to hold before the loop, which indexes the row by the header's positions.
  ASSERT_EQ(row.size(), header.size());
  for (std::size_t i = 0; i < header.size(); ++i) {
    // rfind with position 0 can match only at the start, so this asks whether the column name
    // begins with the prefix.
    const bool isSimulation = header[i].rfind("simulation.", 0) == 0;
    const bool isTransmission = header[i].rfind("transmission.", 0) == 0;
    if (isTransmission || header[i] == "section_km") {
      EXPECT_EQ(row[i], "") << header[i];
    }
    if (isSimulation) {
      EXPECT_NE(row[i], "") << header[i];
    }
  }
  EXPECT_EQ(csvFields(csvLine(row)), row) << "a quoted message reads back";
}

TEST(PlainNumber, IsTheShortestDecimalThatReadsBackWithoutAnExponent) {
  EXPECT_EQ(plainNumber(0.00001f), "0.00001");
  EXPECT_EQ(plainNumber(48000.0f), "48000");
  // The digits have to be chosen at float precision: widened to double, 0.1f would need
  // 0.10000000149011612.
  EXPECT_EQ(plainNumber(0.1f), "0.1");
  EXPECT_EQ(plainNumber(1.0 / 3), "0.3333333333333333");
  // The ".0" makes TOML read the value as a float and not as an integer.
  EXPECT_EQ(tomlNumber(4.0f), "4.0");
  // Minus zero loses its sign, so the two equal zeros have one text.
  EXPECT_EQ(plainNumber(-0.0f), "0");
}

TEST(NearestName, SuggestsACloseKeyAndNothingForAFarOne) {
  const std::vector<std::string> keys = {"frequency_mhz", "threshold", "bit_rate"};
  EXPECT_EQ(nearestName("frequncy_mhz", keys), "frequency_mhz");
  EXPECT_EQ(nearestName("treshold", keys), "threshold");
  // A name too far from every key gives an empty string, so no misleading suggestion is made.
  EXPECT_EQ(nearestName("colour", keys), "");
}

}  // namespace
}  // namespace qelt::study
