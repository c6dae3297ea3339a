// Runs one job over an index range on worker threads that live for one run.
// Indices are handed out one at a time as threads become free, so a few
// slow indices do not leave the other threads idle. A pool may draw its
// threads from a budget shared with other work (maps side by side).
#pragma once

#include <cstdint>
#include <functional>

#include "parallel/thread_budget.h"

namespace brennic {

class WorkerPool {
 public:
  // `threadSetting` is Settings::threadCount: 0 or less means the hardware's.
  // With a `budget`, a run counts the caller's thread as one of the budget's
  // (its first worker works in its place) and adds a worker whenever the
  // budget frees a thread, up to the setting's count; each borrowed worker
  // gives its thread back when it ends.
  explicit WorkerPool(int32_t threadSetting, ThreadBudget* budget = nullptr)
      : threadSetting_(threadSetting), budget_(budget) {}

  // Calls job(i) once for every i in 0 .. count - 1; each thread takes the
  // next index not yet taken, so its own indices increase. After a job
  // throws no further index is handed out, and the exception is rethrown
  // here once every thread has been joined.
  void Run(int32_t count, const std::function<void(int32_t)>& job) const;

  // The number of threads a run over `count` indices starts, at most
  // kMostThreads. A run that cannot start them all (the system's limit)
  // goes on with those it could start, or on the caller's thread.
  static int32_t ThreadCount(int32_t threadSetting, int32_t count);
  static constexpr int32_t kMostThreads = 1024;

 private:
  void RunShared(int32_t n, int32_t count, const std::function<void(int32_t)>& job) const;

  int32_t threadSetting_;
  ThreadBudget* budget_;
};

}  // namespace brennic
