// The TNTP import: importTntp on a network, a trip and a node file, then netsel's import of the
// files it wrote. The first line of the input gives the conversion options: the coordinates
// ("detect", "lonLat" or "planar"), km per coordinate, the length unit ("none", "km", "m", "mi",
// "ft") and minutes per time unit, e.g. "detect 0 km 1"; then the three files (without the
// third the nodes are laid out, which takes time in the square of the nodes: inputs of more
// than 60 nodes are skipped then). What importTntp accepts, netsel must import, and the network
// must read back as converted.
#include <filesystem>
#include <sstream>

#include "FuzzInput.h"
#include "network/ImportNetwork.h"
#include "network/RoadNetwork.h"
#include "network/TntpImport.h"
#include "shell/DataFilePath.h"

using namespace qelt;

namespace {

bool parseOptions(std::string_view line, TntpConversionOptions& options) {
  std::istringstream in{std::string(line)};
  std::string coordinates;
  std::string unit;
  if (!(in >> coordinates >> options.kmPerCoordinate >> unit >> options.minutesPerTimeUnit))
    return false;
  if (coordinates == "detect")
    options.coordinates = TntpCoordinates::detect;
  else if (coordinates == "lonLat")
    options.coordinates = TntpCoordinates::lonLat;
  else if (coordinates == "planar")
    options.coordinates = TntpCoordinates::planar;
  else
    return false;
  const std::pair<const char*, TntpLengthUnit> units[] = {{"none", TntpLengthUnit::none},
                                                          {"km", TntpLengthUnit::km},
                                                          {"m", TntpLengthUnit::m},
                                                          {"mi", TntpLengthUnit::mi},
                                                          {"ft", TntpLengthUnit::ft}};
  for (const auto& [name, value] : units) {
    if (unit == name) {
      options.lengthUnit = value;
      return true;
    }
  }
  return false;
}

constexpr int mostLaidOutNodes = 60;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  TntpImportRequest request;
  if (!parseOptions(input.takeLine().value_or(""), request.options)) return -1;
  const auto files = input.takeFiles(3);
  static const fuzz::ScratchDir dir;
  dir.clear();
  dir.writeFiles({"net.tntp", "trips.tntp", "nodes.tntp"}, files);
  request.home = dir.path() + "home/";
  request.name = "fuzzed";
  request.netPath = dir.path() + "net.tntp";
  request.tripsPath = dir.path() + "trips.tntp";
  if (files.size() >= 3) request.nodesPath = dir.path() + "nodes.tntp";
  std::filesystem::create_directory(request.home);
  dir.write("home/instel", request.home + "\r\n" + dir.path() + "import/\r\n");
  if (request.nodesPath.empty()) {
    TntpNetwork network;
    try {
      network = readTntpNetwork(request.netPath);
    } catch (const FatalError&) {
    }
    if (network.nodeCount > mostLaidOutNodes) return -1;
  }

  TntpImportResult imported;
  if (!fuzz::readsOrFails([&] { imported = importTntp(request); })) {
    fuzz::check(!fuzz::exists(dir.path() + "import/file/fuzzed.net") &&
                    !fuzz::exists(request.home + "filebib"),
                "a refused TNTP import wrote files");
    return 0;
  }
  fuzz::mustRead(
      [&] {
        const ImportedNetwork network =
            importNetwork(request.home, dir.path() + "import/", "fuzzed");
        const RoadNetwork& converted = imported.conversion.network;
        fuzz::check(network.nodeCount == converted.nodeCount() &&
                        network.linkCount == converted.linkCount(),
                    "netsel imports the TNTP network with other counts");
        loadRoadNetwork(network.workDir, ValueForm::integer16);
        loadOdMatrix(dataFilePath(network.workDir, "ODmatrix"), network.nodeCount);
      },
      "netsel cannot import what the TNTP import wrote");
  return 0;
}
