// The assignment's network and trips: loadAssignmentNetwork on "knopen" and "schakels" with its
// node-pair table, and the demand table of "ODmatrix" (the three files of the input). Every
// link's pair finds a link on the same pair, the last given.
#include "FuzzInput.h"
#include "shell/DataFilePath.h"
#include "traffic/AssignmentNetwork.h"

using namespace qelt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const auto files = input.takeFiles(3);
  static const fuzz::ScratchDir dir;
  dir.clear();
  dir.writeFiles({"knopen", "schakels", "odmatrix"}, files);

  AssignmentNetwork network;
  if (!fuzz::readsOrFails([&] { network = loadAssignmentNetwork(dir.path()); })) return 0;
  for (int i = 1; i <= network.linkCount; ++i) {
    const int found = network.linkTable.link(network.from[i], network.to[i]);
    fuzz::check(
        found >= i && network.from[found] == network.from[i] && network.to[found] == network.to[i],
        "a link's node pair finds no link, or one of another pair");
  }
  fuzz::readsOrFails([&] {
    const DemandTable demand(loadOdMatrix(dataFilePath(dir.path(), "ODmatrix"), network.nodeCount));
    for (int origin = 1; origin <= demand.nodeCount(); ++origin)
      fuzz::check(demand.row(origin)[0] == 0, "a demand row does not start with 0");
  });
  return 0;
}
