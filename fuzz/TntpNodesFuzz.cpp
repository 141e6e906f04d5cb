// TNTP node files: readTntpNodes. The first line of the input is the node count of the network
// (a stated <NUMBER OF NODES>: 1 or more); then the node file.
#include <climits>

#include "FuzzInput.h"
#include "network/TntpImport.h"

using namespace qelt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const auto nodeCount = input.takeWholeNumber(1, INT_MAX);
  if (!nodeCount) return -1;
  const auto files = input.takeFiles(1);
  static const fuzz::ScratchDir dir;
  dir.clear();
  dir.writeFiles({"nodes.tntp"}, files);

  fuzz::readsOrFails([&] {
    const TntpNodes nodes = readTntpNodes(dir.path() + "nodes.tntp", static_cast<int>(*nodeCount));
    fuzz::check(nodes.coordinates.size() == static_cast<std::size_t>(*nodeCount) + 1,
                "the node file does not give every node");
  });
  return 0;
}
