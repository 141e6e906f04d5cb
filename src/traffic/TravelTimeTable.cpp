// Building the travel-time table from one shortest-route tree per origin.
#include "traffic/TravelTimeTable.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

#include "traffic/RouteTree.h"

namespace qelt {

TravelTimeTable buildTravelTimeTable(std::span<const float> costs, const LinkIndexTable& links,
                                     int threads,
                                     const std::function<void(int origin)>& originDone) {
  TravelTimeTable table;
  const int n = links.nodeCount();
  table.nodeCount = n;
  const std::size_t width = static_cast<std::size_t>(n) + 1;
  table.minutes.assign(width * width, 0.0f);

  auto buildRows = [&](int first, int last) {
    RouteSearchWorkspace workspace;
    RouteTree tree;
    for (int origin = first; origin <= last; ++origin) {
      buildRouteTree(origin, costs, links, workspace, tree);
      std::copy(tree.dist.begin(), tree.dist.end(),
                table.minutes.begin() + static_cast<std::ptrdiff_t>(origin * width));
      table.minutes[origin * width] = 0.0f;
    }
  };

  // Blocks of origins, so that the progress can be shown in order as the blocks complete.
  const int workers = std::clamp(threads, 1, std::max(1, n));
  const int blockSize = std::max(1, std::min(64, n / (4 * workers) + 1));
  if (workers == 1) {
    for (int first = 1; first <= n; first += blockSize) {
      const int last = std::min(n, first + blockSize - 1);
      buildRows(first, last);
      if (originDone)
        for (int origin = first; origin <= last; ++origin) originDone(origin);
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
    done[static_cast<std::size_t>(b)].store(true, std::memory_order_release);
    done[static_cast<std::size_t>(b)].notify_all();
  };
  for (int w = 0; w < workers; ++w) {
    pool.emplace_back([&] {
      for (int b = nextBlock++; b < blockCount; b = nextBlock++) {
        if (!stopped) {
          const int first = 1 + b * blockSize;
          try {
            buildRows(first, std::min(n, first + blockSize - 1));
          } catch (...) {
            const std::lock_guard<std::mutex> lock(failureMutex);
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
      if (stopped) break;
      const int first = 1 + b * blockSize;
      if (originDone)
        for (int origin = first; origin <= std::min(n, first + blockSize - 1); ++origin)
          originDone(origin);
    }
  } catch (...) {
    failure = std::current_exception();
    stopped = true;
  }
  for (std::thread& worker : pool) worker.join();
  if (failure) std::rethrow_exception(failure);
  if (workerFailure) std::rethrow_exception(workerFailure);
  return table;
}

}  // namespace qelt
