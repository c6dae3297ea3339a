// The worker pool: which thread runs which indices, the thread count rule,
// the per-thread scratch buffer, and a job's exception reaching the caller.
#include "lightmap/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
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

struct BlockCase {
  int32_t threadSetting;
  int32_t count;
  std::vector<std::vector<int32_t>> blocks;
};

TEST(WorkerPool, EveryIndexRunsOnceInFixedContiguousBlocks) {
  const BlockCase cases[] = {
      {3, 0, {}},
      {4, 1, {{0}}},
      {8, 3, {{0}, {1}, {2}}},
      {3, 10, {{0, 1, 2}, {3, 4, 5}, {6, 7, 8, 9}}},
      {4, 10, {{0, 1}, {2, 3, 4}, {5, 6}, {7, 8, 9}}},
      {1, 5, {{0, 1, 2, 3, 4}}},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "threads " << c.threadSetting << ", count " << c.count);
    RunLog log(c.count);
    WorkerPool(c.threadSetting).Run(c.count, [&](int32_t i) { log.Record(i); });
    EXPECT_EQ(log.calls, std::vector<int>(size_t(c.count), 1));
    EXPECT_EQ(log.Blocks(), c.blocks);
    EXPECT_EQ(log.byThread.count(std::this_thread::get_id()), 0u) << "the caller ran a job";
  }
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
}

TEST(WorkerPool, EachWorkerHasItsOwnZeroedScratchBuffer) {
  EXPECT_EQ(ScratchBuffer(), nullptr);
  const size_t entries = size_t(kScratchSide) * kScratchSide;
  // Two runs: the second must not see what the first one wrote.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    std::vector<Vec3*> buffers(3, nullptr);
    std::vector<int> zeroed(3, 0);  // not vector<bool>: the threads write neighbouring flags
    std::latch allRunning(3);  // all buffers live at once, so their addresses differ
    WorkerPool(3).Run(3, [&](int32_t i) {
      Vec3* scratch = ScratchBuffer();
      buffers[size_t(i)] = scratch;
      zeroed[size_t(i)] =
          scratch && std::all_of(scratch, scratch + entries, [](Vec3 v) { return v == Vec3{}; });
      if (scratch) std::fill(scratch, scratch + entries, Vec3{1, 2, 3});
      allRunning.arrive_and_wait();
    });
    EXPECT_EQ(zeroed, std::vector<int>(3, 1));
    std::sort(buffers.begin(), buffers.end());
    EXPECT_NE(buffers[0], nullptr);
    EXPECT_TRUE(std::adjacent_find(buffers.begin(), buffers.end()) == buffers.end());
  }
  EXPECT_EQ(ScratchBuffer(), nullptr);
}

TEST(WorkerPool, JobExceptionReachesTheCallerAfterTheOtherBlocksFinish) {
  RunLog log(10);
  try {
    WorkerPool(3).Run(10, [&](int32_t i) {
      if (i == 4) throw std::runtime_error("Lightmap allocation failed");
      log.Record(i);
    });
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Lightmap allocation failed");
  }
  // The failing block stops at its failure; the other blocks run to the end.
  EXPECT_EQ(log.calls, (std::vector<int>{1, 1, 1, 1, 0, 0, 1, 1, 1, 1}));
}

TEST(WorkerPool, OneOfSeveralFailuresIsRethrown) {
  for (int repeat = 0; repeat < 20; ++repeat) {
    try {
      WorkerPool(4).Run(8, [](int32_t i) { throw std::out_of_range(std::to_string(i)); });
      FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
      int first = std::stoi(e.what());
      EXPECT_TRUE(first == 0 || first == 2 || first == 4 || first == 6) << first;
    }
  }
  // Not only standard exceptions: whatever a job throws arrives unchanged.
  EXPECT_THROW(WorkerPool(2).Run(2, [](int32_t) { throw 42; }), int);
}

}  // namespace
}  // namespace brennic
