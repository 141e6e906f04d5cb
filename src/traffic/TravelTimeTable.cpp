// Building the travel-time table from one shortest-route tree per origin in use.
#include "traffic/TravelTimeTable.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <exception>
#include <mutex>
#include <numeric>
#include <thread>

#include "traffic/RouteTree.h"

namespace qelt {

// Runs one shortest-route search per origin and stores its distances as one row of a flat array. A
// row's place is that of its origin in the sorted origin list, which row() finds by binary search:
// with 4 nodes and origins {2, 4}, the row of 4 starts at entry 5. With several workers, threads
// claim blocks of origins from a shared counter while the calling thread reports finished blocks
// in order.
std::span<const float> TravelTimeTable::row(int origin) const {
  const auto at = std::lower_bound(origins.begin(), origins.end(), origin);
  assert(at != origins.end() && *at == origin);
  const std::size_t width = static_cast<std::size_t>(nodeCount) + 1;
  return {minutes.data() + static_cast<std::size_t>(at - origins.begin()) * width, width};
}

TravelTimeTable buildTravelTimeTable(std::span<const float> costs, const LinkIndexTable& links,
                                     int threads,
                                     const std::function<void(int origin)>& originDone) {
  std::vector<int> every(static_cast<std::size_t>(links.nodeCount()));
  std::iota(every.begin(), every.end(), 1);
  return buildTravelTimeTable(costs, links, every, threads, originDone);
}

TravelTimeTable buildTravelTimeTable(std::span<const float> costs, const LinkIndexTable& links,
                                     std::span<const int> origins, int threads,
                                     const std::function<void(int origin)>& originDone) {
  assert(std::is_sorted(origins.begin(), origins.end()) &&
         std::adjacent_find(origins.begin(), origins.end()) == origins.end());
  TravelTimeTable table;
  table.nodeCount = links.nodeCount();
  table.origins.assign(origins.begin(), origins.end());
  const int n = static_cast<int>(origins.size());  // rows to build
  const std::size_t width = static_cast<std::size_t>(table.nodeCount) + 1;
  // Sized in full before any thread starts and never resized, so workers can write their separate
  // rows without a lock.
  table.minutes.assign(origins.size() * width, 0.0f);

  // Rows first..last (0-based places in `origins`).
  auto buildRows = [&](int first, int last) {
    // Local to each call, so no two threads share a workspace.
    RouteSearchWorkspace workspace;
    RouteTree tree;
    for (int k = first; k <= last; ++k) {
      buildRouteTree(origins[static_cast<std::size_t>(k)], costs, links, workspace, tree);
      const auto rowStart = table.minutes.begin() + static_cast<std::ptrdiff_t>(k * width);
      std::copy(tree.dist.begin(), tree.dist.end(), rowStart);
      *rowStart = 0.0f;
    }
  };
  auto showRows = [&](int first, int last) {
    // The default callback is empty, and calling an empty std::function throws.
    if (originDone)
      for (int k = first; k <= last; ++k) originDone(origins[static_cast<std::size_t>(k)]);
  };

  // Blocks of origins, so that the progress can be shown in order as the blocks complete.
  const int workers = std::clamp(threads, 1, std::max(1, n));
  // About four blocks per worker, at most 64 origins each: 1000 origins on 4 workers give blocks
  // of 63, hence 16 blocks, the last one shorter.
  const int blockSize = std::max(1, std::min(64, n / (4 * workers) + 1));
  if (workers == 1) {
    for (int first = 0; first < n; first += blockSize) {
      const int last = std::min(n - 1, first + blockSize - 1);
      buildRows(first, last);
      showRows(first, last);
    }
    return table;
  }

  const int blockCount = (n + blockSize - 1) / blockSize;
  std::vector<std::atomic<bool>> done(static_cast<std::size_t>(blockCount));
  std::atomic<int> nextBlock{0};
  std::atomic<bool> stopped{false};
  std::exception_ptr failure;
  std::exception_ptr workerFailure;
  std::mutex failureMutex;
  std::vector<std::thread> pool;
  auto markDone = [&](int b) {
    // The release pairs with the acquire in the wait below, making the block's rows visible to the
    // calling thread.
    done[static_cast<std::size_t>(b)].store(true, std::memory_order_release);
    done[static_cast<std::size_t>(b)].notify_all();
  };
  for (int w = 0; w < workers; ++w) {
    pool.emplace_back([&] {
      for (int b = nextBlock++; b < blockCount; b = nextBlock++) {
        // After a stop the remaining blocks are still claimed and marked done, only not built, so
        // the calling thread cannot wait for ever.
        if (!stopped) {
          const int first = b * blockSize;
          try {
            buildRows(first, std::min(n - 1, first + blockSize - 1));
          } catch (...) {
            const std::lock_guard<std::mutex> lock(failureMutex);
            // Keeps the first failure only; an exception leaving the thread function would end the
            // program.
            if (!workerFailure) workerFailure = std::current_exception();
            stopped = true;
          }
        }
        markDone(b);
      }
    });
  }
  // The progress in origin order; a failure of it (the window closed) stops the workers.
  try {
    for (int b = 0; b < blockCount && !stopped; ++b) {
      done[static_cast<std::size_t>(b)].wait(false, std::memory_order_acquire);
      // Looks again after the wait, since a block may be marked done without its rows being built.
      if (stopped) break;
      const int first = b * blockSize;
      showRows(first, std::min(n - 1, first + blockSize - 1));
    }
  } catch (...) {
    failure = std::current_exception();
    stopped = true;
  }
  // Joined before any rethrow: the workers use this function's locals, and destroying a joinable
  // thread ends the program.
  for (std::thread& worker : pool) worker.join();
  // A failure of the callback takes precedence over one from a worker.
  if (failure) std::rethrow_exception(failure);
  if (workerFailure) std::rethrow_exception(workerFailure);
  return table;
}

}  // namespace qelt
