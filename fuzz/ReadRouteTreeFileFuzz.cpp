// The assignment's route-tree files as msgsim reads them: readRouteTreeRows, by seeking where
// the file has the assignment's layout, else whole. The first line of the input is the node
// count, 0..2000; then the file. Every entry is a node 0..N and entry 0 of every row holds 0.
// Where the seek reads every row the whole read takes the file too and gives the same rows;
// where it reads the first row alone, that is the whole read's wherever that reads. (A later row
// alone can differ where the rows before it, unread, hold other than N values each in the same
// bytes: the seek trusts the size and the rows it reads, as the assignment writes no such file.)
#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

#include "FuzzInput.h"
#include "traffic/RouteTreeFiles.h"

using namespace qelt;

namespace {

void checkEntries(const RouteTreeRows& rows, int nodeCount) {
  const auto width = static_cast<std::size_t>(nodeCount) + 1;
  fuzz::check(rows.pred.size() == rows.origins.size() * width, "a row is not N + 1 entries");
  for (std::size_t i = 0; i < rows.pred.size(); ++i) {
    fuzz::check(rows.pred[i] >= 0 && rows.pred[i] <= nodeCount, "an entry is not a node");
    fuzz::check(rows.pred[i] == 0 || i % width != 0, "entry 0 of a row is not 0");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const auto count = input.takeWholeNumber(0, 2000);
  if (!count) return -1;
  const int nodeCount = static_cast<int>(*count);
  const auto files = input.takeFiles(1);
  static const fuzz::ScratchDir dir;
  dir.clear();
  dir.writeFiles({"bn.1"}, files);
  const std::string path = dir.path() + "bn.1";

  std::vector<int> every(static_cast<std::size_t>(nodeCount));
  std::iota(every.begin(), every.end(), 1);
  std::optional<RouteTreeRows> whole;
  fuzz::readsOrFails([&] {
    const RouteTreeRows rows = readRouteTreeRows(path, nodeCount, every);
    checkEntries(rows, nodeCount);
    whole = readWholeRouteTreeFile(path, nodeCount, every);
  });
  const std::optional<RouteTreeRows> seeked = seekRouteTreeRows(path, nodeCount, every);
  if (seeked) {
    checkEntries(*seeked, nodeCount);
    fuzz::check(whole.has_value(), "a file the seek reads whole fails the whole read");
    fuzz::check(seeked->pred == whole->pred, "the seek reads other rows than the whole read");
  }

  if (nodeCount == 0) return 0;
  const std::vector<int> first = {1};
  const std::optional<RouteTreeRows> firstRow = seekRouteTreeRows(path, nodeCount, first);
  if (firstRow && whole) {
    const auto a = firstRow->row(1);
    const auto b = whole->row(1);
    fuzz::check(std::equal(a.begin(), a.end(), b.begin(), b.end()),
                "the seek reads another first row than the whole read");
  }
  return 0;
}
