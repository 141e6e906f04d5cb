// A scenario's analysis in its working directory: the stations placed as the layout lists them,
// the calculation of thranal, thrsim or pollthr, and the figures of study.csv, stations.csv and
// links.csv.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "commands/study/StudyFile.h"
#include "commands/study/StudyScenarios.h"

namespace qelt::study {

// The figures of one scenario's row of study.csv.
struct ScenarioSummary {
  // False for aloha-sim, whose messages run on the unsectioned network: no section links, no
  // densities, no classes.
  bool hasLinkFigures = true;
  int sectionLinks = 0;
  double offeredPerMinute = 0;  // messages per minute over the network
  double receivedPerMinute = 0;
  double receivedShare = 0;      // received / offered, 0 when nothing is offered
  double meanReceivedPerKm = 0;  // received messages per km per minute over the links
  double medianReceivedPerKm = 0;
  std::array<int, 4> linksPerClass{};  // the four classes of the received-traffic legend
  int stations = 0;
  int channels = 0;  // polling only
};

// What an analysis gives: the summary, and the rows (texts, plain numbers) of stations.csv and
// links.csv with their headers.
struct ScenarioResult {
  ScenarioSummary summary;
  std::vector<std::string> stationHeader;
  std::vector<std::vector<std::string>> stationRows;
  std::vector<std::string> linkHeader;
  std::vector<std::vector<std::string>> linkRows;
};

// Runs the scenario's analysis in `workDir` (the files of its steps already there) as the
// program would after the same dialogs: "transmit" record 1 saved as thranal and pollthr save it,
// and thranal's "thrtable.out". Failures are FatalErrors.
ScenarioResult runAnalysis(const std::string& workDir, const StudyFile& study,
                           const Scenario& scenario, int threads);

}  // namespace qelt::study
