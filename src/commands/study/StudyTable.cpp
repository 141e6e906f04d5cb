/*
 * Builds the header and the rows of the study table as plain strings. Both functions follow one
 * column order: four naming columns, one column per study key, twelve figures, then status and
 * message. Nothing checks a row against the header, so the two have to be changed together.
 */
#include "commands/study/StudyTable.h"

#include "commands/study/PlainNumber.h"

namespace qelt::study {

std::vector<std::string> studyTableHeader() {
  std::vector<std::string> header = {"scenario", "analysis", "network", "layout"};
  for (const StudyKeyInfo& info : studyKeys()) header.push_back(qualifiedName(info.key));
  for (const char* figure :
       {"section_links", "offered_msg_per_min", "received_msg_per_min", "received_share",
        "mean_received_msg_per_km_min", "median_received_msg_per_km_min", "links_above_aid",
        "links_atm_is", "links_tm_is", "links_below_tm_is", "stations", "channels", "status",
        "message"})
    header.emplace_back(figure);
  return header;
}

std::vector<std::string> studyTableRow(const StudyFile& study, const Scenario& scenario,
                                       const ScenarioSummary* summary, const std::string& status,
                                       const std::string& message) {
  std::vector<std::string> row = {scenario.id, std::string(analysisName(scenario.analysis)),
                                  study.network.name,
                                  study.layouts[static_cast<std::size_t>(scenario.layout)].name};
  // The values have to stand in the order of studyKeys(), from which the header takes these
  // columns.
  for (const auto& value : scenario.values) row.push_back(value ? plainNumber(*value) : "");
  if (summary) {
    const bool hasLinks = summary->hasLinkFigures;
    row.push_back(hasLinks ? std::to_string(summary->sectionLinks) : "");
    row.push_back(plainNumber(summary->offeredPerMinute));
    row.push_back(plainNumber(summary->receivedPerMinute));
    row.push_back(plainNumber(summary->receivedShare));
    row.push_back(hasLinks ? plainNumber(summary->meanReceivedPerKm) : "");
    row.push_back(hasLinks ? plainNumber(summary->medianReceivedPerKm) : "");
    // These cells fall under the four links_ columns of the header, so the order of the classes
    // counts.
    for (int count : summary->linksPerClass) row.push_back(hasLinks ? std::to_string(count) : "");
    row.push_back(std::to_string(summary->stations));
    row.push_back(scenario.analysis == Analysis::polling ? std::to_string(summary->channels) : "");
  } else {
    // Twelve empty cells, section_links to channels, keep status and message in their columns;
    // adding a figure means raising this number.
    row.resize(row.size() + 12);
  }
  row.push_back(status);
  row.push_back(message);
  return row;
}

}  // namespace qelt::study
