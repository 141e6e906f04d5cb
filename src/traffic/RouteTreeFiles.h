// The twenty route-tree files "BN.1" .. "BN.20" of the assignment, read one after another: of
// each file the rows of the origins in use, by seeking where the file has the assignment's fixed
// layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <future>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qelt {

// The number of route-tree files, one per assignment iteration.
inline constexpr int routeTreeCount = 20;

// The path of the route-tree file of a tree: "BN." and the number without leading zeros.
std::string routeTreeFilePath(const std::string& workDir, int tree);

// The bytes of one line of a route-tree file of N nodes as the assignment writes it: N fields of
// routeTreeFieldWidth(N) positions and a blank each, then CR LF.
std::uint64_t routeTreeLineLength(int nodeCount);

// Rows of one route-tree file: the node before b on the route from origin o, 0 if none, for the
// origins read. A row holds N + 1 entries; entry 0 holds 0.
struct RouteTreeRows {
  int nodeCount = 0;
  std::vector<int> origins;        // rising, without repeats
  std::vector<std::int32_t> pred;  // the rows in the order of origins, N + 1 entries each

  // The row of `origin`, which must be one of the origins read.
  std::span<const std::int32_t> row(int origin) const;
};

// The rows of `origins` (rising, without repeats, each 1..N) read by seeking, or nothing when
// the file might be misread so: unless it has exactly N lines' worth of bytes
// (routeTreeLineLength) and every row read holds N fields of its width, each a node 0..N,
// and ends with CR LF. Nothing also where the file cannot be opened or read.
std::optional<RouteTreeRows> seekRouteTreeRows(const std::string& path, int nodeCount,
                                               std::span<const int> origins);

// Reads every one of the N x N values in origin-major order, wherever they stand on the lines,
// and keeps the rows of `origins`. A value that is not a node 0..N is a FatalError naming the
// file, the origin and the node; a missing or short file fails as every data file does.
RouteTreeRows readWholeRouteTreeFile(const std::string& path, int nodeCount,
                                     std::span<const int> origins);

// The rows of `origins` by seeking where that is safe, else by the whole read with its errors:
// the rows are those of the whole read either way.
RouteTreeRows readRouteTreeRows(const std::string& path, int nodeCount,
                                std::span<const int> origins);

// Hands out the rows of the origins in use of trees 1..20 in rising order. With more than one
// thread the next files are read ahead on other threads (as many as the threads and a memory
// budget allow); what the caller gets, and which failure it meets first, is the same as reading
// them one by one. A file that must be read whole is read when its tree is asked for.
class RouteTreeFiles {
 public:
  // originsOfTree[t] (t = 1..20; entry 0 unused): the origins whose rows of tree t are used.
  RouteTreeFiles(std::string workDir, int nodeCount, std::vector<std::vector<int>> originsOfTree,
                 int threads);
  RouteTreeFiles(const RouteTreeFiles&) = delete;
  RouteTreeFiles& operator=(const RouteTreeFiles&) = delete;
  ~RouteTreeFiles() = default;  // the reads in flight finish first

  // The rows of the next tree (1, then 2, ...); its read failure is thrown here.
  const RouteTreeRows& next();

 private:
  void launch();

  std::string workDir_;
  int nodeCount_;
  std::vector<std::vector<int>> originsOfTree_;
  int ahead_;         // files read in advance
  int launched_ = 0;  // trees whose read has started
  int handedOut_ = 0;
  std::deque<std::future<std::optional<RouteTreeRows>>> reads_;
  RouteTreeRows current_;
};

}  // namespace qelt
