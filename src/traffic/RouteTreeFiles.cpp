// Reading the rows in use of the route-tree files, by seeking or whole, with reads ahead on
// other threads.
#include "traffic/RouteTreeFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>

#include "shell/DataFilePath.h"
#include "shell/DataReader.h"
#include "shell/FatalError.h"
#include "traffic/AssignmentFiles.h"

namespace qelt {

namespace {

// What the trees read ahead may hold: each entry of a row is a 32-bit node.
constexpr std::size_t readAheadBudgetBytes = std::size_t{512} << 20;

std::size_t rowWidth(int nodeCount) {
  return static_cast<std::size_t>(nodeCount) + 1;
}

RouteTreeRows emptyRows(int nodeCount, std::span<const int> origins) {
  assert(std::is_sorted(origins.begin(), origins.end()) &&
         std::adjacent_find(origins.begin(), origins.end()) == origins.end());
  RouteTreeRows rows;
  rows.nodeCount = nodeCount;
  rows.origins.assign(origins.begin(), origins.end());
  rows.pred.assign(origins.size() * rowWidth(nodeCount), 0);
  return rows;
}

// A file descriptor closed on every way out.
class OpenFile {
 public:
  // Never blocks: a FIFO is not waited on (nor read: it is not a regular file).
  explicit OpenFile(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Reads `size` bytes at `offset`; false when the file ends first or a read fails.
bool readAt(int fd, char* into, std::size_t size, std::uint64_t offset) {
  while (size > 0) {
    const ssize_t got = ::pread(fd, into, size, static_cast<off_t>(offset));
    if (got <= 0) return false;
    into += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

// Parses one line of N fields of `width` positions and a blank, then CR LF, into row[1..N];
// false unless every field is blanks then digits giving a node 0..N.
bool parseFixedLine(const char* line, int nodeCount, int width, std::int32_t* row) {
  const char* field = line;
  for (int node = 1; node <= nodeCount; ++node, field += width + 1) {
    int at = 0;
    while (at < width && field[at] == ' ') ++at;
    if (at == width || field[width] != ' ') return false;
    std::int32_t value = 0;
    for (; at < width; ++at) {
      const char c = field[at];
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    if (value > nodeCount) return false;
    row[node] = value;
  }
  return field[0] == '\r' && field[1] == '\n';
}

}  // namespace

std::string routeTreeFilePath(const std::string& workDir, int tree) {
  return dataFilePath(workDir, routeTreeFileName(tree));
}

std::uint64_t routeTreeLineLength(int nodeCount) {
  return static_cast<std::uint64_t>(nodeCount) *
             static_cast<std::uint64_t>(routeTreeFieldWidth(nodeCount) + 1) +
         2;
}

std::span<const std::int32_t> RouteTreeRows::row(int origin) const {
  const auto at = std::lower_bound(origins.begin(), origins.end(), origin);
  assert(at != origins.end() && *at == origin);
  const std::size_t width = rowWidth(nodeCount);
  return {pred.data() + static_cast<std::size_t>(at - origins.begin()) * width, width};
}

std::optional<RouteTreeRows> seekRouteTreeRows(const std::string& path, int nodeCount,
                                               std::span<const int> origins) {
  // Only a regular file is opened here; anything else is left to the whole read's refusal.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  const OpenFile file(path);
  if (file.fd() < 0 || ::fstat(file.fd(), &status) != 0 || !S_ISREG(status.st_mode))
    return std::nullopt;
  // N lines of the line length, compared by division, which cannot overflow.
  const std::uint64_t lineLength = routeTreeLineLength(nodeCount);
  const auto size = static_cast<std::uint64_t>(status.st_size);
  const auto lines = static_cast<std::uint64_t>(nodeCount);
  if (lines == 0 ? size != 0 : (size % lines != 0 || size / lines != lineLength))
    return std::nullopt;

  RouteTreeRows rows = emptyRows(nodeCount, origins);
  const int width = routeTreeFieldWidth(nodeCount);
  std::string line(static_cast<std::size_t>(lineLength), '\0');
  for (std::size_t k = 0; k < rows.origins.size(); ++k) {
    const int origin = rows.origins[k];
    if (origin < 1 || origin > nodeCount) return std::nullopt;
    if (!readAt(file.fd(), line.data(), line.size(),
                static_cast<std::uint64_t>(origin - 1) * lineLength))
      return std::nullopt;
    if (!parseFixedLine(line.data(), nodeCount, width, rows.pred.data() + k * rowWidth(nodeCount)))
      return std::nullopt;
  }
  return rows;
}

RouteTreeRows readWholeRouteTreeFile(const std::string& path, int nodeCount,
                                     std::span<const int> origins) {
  DataReader reader(path);
  RouteTreeRows rows = emptyRows(nodeCount, origins);
  std::size_t kept = 0;  // rows of origins below the current one
  for (int origin = 1; origin <= nodeCount; ++origin) {
    std::int32_t* row = nullptr;
    if (kept < rows.origins.size() && rows.origins[kept] == origin)
      row = rows.pred.data() + kept++ * rowWidth(nodeCount);
    for (int node = 1; node <= nodeCount; ++node) {
      const std::int32_t before = reader.readLong();
      if (before < 0 || before > nodeCount)
        throw FatalError(path, "the route from origin " + std::to_string(origin) +
                                   " reaches node " + std::to_string(node) + " from node " +
                                   std::to_string(before) + ", but the network has nodes 1 to " +
                                   std::to_string(nodeCount));
      if (row) row[node] = before;
    }
  }
  reader.close();
  return rows;
}

RouteTreeRows readRouteTreeRows(const std::string& path, int nodeCount,
                                std::span<const int> origins) {
  if (std::optional<RouteTreeRows> rows = seekRouteTreeRows(path, nodeCount, origins))
    return std::move(*rows);
  return readWholeRouteTreeFile(path, nodeCount, origins);
}

RouteTreeFiles::RouteTreeFiles(std::string workDir, int nodeCount,
                               std::vector<std::vector<int>> originsOfTree, int threads)
    : workDir_(std::move(workDir)),
      nodeCount_(nodeCount),
      originsOfTree_(std::move(originsOfTree)) {
  originsOfTree_.resize(routeTreeCount + 1);
  std::size_t mostRows = 0;
  for (const std::vector<int>& origins : originsOfTree_)
    mostRows = std::max(mostRows, origins.size());
  const std::size_t treeBytes = mostRows * rowWidth(nodeCount) * sizeof(std::int32_t) +
                                static_cast<std::size_t>(routeTreeLineLength(nodeCount));
  const std::size_t byBudget = readAheadBudgetBytes / std::max<std::size_t>(1, treeBytes);
  ahead_ = static_cast<int>(
      std::min<std::size_t>({static_cast<std::size_t>(std::max(0, threads - 1)), byBudget,
                             static_cast<std::size_t>(routeTreeCount - 1)}));
}

void RouteTreeFiles::launch() {
  const int tree = ++launched_;
  std::string path = routeTreeFilePath(workDir_, tree);
  reads_.push_back(std::async(std::launch::async, [this, path = std::move(path), tree] {
    return seekRouteTreeRows(path, nodeCount_, originsOfTree_[static_cast<std::size_t>(tree)]);
  }));
}

const RouteTreeRows& RouteTreeFiles::next() {
  const int tree = ++handedOut_;
  const std::string path = routeTreeFilePath(workDir_, tree);
  const std::vector<int>& origins = originsOfTree_[static_cast<std::size_t>(tree)];
  current_ = RouteTreeRows{};  // one tree in memory at a time
  if (ahead_ == 0) {
    current_ = readRouteTreeRows(path, nodeCount_, origins);
    return current_;
  }
  while (launched_ < std::min(routeTreeCount, tree + ahead_)) launch();
  std::optional<RouteTreeRows> rows = reads_.front().get();
  reads_.pop_front();
  // A file the seek cannot trust is read whole here, one at a time, with the errors of its read.
  current_ = rows ? std::move(*rows) : readWholeRouteTreeFile(path, nodeCount_, origins);
  return current_;
}

}  // namespace qelt
