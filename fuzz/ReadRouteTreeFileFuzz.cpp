// The assignment's route-tree files as msgsim reads them: readRouteTreeFile. The first line of
// the input is the node count, 0..2000; then the file. Every entry is a node 0..N, and row 0 and
// entry 0 of every row hold 0. The count is that of the network msgsim has loaded, so N records
// of "knopen" back it, and the (N + 1)^2 entries of a tree are what msgsim holds for every tree:
// the reader may set them aside before it reads (larger counts only take memory).
#include "FuzzInput.h"
#include "traffic/RouteTreeFiles.h"

using namespace qelt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const auto nodeCount = input.takeWholeNumber(0, 2000);
  if (!nodeCount) return -1;
  const auto files = input.takeFiles(1);
  static const fuzz::ScratchDir dir;
  dir.clear();
  dir.writeFiles({"bn.1"}, files);

  fuzz::readsOrFails([&] {
    const RouteTreeFile file = readRouteTreeFile(dir.path() + "bn.1", static_cast<int>(*nodeCount));
    const auto width = static_cast<std::size_t>(*nodeCount) + 1;
    fuzz::check(file.pred.size() == width * width, "the file is not (N + 1) x (N + 1)");
    for (std::size_t i = 0; i < file.pred.size(); ++i) {
      fuzz::check(file.pred[i] >= 0 && file.pred[i] <= *nodeCount, "an entry is not a node");
      fuzz::check(file.pred[i] == 0 || (i >= width && i % width != 0),
                  "row 0 or entry 0 of a row is not 0");
    }
  });
  return 0;
}
