// study.csv: one row per scenario with its id, every parameter as a column (empty where its
// analysis does not use the key) and its figures, status and message.
#pragma once

#include <string>
#include <vector>

#include "commands/study/ScenarioAnalysis.h"
#include "commands/study/StudyFile.h"
#include "commands/study/StudyScenarios.h"

namespace qelt::study {

// Status texts of a row.
inline constexpr const char* statusDone = "done";
inline constexpr const char* statusFailed = "failed";
inline constexpr const char* statusMissing = "not run";

std::vector<std::string> studyTableHeader();

// The row of a scenario; `summary` is left out (empty figures) when the scenario failed or did not
// run.
std::vector<std::string> studyTableRow(const StudyFile& study, const Scenario& scenario,
                                       const ScenarioSummary* summary, const std::string& status,
                                       const std::string& message);

}  // namespace qelt::study
