// The worker pool: one run starts its threads one after another, lets each
// take the next free index until none is left, and joins them all. A job's
// exception is carried back to the caller of Run instead of ending the
// process.
#include "parallel/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace brennic {
namespace {

// What the threads of one run share: the next index to hand out and the
// first exception any job raised (the others are dropped).
struct RunState {
  explicit RunState(int32_t count) : count(count) {}

  // The next index, or -1 when all are taken or a job has failed.
  int32_t Take() {
    if (failed.load(std::memory_order_relaxed)) return -1;
    const int64_t i = next.fetch_add(1, std::memory_order_relaxed);
    return i < count ? int32_t(i) : -1;
  }
  bool WorkLeft() const {
    return !failed.load(std::memory_order_relaxed) && next.load(std::memory_order_relaxed) < count;
  }
  void Stop() { failed.store(true, std::memory_order_relaxed); }
  void Keep(std::exception_ptr error) {
    std::lock_guard<std::mutex> hold(mutex);
    if (!first) first = std::move(error);
    failed.store(true, std::memory_order_relaxed);
  }

  const int32_t count;
  std::atomic<int64_t> next{0};  // wide enough for every thread's last look past the end
  std::atomic<bool> failed{false};
  std::mutex mutex;
  std::exception_ptr first;
};

// Every worker's loop: the next free index until none is left; a job that
// throws stops the run and its exception is kept for the caller.
void TakeUntilDone(RunState& run, const std::function<void(int32_t)>& job) {
  try {
    for (int32_t i = run.Take(); i >= 0; i = run.Take()) job(i);
  } catch (...) {
    run.Keep(std::current_exception());
  }
}

struct HandOver {
  std::mutex mutex;
  std::condition_variable signal;
  bool started = false;
};

struct WorkerParams {
  std::function<void(int32_t)> job;  // the thread's own copy
};

void WorkerMain(std::unique_ptr<WorkerParams> params, HandOver* handOver, RunState* run) {
  {
    std::lock_guard<std::mutex> hold(handOver->mutex);
    handOver->started = true;
    handOver->signal.notify_one();
  }
  // The hand-over objects belong to the starting thread and are gone now.
  TakeUntilDone(*run, params->job);
}

void JoinAll(std::vector<std::thread>& threads) {
  for (std::thread& thread : threads) thread.join();
}

// A worker of a run on a shared budget. The budget is told when it ends, so
// that the caller can see the run finish; a borrowed thread is given back.
void SharedWorkerMain(const std::function<void(int32_t)>* job, RunState* run,
                      std::atomic<int32_t>* finished, ThreadBudget* budget, bool borrowed) {
  TakeUntilDone(*run, *job);
  finished->fetch_add(1);
  if (borrowed)
    budget->Give(1);
  else
    budget->Notify();
}

// Runs a run's jobs on the calling thread: where not even one worker could
// be started, the work is still done.
void RunHere(RunState& run, const std::function<void(int32_t)>& job) {
  for (int32_t i = run.Take(); i >= 0; i = run.Take()) job(i);
}

}  // namespace

int32_t WorkerPool::ThreadCount(int32_t threadSetting, int32_t count) {
  int32_t n = threadSetting;
  if (n <= 0) n = int32_t(std::thread::hardware_concurrency());
  if (n <= 0) n = 4;
  return std::max(0, std::min({n, count, kMostThreads}));
}

void WorkerPool::Run(int32_t count, const std::function<void(int32_t)>& job) const {
  int32_t n = ThreadCount(threadSetting_, count);
  if (budget_) return RunShared(n, count, job);
  RunState run(count);
  std::vector<std::thread> threads;
  threads.reserve(size_t(n));
  try {
    for (int32_t t = 0; t < n; ++t) {
      auto params = std::make_unique<WorkerParams>(WorkerParams{job});
      HandOver handOver;
      std::unique_lock<std::mutex> hold(handOver.mutex);
      threads.emplace_back(WorkerMain, std::move(params), &handOver, &run);
      handOver.signal.wait(hold, [&] { return handOver.started; });
    }
  } catch (const std::system_error&) {
    // The machine starts no more threads (-j 100000): the ones running
    // share the work, or the caller does it alone.
    if (threads.empty()) RunHere(run, job);
  } catch (...) {
    JoinAll(threads);
    throw;
  }
  JoinAll(threads);
  if (run.first) std::rethrow_exception(run.first);
}

// The caller waits while its share runs the first worker, and starts
// another whenever the budget has a thread free and indices are left, so
// that a long pass begun while other maps held every thread still gets
// them as those maps finish.
void WorkerPool::RunShared(int32_t n, int32_t count,
                           const std::function<void(int32_t)>& job) const {
  if (n <= 0) return;
  RunState run(count);
  std::atomic<int32_t> finished{0};
  std::vector<std::thread> threads;
  threads.reserve(size_t(n));
  try {
    threads.emplace_back(SharedWorkerMain, &job, &run, &finished, budget_, false);
  } catch (const std::system_error&) {
    RunHere(run, job);  // no thread to start: the caller's share does it all
    return;
  }
  try {
    for (;;) {
      const int32_t started = int32_t(threads.size());
      budget_->WaitUntil([&](int32_t freeThreads) {
        return finished.load() == started || (freeThreads > 0 && started < n && run.WorkLeft());
      });
      if (finished.load() == started) break;
      if (budget_->TryTake(1) == 1) {
        try {
          threads.emplace_back(SharedWorkerMain, &job, &run, &finished, budget_, true);
        } catch (const std::system_error&) {
          // The machine starts no more: the workers running finish the run.
          budget_->Give(1);
          n = started;
        }
      }
    }
  } catch (...) {
    run.Stop();
    JoinAll(threads);
    throw;
  }
  JoinAll(threads);
  if (run.first) std::rethrow_exception(run.first);
}

}  // namespace brennic
