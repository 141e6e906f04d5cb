// The end of the headless demo tour: the tour's results exported, and the example study run over
// the network the tour imported, with its report.
#pragma once

#include <filesystem>
#include <string>

namespace qelt {

// The example study over the sample network (examples/sample-study.toml), bundled.
const std::string& sampleStudyText();

// In the tour's home `home` (the current directory): `qelt export` of the sample network's
// working directory into its "export" folder, then the example study written to
// "sample-study.toml" and run into "sample-study"; says where the report is. Returns the exit
// status of the first that failed, or 0.
int endDemoTour(const std::filesystem::path& home, int threads);

}  // namespace qelt
