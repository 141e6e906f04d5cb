// The ordered worker: tasks in the order they were posted, on its own thread or at once, and a
// failure handed back to the caller with the later tasks dropped.
#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "shell/OrderedWorker.h"

namespace qelt {
namespace {

TEST(OrderedWorker, RunsTheTasksInTheOrderPostedWithOrWithoutItsOwnThread) {
  for (bool ownThread : {false, true}) {
    std::vector<int> done;
    std::vector<std::thread::id> threads;
    OrderedWorker worker(ownThread);
    for (int k = 0; k < 200; ++k)
      worker.post([&, k] {
        done.push_back(k);
        threads.push_back(std::this_thread::get_id());
      });
    worker.finish();
    ASSERT_EQ(done.size(), 200u);
    for (int k = 0; k < 200; ++k) EXPECT_EQ(done[static_cast<std::size_t>(k)], k);
    EXPECT_EQ(threads.front() == std::this_thread::get_id(), !ownThread) << ownThread;
  }
}

TEST(OrderedWorker, AFailureIsThrownAtFinishAndTheTasksQueuedBehindItAreDropped) {
  OrderedWorker worker(true);
  std::promise<void> allPosted;
  std::shared_future<void> posted = allPosted.get_future().share();
  int after = 0;
  worker.post([posted] {
    posted.wait();
    throw std::runtime_error("disk full");
  });
  for (int k = 0; k < 10; ++k) worker.post([&] { ++after; });
  allPosted.set_value();
  EXPECT_THROW(worker.finish(), std::runtime_error);
  EXPECT_EQ(after, 0);
}

TEST(OrderedWorker, AFailureOnTheCallersThreadIsThrownByPost) {
  OrderedWorker worker(false);
  EXPECT_THROW(worker.post([] { throw std::runtime_error("disk full"); }), std::runtime_error);
}

}  // namespace
}  // namespace qelt
