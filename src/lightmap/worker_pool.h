// Runs one job over an index range on worker threads that live for one run.
// Each worker owns a scratch buffer of 1024 x 1024 RGB texels.
#pragma once

#include <cstdint>
#include <functional>

#include "lightmap/vec3.h"

namespace brennic {

inline constexpr int32_t kScratchSide = 1024;

class WorkerPool {
 public:
  // `threadSetting` is Settings::threadCount: 0 or less means the hardware's.
  explicit WorkerPool(int32_t threadSetting) : threadSetting_(threadSetting) {}

  // Calls job(i) once for every i in 0 .. count - 1. An exception thrown by a
  // job is rethrown here after every thread has been joined.
  void Run(int32_t count, const std::function<void(int32_t)>& job) const;

  // The number of threads a run over `count` indices starts.
  static int32_t ThreadCount(int32_t threadSetting, int32_t count);

 private:
  int32_t threadSetting_;
};

// The calling worker's scratch buffer (row r, column c at r * 1024 + c);
// null outside a worker.
Vec3* ScratchBuffer();

}  // namespace brennic
