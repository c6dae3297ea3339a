// The run's share of threads: maps processed side by side and the bake
// passes they start draw from one count, so that no more threads work at
// once than the run was given.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace brennic {

class ThreadBudget {
 public:
  explicit ThreadBudget(int32_t threads) : free_(threads) {}

  // Takes up to `wanted` threads without waiting; returns how many.
  int32_t TryTake(int32_t wanted);
  void Give(int32_t count);
  // Waits until `ready(freeThreads)` holds; it is checked under the
  // budget's lock, again after every Give.
  template <typename Ready>
  void WaitUntil(Ready ready) {
    std::unique_lock<std::mutex> hold(mutex_);
    changed_.wait(hold, [&] { return ready(free_); });
  }
  // Wakes WaitUntil to check its condition again.
  void Notify();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int32_t free_;
};

}  // namespace brennic
