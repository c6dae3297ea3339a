// Runs one job over an index range on worker threads that live for one run.
// Indices are handed out one at a time as threads become free, so a few
// slow indices do not leave the other threads idle.
#pragma once

#include <cstdint>
#include <functional>

namespace brennic {

class WorkerPool {
 public:
  // `threadSetting` is Settings::threadCount: 0 or less means the hardware's.
  explicit WorkerPool(int32_t threadSetting) : threadSetting_(threadSetting) {}

  // Calls job(i) once for every i in 0 .. count - 1; each thread takes the
  // next index not yet taken, so its own indices increase. After a job
  // throws no further index is handed out, and the exception is rethrown
  // here once every thread has been joined.
  void Run(int32_t count, const std::function<void(int32_t)>& job) const;

  // The number of threads a run over `count` indices starts.
  static int32_t ThreadCount(int32_t threadSetting, int32_t count);

 private:
  int32_t threadSetting_;
};

}  // namespace brennic
