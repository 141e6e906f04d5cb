// "knopen" / "knopen.sec": loadNodes in both value forms.
#include <cmath>

#include "FuzzInput.h"
#include "network/RoadNetwork.h"

using namespace qelt;

// Both value forms read the same file, each in its own readsOrFails, so a refusal in one still
// lets the other run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const auto files = input.takeFiles(1);
  static const fuzz::ScratchDir dir;
  dir.clear();
  if (!files.empty()) dir.write("knopen", files[0]);
  const std::string path = dir.path() + "knopen";

  fuzz::readsOrFails([&] {
    const std::vector<Node> nodes = loadNodes(path, ValueForm::real);
    fuzz::check(!nodes.empty() && nodes[0].x == 0 && nodes[0].y == 0, "node 0 is not zeros");
  });
  fuzz::readsOrFails([&] {
    for (const Node& node : loadNodes(path, ValueForm::integer16)) {
      // A position passes only when rounding leaves it unchanged, so 1.5 fails; NaN fails too, as
      // it compares unequal even to itself.
      fuzz::check(node.x == std::nearbyint(node.x) && std::fabs(node.x) <= 32768 &&
                      node.y == std::nearbyint(node.y) && std::fabs(node.y) <= 32768,
                  "a 16-bit position is not a 16-bit integer");
    }
  });
  return 0;
}
