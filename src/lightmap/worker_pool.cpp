// The worker pool: one run starts its threads one after another, hands each
// a fixed contiguous block of indices and joins them all. A job's exception
// is carried back to the caller of Run instead of ending the process.
#include "lightmap/worker_pool.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace brennic {
namespace {

thread_local Vec3* tScratch = nullptr;

// The first exception any job of a run raised; the others are dropped.
struct RunFailure {
  std::mutex mutex;
  std::exception_ptr first;

  void Keep(std::exception_ptr error) {
    std::lock_guard<std::mutex> hold(mutex);
    if (!first) first = std::move(error);
  }
};

struct HandOver {
  std::mutex mutex;
  std::condition_variable signal;
  bool started = false;
};

struct WorkerParams {
  int32_t threadIndex;
  int32_t count;
  int32_t threads;
  std::function<void(int32_t)> job;
};

// The products are taken in 64 bits so that a large count cannot overflow;
// wherever the 32-bit products fit, the blocks are the same.
int32_t BlockStart(int32_t threadIndex, int32_t count, int32_t threads) {
  return int32_t(int64_t(threadIndex) * count / threads);
}

void WorkerMain(std::unique_ptr<WorkerParams> params, HandOver* handOver, RunFailure* failure) {
  {
    std::lock_guard<std::mutex> hold(handOver->mutex);
    handOver->started = true;
    handOver->signal.notify_one();
  }
  // The hand-over objects belong to the starting thread and are gone now.
  try {
    auto scratch = std::make_unique<Vec3[]>(size_t(kScratchSide) * kScratchSide);
    tScratch = scratch.get();
    const WorkerParams& p = *params;
    int32_t first = BlockStart(p.threadIndex, p.count, p.threads);
    int32_t last = std::min(p.count, BlockStart(p.threadIndex + 1, p.count, p.threads));
    for (int32_t i = first; i < last; ++i) p.job(i);
  } catch (...) {
    failure->Keep(std::current_exception());
  }
  tScratch = nullptr;
}

void JoinAll(std::vector<std::thread>& threads) {
  for (std::thread& thread : threads) thread.join();
}

}  // namespace

int32_t WorkerPool::ThreadCount(int32_t threadSetting, int32_t count) {
  int32_t n = threadSetting;
  if (n <= 0) n = int32_t(std::thread::hardware_concurrency());
  if (n <= 0) n = 4;
  return std::max(0, std::min(n, count));
}

void WorkerPool::Run(int32_t count, const std::function<void(int32_t)>& job) const {
  int32_t n = ThreadCount(threadSetting_, count);
  RunFailure failure;
  std::vector<std::thread> threads;
  threads.reserve(size_t(n));
  try {
    for (int32_t t = 0; t < n; ++t) {
      auto params = std::make_unique<WorkerParams>(WorkerParams{t, count, n, job});
      HandOver handOver;
      std::unique_lock<std::mutex> hold(handOver.mutex);
      threads.emplace_back(WorkerMain, std::move(params), &handOver, &failure);
      handOver.signal.wait(hold, [&] { return handOver.started; });
    }
  } catch (...) {
    // A thread that could not be started: the running ones still finish.
    JoinAll(threads);
    throw;
  }
  JoinAll(threads);
  if (failure.first) std::rethrow_exception(failure.first);
}

Vec3* ScratchBuffer() { return tScratch; }

}  // namespace brennic
