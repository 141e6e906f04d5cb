// The twenty route-tree files "BN.1" .. "BN.20" of the assignment, read one after another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <future>
#include <span>
#include <string>
#include <vector>

namespace qelt {

// The number of route-tree files, one per assignment iteration.
inline constexpr int routeTreeCount = 20;

// The path of the route-tree file of a tree: "BN." and the number without leading zeros.
std::string routeTreeFilePath(const std::string& workDir, int tree);

// One route-tree file: the node before b on the route from origin o, 0 if none. Rows of N + 1
// entries; row 0 and entry 0 of every row hold 0.
struct RouteTreeFile {
  int nodeCount = 0;
  std::vector<std::int32_t> pred;  // (N + 1) x (N + 1), row-major

  std::span<const std::int32_t> row(int origin) const {
    const std::size_t width = static_cast<std::size_t>(nodeCount) + 1;
    return {pred.data() + static_cast<std::size_t>(origin) * width, width};
  }
};

// Reads N x N values in origin-major order, wherever they stand on the lines. A value that is
// not a node 0..N is a FatalError naming the file, the origin and the node.
RouteTreeFile readRouteTreeFile(const std::string& path, int nodeCount);

// Hands out the files of trees 1..20 in rising order. With more than one thread the next files
// are read ahead on other threads (as many as the threads and a memory budget allow); what the
// caller gets, and which failure it meets first, is the same as reading them one by one.
class RouteTreeFiles {
 public:
  RouteTreeFiles(std::string workDir, int nodeCount, int threads);
  RouteTreeFiles(const RouteTreeFiles&) = delete;
  RouteTreeFiles& operator=(const RouteTreeFiles&) = delete;
  ~RouteTreeFiles() = default;  // the reads in flight finish first

  // The file of the next tree (1, then 2, ...); its read failure is thrown here.
  const RouteTreeFile& next();

 private:
  void launch();

  std::string workDir_;
  int nodeCount_;
  int ahead_;         // files read in advance
  int launched_ = 0;  // trees whose read has started
  int handedOut_ = 0;
  std::deque<std::future<RouteTreeFile>> reads_;
  RouteTreeFile current_;
};

}  // namespace qelt
