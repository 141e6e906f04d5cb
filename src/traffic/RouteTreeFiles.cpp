// Reading the route-tree files, with reads ahead on other threads.
#include "traffic/RouteTreeFiles.h"

#include <algorithm>

#include "shell/DataFilePath.h"
#include "shell/DataReader.h"
#include "shell/FatalError.h"
#include "traffic/AssignmentFiles.h"

namespace qelt {

namespace {

// What the trees read ahead may hold: each entry is a 32-bit node and about four characters of
// file text while it is read.
constexpr std::size_t readAheadBudgetBytes = std::size_t{512} << 20;

}  // namespace

std::string routeTreeFilePath(const std::string& workDir, int tree) {
  return dataFilePath(workDir, routeTreeFileName(tree));
}

RouteTreeFile readRouteTreeFile(const std::string& path, int nodeCount) {
  DataReader reader(path);
  RouteTreeFile file;
  file.nodeCount = nodeCount;
  const std::size_t width = static_cast<std::size_t>(nodeCount) + 1;
  file.pred.assign(width * width, 0);
  for (int origin = 1; origin <= nodeCount; ++origin) {
    std::int32_t* row = file.pred.data() + static_cast<std::size_t>(origin) * width;
    for (int node = 1; node <= nodeCount; ++node) {
      const std::int32_t before = reader.readLong();
      if (before < 0 || before > nodeCount)
        throw FatalError(path, "the route from origin " + std::to_string(origin) +
                                   " reaches node " + std::to_string(node) + " from node " +
                                   std::to_string(before) + ", but the network has nodes 1 to " +
                                   std::to_string(nodeCount));
      row[node] = before;
    }
  }
  reader.close();
  return file;
}

RouteTreeFiles::RouteTreeFiles(std::string workDir, int nodeCount, int threads)
    : workDir_(std::move(workDir)), nodeCount_(nodeCount) {
  const std::size_t entries =
      (static_cast<std::size_t>(nodeCount) + 1) * (static_cast<std::size_t>(nodeCount) + 1);
  const std::size_t byBudget = readAheadBudgetBytes / std::max<std::size_t>(1, entries * 8);
  ahead_ = static_cast<int>(
      std::min<std::size_t>({static_cast<std::size_t>(std::max(0, threads - 1)), byBudget,
                             static_cast<std::size_t>(routeTreeCount - 1)}));
}

void RouteTreeFiles::launch() {
  const int tree = ++launched_;
  std::string path = routeTreeFilePath(workDir_, tree);
  reads_.push_back(std::async(std::launch::async, [path = std::move(path), n = nodeCount_] {
    return readRouteTreeFile(path, n);
  }));
}

const RouteTreeFile& RouteTreeFiles::next() {
  const int tree = ++handedOut_;
  if (ahead_ == 0) {
    current_ = RouteTreeFile{};  // one tree in memory at a time
    current_ = readRouteTreeFile(routeTreeFilePath(workDir_, tree), nodeCount_);
    return current_;
  }
  while (launched_ < std::min(routeTreeCount, tree + ahead_)) launch();
  current_ = RouteTreeFile{};
  current_ = reads_.front().get();
  reads_.pop_front();
  return current_;
}

}  // namespace qelt
