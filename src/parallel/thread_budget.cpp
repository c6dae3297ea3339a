// The shared thread count.
#include "parallel/thread_budget.h"

#include <algorithm>

namespace brennic {

int32_t ThreadBudget::TryTake(int32_t wanted) {
  std::lock_guard<std::mutex> hold(mutex_);
  // The floor of zero keeps a negative `wanted` from raising the free count.
  int32_t taken = std::max(0, std::min(wanted, free_));
  free_ -= taken;
  return taken;
}

void ThreadBudget::Give(int32_t count) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    free_ += count;
  }
  changed_.notify_all();
}

// Passing through the lock lets a waiter that has just found its condition false fall asleep
// first, so this wake-up isn't lost.
void ThreadBudget::Notify() {
  { std::lock_guard<std::mutex> hold(mutex_); }
  changed_.notify_all();
}

}  // namespace brennic
