// The report's parts, read from the scenario directories, drawn, and put on one page.
#include "commands/study/StudyReport.h"

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "commands/export/GeoJson.h"
#include "commands/export/ResultFiles.h"
#include "commands/export/ScenarioMaps.h"
#include "commands/plots/CairoImage.h"
#include "commands/study/CsvText.h"
#include "commands/study/PlainNumber.h"
#include "commands/study/StepCache.h"
#include "commands/study/StudyPlots.h"
#include "commands/study/StudyTable.h"
#include "shell/FatalError.h"

namespace qelt::study {

namespace fs = std::filesystem;

namespace {

// One CSV file of a scenario: its header and rows.
struct CsvFile {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;

  // The column named `name`, or none.
  std::optional<std::size_t> column(const std::string& name) const {
    for (std::size_t c = 0; c < header.size(); ++c)
      if (header[c] == name) return c;
    return std::nullopt;
  }
};

// Gives nothing when the file can't be opened or has no first line, so callers test the result
// before using it. A file with a header alone gives a CsvFile with empty rows. Blank lines are
// skipped and take no place in rows.
std::optional<CsvFile> readCsv(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  CsvFile file;
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  file.header = csvFields(line);
  while (std::getline(in, line)) {
    if (!line.empty()) file.rows.push_back(csvFields(line));
  }
  return file;
}

// Takes the result of column() unchecked: a missing column or a row too short for it counts as 0.
// An empty cell or one without a number gives 0 as well, since strtod then converts nothing.
double number(const std::vector<std::string>& row, std::optional<std::size_t> column) {
  if (!column || *column >= row.size()) return 0;
  return std::strtod(row[*column].c_str(), nullptr);
}

// Everything the report takes from one scenario directory.
struct ScenarioReport {
  ScenarioFigures figures;
  std::vector<std::string> row;  // of study.csv
  MapStations stations;
  // Index 0 is a filler, so that the index is the link number; it stays empty when links.csv is
  // not read.
  std::vector<float> receivedPerKm;  // 1..L'
};

// Decides first whether the scenario is finished, and reads the station and link files only then.
// An unfinished one comes back with just its table row, which is why later steps test isDone
// before they use its figures, maps or files.
ScenarioReport readScenario(const StudyFile& study, const Scenario& scenario, const fs::path& dir) {
  ScenarioReport report;
  // Keeps the address of the caller's scenario, not a copy, so the scenarios must stay in place as
  // long as the report is in use.
  report.figures.scenario = &scenario;
  const std::optional<CsvFile> result = readCsv(dir / "result.csv");
  std::error_code error;
  // With an error_code, exists reports a failed query as false instead of throwing, so the
  // scenario then counts as unfinished.
  const bool isComplete = fs::exists(dir / completionMark, error);
  if (result && !result->rows.empty()) report.row = result->rows[0];
  const auto status = result ? result->column("status") : std::nullopt;
  // Both signs are needed: the completion mark in the directory and the done status in the row of
  // result.csv. The range test on the row comes before the cell is read, because a row can be
  // shorter than the header.
  report.figures.isDone =
      isComplete && status && *status < report.row.size() && report.row[*status] == statusDone;
  if (!report.figures.isDone) {
    // A row that says done without the completion mark can't be believed, so it is replaced by a
    // row with the missing status, as is an absent or empty result. A row with another status is
    // kept, so the table shows what it recorded.
    if (!result || report.row.empty() || (status && report.row[*status] == statusDone))
      report.row = studyTableRow(study, scenario, nullptr, statusMissing, "");
    return report;
  }
  ScenarioFigures& f = report.figures;
  const std::vector<std::string>& row = report.row;
  // The simulation counts messages per station and not per link, so links.csv is read further down
  // only when this is set.
  f.hasLinkFigures = scenario.analysis != Analysis::alohaSim;
  f.receivedPerMinute = number(row, result->column("received_msg_per_min"));
  f.meanReceivedPerKm = number(row, result->column("mean_received_msg_per_km_min"));
  const double links = number(row, result->column("section_links"));
  const char* classColumns[] = {"links_above_aid", "links_atm_is", "links_tm_is",
                                "links_below_tm_is"};
  // Turns counts into shares of all section links: 50 links of a class among 200 give 0.25.
  // Without links every share is 0, which avoids a division by zero.
  for (std::size_t k = 0; k < 4; ++k)
    f.classShares[k] = links > 0 ? number(row, result->column(classColumns[k])) / links : 0;

  if (const auto stations = readCsv(dir / "stations.csv")) {
    const auto channel = stations->column("channel");
    for (const auto& line : stations->rows) {
      MapStation station;
      station.number = static_cast<int>(number(line, stations->column("station")));
      station.at = {static_cast<float>(number(line, stations->column("x_map"))),
                    static_cast<float>(number(line, stations->column("y_map")))};
      station.r10Km = static_cast<float>(number(line, stations->column("r10_km")));
      station.r90Km = static_cast<float>(number(line, stations->column("r90_km")));
      // The channel is set for polling only, and only from a filled cell; otherwise the station
      // keeps the default of MapStation, where number() would have put a 0.
      if (scenario.analysis == Analysis::polling && channel && !line[*channel].empty())
        station.channel = static_cast<float>(number(line, channel));
      report.stations.stations.push_back(station);
    }
  }
  if (f.hasLinkFigures) {
    if (const auto linkFile = readCsv(dir / "links.csv")) {
      const auto density = linkFile->column("received_msg_per_km_min");
      const auto served = linkFile->column("station");
      // The lists used by the maps start with a filler, the one in the figures does not. The first
      // row of links.csv thus lands at index 1 of report.receivedPerKm and cellOfLink, but at
      // index 0 of f.receivedPerKm.
      report.receivedPerKm.assign(1, 0);
      // Without a station column the list stays wholly empty, filler included, rather than naming
      // a station for each link.
      if (served) report.stations.cellOfLink.assign(1, 0);
      for (const auto& line : linkFile->rows) {
        const double value = number(line, density);
        report.receivedPerKm.push_back(static_cast<float>(value));
        f.receivedPerKm.push_back(value);
        if (served) report.stations.cellOfLink.push_back(static_cast<int>(number(line, served)));
      }
    }
  }
  return report;
}

std::string base64(const std::string& bytes) {
  // Every started group of 3 bytes becomes 4 characters, and EVP_EncodeBlock writes a closing NUL
  // after them, hence the extra 1. For 5 bytes that is 4 * 2 + 1 = 9 places.
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                     reinterpret_cast<const unsigned char*>(bytes.data()),
                                     static_cast<int>(bytes.size()));
  // The returned length leaves out the NUL, so this cuts it off: 9 places become 8 characters.
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// Replaces the double quote too, so the result fits in an attribute between double quotes, as
// figureHtml uses it, and not just in running text. Single quotes pass unchanged.
std::string escaped(const std::string& text) {
  std::string html;
  for (char c : text) {
    switch (c) {
      case '&':
        html += "&amp;";
        break;
      case '<':
        html += "&lt;";
        break;
      case '>':
        html += "&gt;";
        break;
      case '"':
        html += "&quot;";
        break;
      default:
        html += c;
    }
  }
  return html;
}

// A picture of the report: written as SVG (and PNG) under its folder, shown inline as its SVG.
struct Figure {
  std::string folder;
  std::string name;
  std::string caption;
  Drawing drawing;
  bool withPng = true;
  std::string svg;  // once drawn
};

// The pictures of the report, drawn at the end on a few threads: cairo's files take their time,
// and each picture is drawn and written on its own.
class FigureSet {
 public:
  explicit FigureSet(fs::path outDir) : outDir_(std::move(outDir)) {}

  // Only stores the picture; nothing is drawn before drawAll. Whatever the drawing captured by
  // reference must therefore live until drawAll has returned. The index handed back stays valid,
  // since pictures are never removed or reordered.
  std::size_t add(std::string folder, std::string name, std::string caption, Drawing drawing,
                  bool withPng) {
    figures_.push_back(
        {std::move(folder), std::move(name), std::move(caption), std::move(drawing), withPng, ""});
    return figures_.size() - 1;
  }

  void drawAll(int threads) {
    // The folders are made before a thread starts, so the workers have only files to write.
    for (const Figure& figure : figures_) fs::create_directories(outDir_ / figure.folder);
    // Each next++ hands out a different index, so no two workers touch the same Figure and the
    // pictures need no lock. A worker that finishes early simply takes the next index, which
    // spreads slow and quick pictures evenly.
    std::atomic<std::size_t> next{0};
    std::mutex failureMutex;
    std::optional<FatalError> failure;
    {
      std::vector<std::jthread> pool;
      // Never more workers than pictures, and at least one even for a thread count of 0 or less.
      // Without pictures that one worker gets index 0, finds it past the end and stops.
      const int workers = std::max(1, std::min(threads, static_cast<int>(figures_.size())));
      for (int w = 0; w < workers; ++w) {
        pool.emplace_back([&] {
          for (std::size_t k = next++; k < figures_.size(); k = next++) {
            try {
              draw(figures_[k]);
            } catch (const FatalError& error) {
              // The first failure to get the lock is kept and later ones are dropped. The workers
              // go on with the remaining pictures, so a failure does not stop those from being
              // written.
              const std::lock_guard lock(failureMutex);
              if (!failure) failure = error;
            }
          }
        });
      }
    }
    // The block above has ended and its jthreads have joined, so failure can be read without the
    // lock. Throwing here passes the error to the caller's thread, where it can be caught.
    if (failure) throw *failure;
  }

  const Figure& operator[](std::size_t k) const { return figures_[k]; }

  int fileCount() const {
    int count = 0;
    for (const Figure& figure : figures_) count += figure.withPng ? 2 : 1;
    return count;
  }

 private:
  // Runs the drawing once per format, so twice for a picture with a PNG; a drawing must therefore
  // give the same picture each time it is called. The SVG text is kept for the page as well as
  // written.
  void draw(Figure& figure) {
    const std::string what = figure.folder + "/" + figure.name;
    figure.svg = renderImage(ImageFormat::svg, figure.drawing, what);
    writeTextFile(outDir_ / figure.folder / (figure.name + ".svg"), figure.svg);
    if (figure.withPng) {
      writeTextFile(outDir_ / figure.folder / (figure.name + ".png"),
                    renderImage(ImageFormat::png, figure.drawing, what));
    }
  }

  fs::path outDir_;
  std::deque<Figure> figures_;
};

// Embeds the SVG as a base64 data URI, so the page shows it without the files beside it. The svg
// text is empty until drawAll has run, so this must come after it.
std::string figureHtml(const Figure& figure) {
  return "<figure><img alt=\"" + escaped(figure.caption) + "\" src=\"data:image/svg+xml;base64," +
         base64(figure.svg) + "\"><figcaption>" + escaped(figure.caption) +
         "</figcaption></figure>\n";
}

std::string layoutName(const StudyFile& study, const Scenario& scenario) {
  return study.layouts[static_cast<std::size_t>(scenario.layout)].name;
}

// Gives plain text, not HTML: writeStudyReport escapes it for the page, while addScenarioMaps
// hands it on unescaped for the maps. The keys shown are those listedKeys gives for the analysis.
std::string scenarioLabel(const StudyFile& study, const Scenario& scenario) {
  std::string label =
      std::string(analysisName(scenario.analysis)) + ", layout " + layoutName(study, scenario);
  for (StudyKey key : listedKeys(study, scenario.analysis))
    label += ", " + qualifiedName(key) + " " + plainNumber(valueOf(scenario, key));
  return label;
}

// The maps of a finished scenario, drawn over the files of its directory (`files`, which must
// outlive the figures). The maps are SVG only: the report shows them, and a map's PNG is the
// export's to make.
std::vector<std::size_t> addScenarioMaps(const StudyFile& study, const ScenarioReport& report,
                                         const ResultFiles& files, FigureSet& figures) {
  const Scenario& scenario = *report.figures.scenario;
  std::vector<std::size_t> added;
  // Without a scale in km no map is made at all, and the scenario's part of the page has only its
  // label and any histogram.
  if (!files.hasKmScale()) return added;
  const ScenarioMapText text{"Scenario " + scenario.id, scenarioLabel(study, scenario)};
  const std::string stationsText =
      "its stations (markers) with their circles of R10 and R90, the radii in km of reception "
      "probability 0.9 and 0.1";
  // A second name for the member of report, not a copy. The drawings below capture it by reference
  // and so depend on report, which outlives this call. The local text would not, so they capture
  // that by value.
  const MapStations& stations = report.stations;
  // A simulation has no figures per link to colour, so it gets the traffic map or, without link
  // traffic, no map.
  if (scenario.analysis == Analysis::alohaSim) {
    if (files.linkTraffic) {
      added.push_back(figures.add(
          "maps", scenario.id + "-traffic",
          "Scenario " + scenario.id +
              ": the traffic state of the assignment (bands by flow in vehicles per hour, "
              "filled by flow/capacity) with " +
              stationsText + ". The simulation counts received messages per station, not per link.",
          [&files, &stations, text](cairo_t* cr) {
            drawScenarioTrafficMap(cr, files, stations, text);
          },
          false));
    }
    return added;
  }
  if (!files.sections) return added;
  added.push_back(figures.add(
      "maps", scenario.id + "-received",
      "Scenario " + scenario.id +
          ": received messages per km per minute of each section link, in the classes of the "
          "received-traffic legend, with " +
          stationsText + ".",
      [&files, &report, text](cairo_t* cr) {
        drawScenarioReceivedMap(cr, files, report.receivedPerKm, report.stations, text);
      },
      false));
  // Polling is the analysis that has this second map, added after the received one, so the page
  // shows them in that order.
  if (scenario.analysis == Analysis::polling) {
    added.push_back(figures.add(
        "maps", scenario.id + "-cells",
        "Scenario " + scenario.id +
            ": the polling cells, each section link in the colour of the frequency channel of "
            "the station serving it, with " +
            stationsText + ".",
        [&files, &stations, text](cairo_t* cr) { drawScenarioCellMap(cr, files, stations, text); },
        false));
  }
  return added;
}

const char* pageStyle =
    "body{font-family:sans-serif;margin:2em;max-width:70em;color:#222}"
    "table{border-collapse:collapse;font-size:0.85em;margin:1em 0}"
    "td,th{border:1px solid #bbb;padding:0.2em 0.5em;text-align:right}"
    "th{background:#eee}td.t{text-align:left}"
    "figure{margin:1.5em 0}img{width:100%;max-width:960px;height:auto;border:1px solid #ccc}"
    "figcaption{font-size:0.9em;color:#444;max-width:960px}";

// The class t makes a cell left-aligned through pageStyle; cells without it are right-aligned as
// numbers. The text is escaped here, so callers pass it raw.
std::string cell(const std::string& text, bool isText) {
  return std::string(isText ? "<td class=\"t\">" : "<td>") + escaped(text) + "</td>";
}

std::string parametersHtml(const StudyFile& study) {
  std::string html = "<h2>Parameters</h2>\n<p>Network <b>" + escaped(study.network.name) + "</b>" +
                     (study.network.isImport ? " (imported as netsel imports it)" : "") +
                     "; analyses:";
  for (Analysis analysis : study.analyses) html += " " + std::string(analysisName(analysis));
  html +=
      ".</p>\n<table><tr><th>parameter</th><th>unit</th><th>values</th>"
      "<th>used by</th></tr>\n";
  for (const StudyKeyInfo& info : studyKeys()) {
    std::string users;
    for (Analysis analysis : study.analyses)
      if (usesKey(analysis, info.key))
        users += (users.empty() ? "" : ", ") + std::string(analysisName(analysis));
    // A key that none of the study's analyses uses gets no row.
    if (users.empty()) continue;
    std::string values;
    for (float value : study.values[static_cast<std::size_t>(info.key)])
      values += (values.empty() ? "" : ", ") + plainNumber(value);
    html += "<tr>" + cell(qualifiedName(info.key), true) + cell(std::string(info.unit), true) +
            cell(values, false) + cell(users, true) + "</tr>\n";
  }
  html +=
      "</table>\n<table><tr><th>layout</th><th>station</th><th>x (map units)</th>"
      "<th>y (map units)</th><th>antenna height (m)</th><th>gain</th><th>channel "
      "(polling)</th></tr>\n";
  for (const StudyLayout& layout : study.layouts) {
    for (std::size_t j = 0; j < layout.stations.size(); ++j) {
      const StudyStation& station = layout.stations[j];
      // The layout's name stands only in the row of its first station, and the stations are
      // numbered from 1.
      html += "<tr>" + cell(j == 0 ? layout.name : "", true) + cell(std::to_string(j + 1), false) +
              cell(plainNumber(station.x), false) + cell(plainNumber(station.y), false) +
              cell(plainNumber(station.heightM), false) + cell(plainNumber(station.gain), false) +
              cell(plainNumber(station.channel), false) + "</tr>\n";
    }
  }
  return html + "</table>\n";
}

// The results table: study.csv without the parameters every scenario shares.
std::string resultsHtml(const StudyFile& study, const std::vector<ScenarioReport>& reports) {
  const std::vector<std::string> header = studyTableHeader();
  std::vector<bool> shown(header.size(), true);
  // The key columns follow the first four columns of the table in the order of StudyKey, so a key
  // with enum value 2 is in column 4 + 2 = 6. This must agree with studyTableHeader and
  // studyTableRow, or the wrong columns are hidden.
  const std::size_t firstKey = 4;
  for (const StudyKeyInfo& info : studyKeys()) {
    const std::size_t c = firstKey + static_cast<std::size_t>(info.key);
    // A key's column is shown when at least one analysis of the study uses it and it has more than
    // one value. A key with three values that only an unselected analysis uses stays hidden.
    bool isListed = false;
    for (Analysis analysis : study.analyses)
      if (usesKey(analysis, info.key) &&
          study.values[static_cast<std::size_t>(info.key)].size() > 1)
        isListed = true;
    shown[c] = isListed;
  }
  shown[2] = false;  // the network, the same in every row
  std::string html =
      "<h2>Results</h2>\n<p>One row per scenario, as in study.csv (the parameters with a single "
      "value are in the table above). Messages per minute over the network; received messages "
      "per km per minute over the section links; links counted per class of the "
      "received-traffic legend (AID 2, ATM/IS 1, TM/IS 0.5 messages per km per minute).</p>\n"
      "<table><tr>";
  for (std::size_t c = 0; c < header.size(); ++c)
    if (shown[c]) html += "<th>" + escaped(header[c]) + "</th>";
  html += "</tr>\n";
  for (const ScenarioReport& report : reports) {
    html += "<tr>";
    // Stops at the end of the shorter of header and row, since a row read from result.csv need not
    // be as long as the header.
    for (std::size_t c = 0; c < header.size() && c < report.row.size(); ++c) {
      if (!shown[c]) continue;
      std::string text = report.row[c];
      // Rounds only the figures between the keys and the last two columns, to four significant
      // digits: 1234.56 becomes 1235 and 0.123456 becomes 0.1235. An empty cell is left alone,
      // because strtod would turn it into a 0.
      if (!text.empty() && c >= firstKey + studyKeyCount && c + 2 < header.size()) {
        char rounded[32];
        std::snprintf(rounded, sizeof rounded, "%.4g", std::strtod(text.c_str(), nullptr));
        text = rounded;
      }
      html += cell(text, c < firstKey || c + 2 >= header.size());
    }
    html += "</tr>\n";
  }
  return html + "</table>\n";
}

}  // namespace

// Works in three stages: read all scenarios, collect every picture, then draw them together and
// build the page from the drawn SVG. The drawings refer to reports, curves, histograms and
// scenarioFiles, so none of these may change or go away before drawAll returns.
int writeStudyReport(const StudyFile& study, const std::vector<Scenario>& scenarios,
                     const fs::path& outDir, int threads) {
  std::vector<ScenarioReport> reports;
  for (const Scenario& scenario : scenarios)
    reports.push_back(readScenario(study, scenario, outDir / "scenarios" / scenario.id));
  std::vector<ScenarioFigures> scenarioFigures;
  for (const ScenarioReport& report : reports) scenarioFigures.push_back(report.figures);

  FigureSet figures(outDir);
  const std::vector<StudyCurvePlot> curves = studyCurvePlots(study, scenarioFigures);
  std::vector<std::size_t> plotFigures;
  for (const StudyCurvePlot& plot : curves) {
    // Captures the element of curves by reference; that vector is complete before this loop and
    // does not grow afterwards.
    plotFigures.push_back(figures.add(
        "plots", plot.name, plot.caption, [&plot](cairo_t* cr) { drawCurvePlot(cr, plot.plot); },
        true));
  }
  const std::vector<StudyHistogram> histograms = studyHistograms(study, scenarioFigures);

  // Per finished scenario: its files, its maps and its histogram.
  std::deque<ResultFiles> scenarioFiles;
  // Keyed by the address of the scenario, so a histogram joins the maps of its scenario only when
  // it carries the same pointer.
  std::map<const Scenario*, std::vector<std::size_t>> scenarioFigureList;
  int geoJsonFiles = 0;
  for (const ScenarioReport& report : reports) {
    if (!report.figures.isDone) continue;
    const Scenario& scenario = *report.figures.scenario;
    // A deque keeps references to its elements valid when more are added at the end. The maps hold
    // such references while later scenarios are still being read, which a growing vector would
    // break.
    scenarioFiles.push_back(readResultFiles(directoryText(outDir / "scenarios" / scenario.id)));
    const ResultFiles& files = scenarioFiles.back();
    scenarioFigureList[&scenario] = addScenarioMaps(study, report, files, figures);
    if (files.geoReference && files.hasKmScale()) {
      // This file is written at once, before drawAll makes the folders of the pictures, so its
      // folder has to be made here.
      fs::create_directories(outDir / "maps");
      writeGeoJsonFile((outDir / "maps" / (scenario.id + "-stations.geojson")).string(),
                       stationsGeoJson(report.stations, *files.geoReference, files.control));
      ++geoJsonFiles;
    }
  }
  for (const StudyHistogram& histogram : histograms) {
    // Added after the maps, so the histogram comes last among the scenario's pictures.
    scenarioFigureList[histogram.scenario].push_back(figures.add(
        "plots", histogram.name, histogram.caption,
        [&histogram](cairo_t* cr) { drawHistogram(cr, histogram.plot); }, true));
  }
  // Every picture has to be added by now, and figureHtml may be used only from here on.
  figures.drawAll(threads);

  std::string plotsHtml;
  for (std::size_t k : plotFigures) plotsHtml += figureHtml(figures[k]);
  std::string scenariosHtml;
  int finished = 0;
  for (const ScenarioReport& report : reports) {
    if (!report.figures.isDone) continue;
    ++finished;
    const Scenario& scenario = *report.figures.scenario;
    scenariosHtml += "<h3 id=\"s" + scenario.id + "\">Scenario " + scenario.id + "</h3>\n<p>" +
                     escaped(scenarioLabel(study, scenario)) + "</p>\n";
    for (std::size_t k : scenarioFigureList[&scenario]) scenariosHtml += figureHtml(figures[k]);
  }

  const std::string name = study.path.stem().string();
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>qelt study " +
      escaped(name) + "</title>\n<style>" + pageStyle +
      "</style>\n</head>\n<body>\n<h1>qelt study " + escaped(name) + "</h1>\n<p>" +
      std::to_string(scenarios.size()) + " scenarios, " + std::to_string(finished) +
      " finished. The tables are study.csv and the CSV files of each scenario's directory under "
      "scenarios/; the plots are also in plots/ as SVG and PNG, the maps in maps/ as SVG" +
      (geoJsonFiles > 0 ? ", with each scenario's stations in WGS84 longitude and latitude and "
                          "their radii in km as maps/ID-stations.geojson"
                        : "") +
      ".</p>\n";
  html += parametersHtml(study) + resultsHtml(study, reports);
  html += "<h2>Plots</h2>\n";
  html += plotsHtml.empty() ? "<p>No parameter has more than one value: there are no curves.</p>\n"
                            : plotsHtml;
  html += "<h2>Scenarios</h2>\n" + scenariosHtml + "</body>\n</html>\n";
  writeTextFile(outDir / "report.html", html);
  // Counts the pictures' files, the GeoJSON files and report.html itself. Two plots with PNG,
  // three maps and one GeoJSON file give 4 + 3 + 1 + 1 = 9.
  return figures.fileCount() + geoJsonFiles + 1;
}

}  // namespace qelt::study
