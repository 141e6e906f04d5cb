// A worker thread with a queue of tasks.
#include "shell/OrderedWorker.h"

namespace qelt {

// thread_ is declared last in the class, so the mutex, queue and flags are ready before run() can
// touch them. Without a thread, joinable() stays false, which sends post() down its direct path.
OrderedWorker::OrderedWorker(bool ownThread) {
  if (ownThread) thread_ = std::thread([this] { run(); });
}

OrderedWorker::~OrderedWorker() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    tasks_.clear();
  }
  changed_.notify_all();
  thread_.join();
}

void OrderedWorker::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
    if (tasks_.empty()) return;  // stopping
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    busy_ = true;
    // Unlocked, so post() can queue more while the task runs; busy_ keeps finish() waiting
    // although the queue may already be empty.
    lock.unlock();
    try {
      task();
    } catch (...) {
      lock.lock();
      if (!failure_) failure_ = std::current_exception();
      tasks_.clear();
      lock.unlock();
    }
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

void OrderedWorker::throwFailure() {
  if (!failure_) return;
  // Taken out before the throw, so a failure is reported once and later posts work again. Callers
  // hold mutex_.
  std::exception_ptr failure = failure_;
  failure_ = nullptr;
  std::rethrow_exception(failure);
}

void OrderedWorker::post(std::function<void()> task) {
  if (!thread_.joinable()) {
    task();
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    throwFailure();
    tasks_.push_back(std::move(task));
  }
  changed_.notify_all();
}

void OrderedWorker::finish() {
  if (!thread_.joinable()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return tasks_.empty() && !busy_; });
  throwFailure();
}

}  // namespace qelt
