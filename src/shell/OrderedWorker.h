// Work handed to one other thread and done there in the order it was handed over.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace qelt {

// Runs tasks one after another on a thread of its own, or at once on the caller's thread when
// it is not to use one. The first failure of a task is thrown at the next post() or at finish();
// the tasks after it are dropped.
class OrderedWorker {
 public:
  explicit OrderedWorker(bool ownThread);
  OrderedWorker(const OrderedWorker&) = delete;
  OrderedWorker& operator=(const OrderedWorker&) = delete;
  // Drops the tasks not yet started and waits for the running one.
  ~OrderedWorker();

  void post(std::function<void()> task);
  // Waits until every task posted is done.
  void finish();

 private:
  void run();
  void throwFailure();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
  bool busy_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace qelt
