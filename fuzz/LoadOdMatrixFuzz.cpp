// "ODmatrix": loadOdMatrix. The first line of the input is the node count (a count of "knopen":
// 0 or more).
#include <climits>

#include "FuzzInput.h"
#include "network/RoadNetwork.h"

using namespace qelt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const auto nodeCount = input.takeWholeNumber(0, INT_MAX);
  if (!nodeCount) return -1;
  const auto files = input.takeFiles(1);
  static const fuzz::ScratchDir dir;
  dir.clear();
  if (!files.empty()) dir.write("odmatrix", files[0]);

  fuzz::readsOrFails([&] {
    const OdMatrix matrix = loadOdMatrix(dir.path() + "odmatrix", static_cast<int>(*nodeCount));
    fuzz::check(matrix.nodeCount == *nodeCount &&
                    matrix.trips.size() == static_cast<std::size_t>(*nodeCount * *nodeCount),
                "the matrix is not N x N");
  });
  return 0;
}
