// A working directory's network: loadRoadNetwork ("knopen", "schakels") and
// loadSectionedNetwork (the same two files as "knopen.sec", "schakels.sec") in both value forms.
// The input holds the two files.
#include "FuzzInput.h"
#include "network/RoadNetwork.h"

using namespace qelt;

namespace {

void checkNetwork(const RoadNetwork& network) {
  for (int l = 1; l <= network.linkCount(); ++l) {
    const Link& link = network.links[l];
    fuzz::check(link.from >= 1 && link.from <= network.nodeCount() && link.to >= 1 &&
                    link.to <= network.nodeCount(),
                "a link end is not a node of the network");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const auto files = input.takeFiles(2);
  static const fuzz::ScratchDir dir;
  dir.clear();
  dir.writeFiles({"knopen", "schakels"}, files);
  dir.writeFiles({"knopen.sec", "schakels.sec"}, files);

  for (const ValueForm form : {ValueForm::real, ValueForm::integer16}) {
    fuzz::readsOrFails([&] { checkNetwork(loadRoadNetwork(dir.path(), form)); });
    fuzz::readsOrFails([&] { checkNetwork(loadSectionedNetwork(dir.path(), form)); });
  }
  return 0;
}
