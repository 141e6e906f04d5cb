// The plots of a study: per analysis, its received messages against each parameter the study
// lists several values of, one curve per layout; per scenario, the histogram of its links'
// received messages per km per minute.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "commands/plots/Plot.h"
#include "commands/study/StudyFile.h"
#include "commands/study/StudyScenarios.h"

namespace qelt::study {

// What a finished scenario gives the plots and the report (from its result.csv and links.csv).
struct ScenarioFigures {
  const Scenario* scenario = nullptr;
  bool isDone = false;
  bool hasLinkFigures = false;          // false for aloha-sim
  double meanReceivedPerKm = 0;         // over the section links, messages per km per minute
  std::array<double, 4> classShares{};  // links per legend class / section links
  double receivedPerMinute = 0;         // over the network
  std::vector<double> receivedPerKm;    // per section link
};

// A plot with its file name (without extension) and the caption the report gives it.
struct StudyCurvePlot {
  std::string name;
  std::string caption;
  CurvePlot plot;
};
struct StudyHistogram {
  std::string name;
  std::string caption;
  const Scenario* scenario = nullptr;
  HistogramPlot plot;
};

// The legend classes of the received-traffic maps, from the highest down, as study.csv names them.
inline constexpr std::array<const char*, 4> legendClassNames = {
    "above AID (2)", "ATM/IS to AID (1 to 2)", "TM/IS to ATM/IS (0.5 to 1)", "at most TM/IS (0.5)"};

// The curves, in the order of the analyses and of the keys. For aloha and polling: the mean over
// the links and the share of links in each class; for aloha-sim, whose received messages are
// counted per station, the received messages per minute over the network. A curve is a layout
// (and, where the study lists several values of other keys too, one combination of them); its
// points are the finished scenarios, in the order of the key's values.
std::vector<StudyCurvePlot> studyCurvePlots(const StudyFile& study,
                                            const std::vector<ScenarioFigures>& figures);

// A histogram for every finished scenario with link figures.
std::vector<StudyHistogram> studyHistograms(const StudyFile& study,
                                            const std::vector<ScenarioFigures>& figures);

// The keys an analysis uses that the study lists more than one value of.
std::vector<StudyKey> listedKeys(const StudyFile& study, Analysis analysis);

// "transmission.penetration_percent" as a plot's axis: its name and unit.
PlotAxis keyAxis(StudyKey key);

}  // namespace qelt::study
