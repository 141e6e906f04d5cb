/*
 * Runs the last two steps of the demo through the same functions as the commands it names:
 * runExport on the sample network, then study::runStudy on a study file written just before. The
 * first nonzero status ends the run and is passed on. The study file has a relative name, so
 * `home` must be the current directory; the parameter itself only builds the paths in the closing
 * message.
 */
#include "commands/DemoEnding.h"

#include <cstdio>

#include "commands/export/ExportCommand.h"
#include "commands/study/StudyCommand.h"
#include "network/SampleNetwork.h"
#include "shell/DataWriter.h"
#include "shell/FatalError.h"

namespace qelt {

namespace fs = std::filesystem;

int endDemoTour(const fs::path& home, int threads) {
  const std::string network(sampleNetworkName);
  std::printf("qelt demo: the tour's results exported, as qelt export %s does:\n", network.c_str());
  // Flushed so that this heading comes out before anything the export prints by another way, such
  // as standard error.
  std::fflush(stdout);
  if (const int status = runExport({network}); status != 0) return status;

  const std::string studyFile = "sample-study.toml";
  try {
    DataWriter file(studyFile);
    file.writeText(sampleStudyText(), Separator::tight);
    // Closed before runStudy opens the same file by name.
    file.close();
  } catch (const FatalError& error) {
    std::fprintf(stderr, "qelt demo: %s\n", error.what());
    return 1;
  }
  std::printf("qelt demo: the example study over the network of the tour, as qelt study %s does:\n",
              studyFile.c_str());
  std::fflush(stdout);
  std::vector<std::string> studyArgs = {studyFile};
  // Zero or a negative count leaves the option out, and the study then chooses for itself.
  if (threads > 0) studyArgs.insert(studyArgs.end(), {"--threads", std::to_string(threads)});
  if (const int status = study::runStudy(studyArgs); status != 0) return status;
  std::printf(
      "qelt demo: the exported results are in\n  %s\n"
      "and the study's report, one page for any browser, is\n  %s\n",
      (home / network / "export").c_str(), (home / "sample-study" / "report.html").c_str());
  return 0;
}

}  // namespace qelt
