// The study's report: its plots (plots/, SVG and PNG), the maps of its scenarios (maps/, SVG,
// with the stations as GeoJSON where the network has a geographic reference) and report.html, one
// self-contained page with the parameters, the results table, the plots and the maps.
#pragma once

#include <filesystem>
#include <vector>

#include "commands/study/StudyFile.h"
#include "commands/study/StudyScenarios.h"

namespace qelt::study {

// Writes the report of `scenarios` from their directories under `outDir`; scenarios that are not
// finished appear in the table only. Everything written depends on the study's inputs alone: no
// date, no absolute path, the same bytes for any thread count and after a resume. Returns the
// number of files written; a failure is a FatalError. The pictures are drawn on `threads` threads.
int writeStudyReport(const StudyFile& study, const std::vector<Scenario>& scenarios,
                     const std::filesystem::path& outDir, int threads);

}  // namespace qelt::study
