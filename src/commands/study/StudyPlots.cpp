/*
 * Builds the descriptions of a study's plots from the figures of its finished scenarios; nothing
 * is drawn or written here. studyCurvePlots makes one plot for each combination of analysis,
 * listed key and quantity, groups the scenarios into curves by a generated name and sorts each
 * curve by the key's value. studyHistograms makes one plot per scenario from its link values.
 * Scenarios that are not done are left out of both, so a partly finished study still gives the
 * plots it has figures for.
 */
#include "commands/study/StudyPlots.h"

#include <algorithm>
#include <map>

#include "commands/study/PlainNumber.h"

namespace qelt::study {

namespace {

const PlotAxis perKmAxis = {"received messages", "per km per minute"};

// What one plot shows of a scenario's figures.
struct Quantity {
  std::string nameSuffix;  // of the file name
  std::string title;
  PlotAxis axis;
  double (*valueOf)(const ScenarioFigures&);  // none for a class share
  int legendClass = -1;
};

// The class index has to be tested first: a class share carries a null valueOf, and calling it
// would crash.
double valueFor(const Quantity& quantity, const ScenarioFigures& figures) {
  if (quantity.legendClass >= 0)
    return figures.classShares[static_cast<std::size_t>(quantity.legendClass)];
  return quantity.valueOf(figures);
}

// The quantities are what multiply the plots: aloha-sim has one, the other analyses five (the mean
// and four class shares). A polling study that lists two keys can therefore give ten plots.
std::vector<Quantity> quantitiesOf(Analysis analysis) {
  if (analysis == Analysis::alohaSim) {
    return {{"received-per-minute",
             "received messages per minute",
             {"received messages", "per minute"},
             [](const ScenarioFigures& f) { return f.receivedPerMinute; }}};
  }
  std::vector<Quantity> quantities = {
      {"mean-received", "mean over the links", perKmAxis,
       [](const ScenarioFigures& f) { return f.meanReceivedPerKm; }}};
  // Index k ties together this suffix, legendClassNames and classShares, so all three must run
  // from the highest class down.
  const char* suffixes[] = {"share-above-aid", "share-atm-is", "share-tm-is", "share-below-tm-is"};
  for (int k = 0; k < 4; ++k) {
    Quantity share{suffixes[k],
                   std::string("share of links ") + legendClassNames[static_cast<std::size_t>(k)],
                   {"share of the links", ""},
                   nullptr,
                   k};
    quantities.push_back(share);
  }
  return quantities;
}

// Makes a key usable in a file name: "radio.frequency_mhz" becomes "radio-frequency-mhz". The
// table stays in the name, which keeps the two penetration_percent keys apart.
std::string fileKey(StudyKey key) {
  std::string name = qualifiedName(key);
  std::replace(name.begin(), name.end(), '.', '-');
  std::replace(name.begin(), name.end(), '_', '-');
  return name;
}

// The curve a scenario belongs to on the plot against `key`: its layout and the values of the
// other listed keys.
std::string curveName(const StudyFile& study, const Scenario& scenario,
                      const std::vector<StudyKey>& listed, StudyKey key) {
  // The name is also the grouping key, so whatever separates two curves must appear in it. With
  // two frequencies and two bit rates listed, the plot against frequency has two curves per
  // layout, one for each bit rate. The short key name is enough, because the keys that share one,
  // such as interval_s, are never used by the same analysis.
  std::string name = study.layouts[static_cast<std::size_t>(scenario.layout)].name;
  for (StudyKey other : listed) {
    if (other == key) continue;
    name += ", " + std::string(infoOf(other).name) + " " + plainNumber(valueOf(scenario, other));
  }
  return name;
}

}  // namespace

// A key with several values that this analysis does not use is left out, since it would give a
// plot with nothing varying along its axis. The result follows the order of the key table, not
// that of the study file.
std::vector<StudyKey> listedKeys(const StudyFile& study, Analysis analysis) {
  std::vector<StudyKey> keys;
  for (const StudyKeyInfo& info : studyKeys()) {
    if (usesKey(analysis, info.key) && study.values[static_cast<std::size_t>(info.key)].size() > 1)
      keys.push_back(info.key);
  }
  return keys;
}

PlotAxis keyAxis(StudyKey key) {
  return {qualifiedName(key), std::string(infoOf(key).unit)};
}

std::vector<StudyCurvePlot> studyCurvePlots(const StudyFile& study,
                                            const std::vector<ScenarioFigures>& figures) {
  std::vector<StudyCurvePlot> plots;
  for (Analysis analysis : study.analyses) {
    const std::vector<StudyKey> listed = listedKeys(study, analysis);
    for (StudyKey key : listed) {
      for (const Quantity& quantity : quantitiesOf(analysis)) {
        StudyCurvePlot plot;
        plot.name =
            std::string(analysisName(analysis)) + "-" + quantity.nameSuffix + "-by-" + fileKey(key);
        plot.plot.title = std::string(analysisName(analysis)) + ": " + quantity.title;
        plot.plot.x = keyAxis(key);
        plot.plot.y = quantity.axis;
        // The curves in the order their first scenario comes; points in the order of the values.
        std::vector<std::string> order;
        std::map<std::string, std::vector<std::pair<double, double>>> points;
        for (const ScenarioFigures& f : figures) {
          if (!f.isDone || f.scenario->analysis != analysis) continue;
          const std::string name = curveName(study, *f.scenario, listed, key);
          if (!points.contains(name)) order.push_back(name);
          points[name].emplace_back(valueOf(*f.scenario, key), valueFor(quantity, f));
        }
        // Without a finished scenario of this analysis there is no plot at all, rather than an
        // empty one.
        if (order.empty()) continue;
        for (const std::string& name : order) {
          std::vector<std::pair<double, double>>& curve = points[name];
          // Scenarios need not arrive with rising values: a list of 900, 400 would otherwise draw
          // the line backwards. Points with equal x keep the order of the figures.
          std::stable_sort(curve.begin(), curve.end(),
                           [](const auto& a, const auto& b) { return a.first < b.first; });
          PlotSeries series{name, {}, {}};
          for (const auto& [x, y] : curve) {
            series.x.push_back(x);
            series.y.push_back(y);
          }
          plot.plot.series.push_back(std::move(series));
        }
        // The caption has three forms: a share names its class, the mean says it is taken over the
        // section links, and the aloha-sim figure is given over the whole network.
        plot.caption =
            std::string(analysisName(analysis)) + ": " + axisTitle(plot.plot.y) +
            (quantity.legendClass >= 0
                 ? std::string(" in the class ") +
                       legendClassNames[static_cast<std::size_t>(quantity.legendClass)] +
                       " received messages per km per minute"
                 : std::string(quantity.legendClass < 0 && analysis != Analysis::alohaSim
                                   ? ", mean over the section links"
                                   : " over the network")) +
            " against " + axisTitle(plot.plot.x) + "; one curve per layout" +
            (listed.size() > 1 ? " and combination of the other listed parameters" : "") +
            ", each point one finished scenario.";
        plots.push_back(std::move(plot));
      }
    }
  }
  return plots;
}

std::vector<StudyHistogram> studyHistograms(const StudyFile& study,
                                            const std::vector<ScenarioFigures>& figures) {
  std::vector<StudyHistogram> histograms;
  for (const ScenarioFigures& f : figures) {
    // Aloha-sim scenarios drop out here because they have no link figures, and an empty list would
    // leave nothing to count.
    if (!f.isDone || !f.hasLinkFigures || f.receivedPerKm.empty()) continue;
    const Scenario& scenario = *f.scenario;
    StudyHistogram histogram;
    // Only the address is kept, so the scenarios behind the figures must outlive the returned
    // histograms.
    histogram.scenario = &scenario;
    histogram.name = "histogram-" + scenario.id;
    histogram.plot.title = "Scenario " + scenario.id + " (" +
                           std::string(analysisName(scenario.analysis)) + ", " +
                           study.layouts[static_cast<std::size_t>(scenario.layout)].name + ")";
    histogram.plot.value = perKmAxis;
    histogram.plot.count = {"number of section links", ""};
    histogram.plot.values = f.receivedPerKm;
    histogram.caption = "Received messages per km per minute of the " +
                        std::to_string(f.receivedPerKm.size()) + " section links of scenario " +
                        scenario.id + ": number of links in each of 20 equal bins.";
    histograms.push_back(std::move(histogram));
  }
  return histograms;
}

}  // namespace qelt::study
