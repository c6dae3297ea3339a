// The worker pool: every index runs once, each thread takes its indices in
// increasing order, free threads take what is left, the thread count rule,
// and a job's exception reaching the caller.
#include "parallel/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <latch>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace brennic {
namespace {

// Which thread ran each index, and each thread's indices in the order it ran them.
struct RunLog {
  std::mutex mutex;
  std::vector<int> calls;
  std::map<std::thread::id, std::vector<int32_t>> byThread;

  explicit RunLog(int32_t count) : calls(size_t(std::max(count, 0)), 0) {}
  void Record(int32_t i) {
    std::lock_guard<std::mutex> hold(mutex);
    calls.at(size_t(i)) += 1;
    byThread[std::this_thread::get_id()].push_back(i);
  }
  // The threads' index lists, ordered by their first index.
  std::vector<std::vector<int32_t>> Blocks() const {
    std::vector<std::vector<int32_t>> blocks;
    for (const auto& [id, indices] : byThread) blocks.push_back(indices);
    std::sort(blocks.begin(), blocks.end());
    return blocks;
  }
};

// Throws at index `failing`. The jobs after it wait until it has thrown and
// then take a little while each, so that the other threads cannot run
// through every index before the pool sees the failure, however the threads
// are scheduled.
struct ThrowingJob {
  RunLog& log;
  int32_t failing;
  std::atomic<bool> thrown{false};

  void operator()(int32_t i) {
    if (i == failing) {
      thrown = true;
      throw std::runtime_error("stop");
    }
    if (i > failing) {
      while (!thrown) std::this_thread::yield();
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    log.Record(i);
  }
};

TEST(WorkerPool, EveryIndexRunsOnceAndEachThreadsIndicesIncrease) {
  const int32_t cases[][2] = {{3, 0}, {4, 1}, {8, 3}, {3, 10}, {4, 1000}, {1, 5}, {16, 20000}};
  for (const auto& [threads, count] : cases) {
    SCOPED_TRACE(testing::Message() << "threads " << threads << ", count " << count);
    RunLog log(count);
    WorkerPool(threads).Run(count, [&](int32_t i) { log.Record(i); });
    EXPECT_EQ(log.calls, std::vector<int>(size_t(count), 1));
    EXPECT_LE(log.byThread.size(), size_t(threads));
    for (const std::vector<int32_t>& indices : log.Blocks())
      EXPECT_TRUE(std::is_sorted(indices.begin(), indices.end()));
    EXPECT_EQ(log.byThread.count(std::this_thread::get_id()), 0u) << "the caller ran a job";
  }
}

// A job that holds its thread until every job has started needs as many
// threads as indices: the pool starts them even when one thread could take
// every index.
TEST(WorkerPool, StartsOneThreadPerIndexUpToTheSetting) {
  for (int32_t count : {1, 3, 5}) {
    SCOPED_TRACE(count);
    RunLog log(count);
    std::latch allRunning(count);
    WorkerPool(8).Run(count, [&](int32_t i) {
      log.Record(i);
      allRunning.arrive_and_wait();
    });
    EXPECT_EQ(log.byThread.size(), size_t(count));
  }
}

// While the job of index 0 holds its thread, the other threads take every
// other index: the pool hands indices out as threads become free. (With
// blocks fixed in advance, index 0's thread would hold indices the others
// never take, and the wait would run out.)
TEST(WorkerPool, FreeThreadsTakeTheRemainingIndices) {
  constexpr int32_t kCount = 300;
  RunLog log(kCount);
  std::mutex mutex;
  std::condition_variable othersDone;
  int32_t finished = 0;
  bool othersFinished = false;
  WorkerPool(3).Run(kCount, [&](int32_t i) {
    log.Record(i);
    std::unique_lock<std::mutex> hold(mutex);
    if (i == 0) {
      othersFinished = othersDone.wait_for(hold, std::chrono::seconds(60),
                                           [&] { return finished == kCount - 1; });
    } else if (++finished == kCount - 1) {
      othersDone.notify_all();
    }
  });
  EXPECT_TRUE(othersFinished);
  EXPECT_EQ(log.calls, std::vector<int>(size_t(kCount), 1));
}

TEST(WorkerPool, ThreadCountRule) {
  int32_t hardware = int32_t(std::thread::hardware_concurrency());
  if (hardware <= 0) hardware = 4;
  EXPECT_EQ(WorkerPool::ThreadCount(0, 100000), hardware);
  EXPECT_EQ(WorkerPool::ThreadCount(-3, 100000), hardware);
  EXPECT_EQ(WorkerPool::ThreadCount(0, 1), 1);
  EXPECT_EQ(WorkerPool::ThreadCount(7, 100000), 7);
  EXPECT_EQ(WorkerPool::ThreadCount(7, 5), 5);
  EXPECT_EQ(WorkerPool::ThreadCount(7, 0), 0);
  EXPECT_EQ(WorkerPool::ThreadCount(100000, 100000), WorkerPool::kMostThreads);
}

TEST(WorkerPool, AfterAJobThrowsNoFurtherIndexStarts) {
  RunLog log(10);
  try {
    WorkerPool(1).Run(10, [&](int32_t i) {
      if (i == 4) throw std::runtime_error("Lightmap allocation failed");
      log.Record(i);
    });
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Lightmap allocation failed");
  }
  EXPECT_EQ(log.calls, (std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0, 0, 0}));

  // With several threads the others finish the jobs they hold, then stop.
  RunLog many(100000);
  ThrowingJob job{many, 10};
  EXPECT_THROW(WorkerPool(4).Run(100000, [&](int32_t i) { job(i); }), std::runtime_error);
  EXPECT_EQ(many.calls[10], 0);
  EXPECT_LT(std::count(many.calls.begin(), many.calls.end(), 1), 100000 - 1);
  EXPECT_EQ(std::count(many.calls.begin(), many.calls.end(), 2), 0);
}

TEST(WorkerPool, OneOfSeveralFailuresIsRethrown) {
  for (int repeat = 0; repeat < 20; ++repeat) {
    try {
      WorkerPool(4).Run(8, [](int32_t i) { throw std::out_of_range(std::to_string(i)); });
      FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
      int first = std::stoi(e.what());
      EXPECT_TRUE(first >= 0 && first < 8) << first;
    }
  }
  // Not only standard exceptions: whatever a job throws arrives unchanged.
  EXPECT_THROW(WorkerPool(2).Run(2, [](int32_t) { throw 42; }), int);
}

// The pool of a map processed beside others: the map's own thread counts as
// one of the budget's, and the run borrows only what the budget has free.
struct BudgetCase {
  int32_t budget, heldByOthers, setting;
};

int32_t FreeThreads(ThreadBudget& budget) {
  const int32_t free = budget.TryTake(1 << 20);
  budget.Give(free);
  return free;
}

TEST(WorkerPoolOnABudget, RunsWithinTheCallersShareAndWhatIsFreeAndGivesItBack) {
  const BudgetCase cases[] = {{4, 0, 0}, {4, 0, 2}, {6, 3, 8}, {3, 2, 3}, {1, 0, 4}};
  for (const auto& [threads, held, setting] : cases) {
    SCOPED_TRACE(testing::Message()
                 << "budget " << threads << ", held " << held << ", setting " << setting);
    ThreadBudget budget(threads);
    ASSERT_EQ(budget.TryTake(held + 1), held + 1);  // the others' and the caller's
    constexpr int32_t kCount = 3000;
    RunLog log(kCount);
    std::atomic<int32_t> active{0}, mostActive{0};
    WorkerPool(setting, &budget).Run(kCount, [&](int32_t i) {
      const int32_t now = ++active;
      int32_t seen = mostActive.load();
      while (now > seen && !mostActive.compare_exchange_weak(seen, now)) {
      }
      log.Record(i);
      --active;
    });
    EXPECT_EQ(log.calls, std::vector<int>(size_t(kCount), 1));
    EXPECT_LE(mostActive.load(), threads - held);
    EXPECT_LE(log.byThread.size(), size_t(WorkerPool::ThreadCount(setting, kCount)));
    EXPECT_EQ(log.byThread.count(std::this_thread::get_id()), 0u) << "the caller ran a job";
    EXPECT_EQ(FreeThreads(budget), threads - held - 1);
  }
}

// Started while every other thread is taken, a run gets more threads as the
// budget frees them: three jobs that each wait for all three to be running
// finish only if the run grows from one thread to three.
TEST(WorkerPoolOnABudget, TakesThreadsAsTheyAreFreed) {
  ThreadBudget budget(3);
  ASSERT_EQ(budget.TryTake(3), 3);  // the caller's share and two held elsewhere
  std::mutex mutex;
  std::condition_variable changed;
  int32_t running = 0;
  bool allRan = true;
  std::thread caller([&] {
    WorkerPool(3, &budget).Run(3, [&](int32_t) {
      std::unique_lock<std::mutex> hold(mutex);
      ++running;
      changed.notify_all();
      if (!changed.wait_for(hold, std::chrono::seconds(60), [&] { return running == 3; }))
        allRan = false;
    });
  });
  {
    std::unique_lock<std::mutex> hold(mutex);
    changed.wait(hold, [&] { return running >= 1; });
  }
  budget.Give(2);
  caller.join();
  EXPECT_TRUE(allRan);
  EXPECT_EQ(running, 3);
  EXPECT_EQ(FreeThreads(budget), 2);
}

TEST(WorkerPoolOnABudget, AJobsExceptionReachesTheCallerAndEveryThreadIsGivenBack) {
  ThreadBudget budget(5);
  ASSERT_EQ(budget.TryTake(1), 1);
  RunLog log(20000);
  ThrowingJob job{log, 100};
  EXPECT_THROW(WorkerPool(0, &budget).Run(20000, [&](int32_t i) { job(i); }), std::runtime_error);
  EXPECT_EQ(log.calls[100], 0);
  EXPECT_LT(std::count(log.calls.begin(), log.calls.end(), 1), 20000 - 1);
  EXPECT_EQ(FreeThreads(budget), 4);
}

}  // namespace
}  // namespace brennic
