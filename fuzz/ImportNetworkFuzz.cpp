// The import of a network: importNetwork on a ".net" and a ".hbt" file. The first line of the
// input is the name as netsel takes it from "filebib" (its first eight characters); then the two
// files. An import either fails and leaves home as it was, or makes a working directory whose
// files the loaders read back.
#include <filesystem>

#include "FuzzInput.h"
#include "messages/TransmissionParams.h"
#include "network/ImportNetwork.h"
#include "network/RoadNetwork.h"
#include "shell/DataFilePath.h"

using namespace qelt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const std::string name(input.takeLine().value_or("").substr(0, 8));
  const auto files = input.takeFiles(2);
  static const fuzz::ScratchDir dir;
  dir.clear();
  const std::string home = dir.path() + "home/";
  const std::string importDir = dir.path() + "import/";
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(importDir + "file");
  // Files are written only under a plain name: any other cannot become a file name here.
  if (isPlainName(name)) {
    const std::string bare = name.substr(0, name.find_last_not_of(' ') + 1);
    const std::string fileDir = "import/file/";
    dir.writeFiles({dataFilePath(fileDir, bare + ".net"), dataFilePath(fileDir, bare + ".hbt")},
                   files);
  }

  ImportedNetwork imported;
  if (!fuzz::readsOrFails([&] { imported = importNetwork(home, importDir, name); })) {
    fuzz::check(std::filesystem::is_empty(home), "a failed import left something in home");
    return 0;
  }
  fuzz::mustRead(
      [&] {
        const std::string& workDir = imported.workDir;
        const RoadNetwork network = loadRoadNetwork(workDir, ValueForm::real);
        fuzz::check(
            network.nodeCount() == imported.nodeCount && network.linkCount() == imported.linkCount,
            "the imported network reads back with other counts");
        loadControlValues(dataFilePath(workDir, "stuur.var"));
        loadOdMatrix(dataFilePath(workDir, "ODmatrix"), imported.nodeCount);
        readTransmitRecords(workDir);
      },
      "the files of an import do not read back");
  return 0;
}
