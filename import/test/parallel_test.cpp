/*
 * Checks the thread pool behind ParallelFor and ParallelRanges: each task runs once, workers have
 * distinct places, ranges cover the count, errors reach the caller, waiting threads sleep, and
 * nested or concurrent calls finish. Tasks mark atomic counters and the calling thread reads them
 * after the call returns, which relies on the call waiting for its tasks.
 */
#include "core/parallel/parallel.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Orvanta::Common {
namespace {

TEST(Parallel, EveryTaskRunsOnceForManyJobsInARow) {
  for (size_t tasks : {size_t{0}, size_t{1}, size_t{3}, size_t{64}, size_t{1000}}) {
    for (int job = 0; job < 50; ++job) {
      std::vector<std::atomic<int>> runs(tasks);
      ParallelFor(tasks, [&](size_t i) { runs[i].fetch_add(1); });
      for (size_t i = 0; i < tasks; ++i) ASSERT_EQ(runs[i].load(), 1) << tasks << " " << i;
    }
  }
}

// Each thread of a round tells its own place: a thread that is not a worker is 0, and no
// two threads running at once share a place.
TEST(Parallel, WorkersTellTheirPlace) {
  EXPECT_EQ(ParallelWorker(), 0u);
  std::vector<std::atomic<int>> busy(ParallelThreads());
  std::atomic<bool> shared{false}, outside{false};
  for (int job = 0; job < 50; ++job) {
    ParallelFor(64, [&](size_t) {
      const size_t me = ParallelWorker();
      // A place out of range is noted before it could index past busy.
      if (me >= busy.size()) {
        outside.store(true);
        return;
      }
      // fetch_add gives the count before it: anything but 0 means another thread is in a task
      // under the same place.
      if (busy[me].fetch_add(1) != 0) shared.store(true);
      std::this_thread::sleep_for(std::chrono::microseconds(20));  // overlap the others
      busy[me].fetch_sub(1);
    });
  }
  EXPECT_FALSE(outside.load());
  EXPECT_FALSE(shared.load());
  std::thread([] { EXPECT_EQ(ParallelWorker(), 0u); }).join();
}

TEST(Parallel, RangesCoverTheCountOnAlignedBounds) {
  struct Case {
    size_t count, parts, align;
  };
  // With no items the callback must not run, since begin < end would fail. In the last case 0 is
  // the sole aligned start below 4096, so eight parts collapse into one range.
  for (const Case& c : {Case{0, 4, 1}, Case{1, 4, 1}, Case{10, 3, 1}, Case{1000, 7, 64},
                        Case{100, 200, 1}, Case{4096, 8, 4096}}) {
    std::vector<std::atomic<int>> hits(c.count);
    std::atomic<size_t> ranges{0};
    ParallelRanges(c.count, c.parts, c.align, [&](size_t begin, size_t end) {
      EXPECT_LT(begin, end);
      EXPECT_EQ(begin % c.align, 0u);
      ranges.fetch_add(1);
      for (size_t i = begin; i < end; ++i) hits[i].fetch_add(1);
    });
    for (size_t i = 0; i < c.count; ++i) ASSERT_EQ(hits[i].load(), 1) << c.count << " " << i;
    EXPECT_LE(ranges.load(), std::max<size_t>(c.parts, 1));
  }
}

TEST(Parallel, FirstErrorIsRethrownAfterRunningTasksEnd) {
  std::atomic<int> running{0};
  EXPECT_THROW(ParallelFor(100,
                           [&](size_t i) {
                             running.fetch_add(1);
                             std::this_thread::sleep_for(std::chrono::microseconds(200));
                             running.fetch_sub(1);
                             // Thrown after the decrement, so running counts just the tasks that
                             // have not ended.
                             if (i == 5) throw std::runtime_error("task 5");
                           }),
               std::runtime_error);
  EXPECT_EQ(running.load(), 0) << "a task still ran after the call returned";
  // The pool is usable afterwards.
  std::atomic<int> sum{0};
  ParallelFor(10, [&](size_t i) { sum.fetch_add(static_cast<int>(i)); });
  EXPECT_EQ(sum.load(), 45);
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// User and system time of all threads of the process together.
double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
  };
  return seconds(u.ru_utime) + seconds(u.ru_stime);
}

// While one task works, the threads without work sleep: the round costs little more CPU
// than that task, whoever runs it and whoever waits for it.
TEST(Parallel, IdleThreadsSleepWhileOneTaskWorks) {
  if (ParallelThreads() < 2) GTEST_SKIP() << "one import thread: nobody waits";
  ParallelFor(ParallelThreads(), [](size_t) {});  // workers started
  std::atomic<double> busy{0};
  const double before = ProcessCpuSeconds();
  ParallelFor(ParallelThreads(), [&](size_t i) {
    if (i != 0) return;
    const double start = ThreadCpuSeconds();
    volatile uint64_t x = 1;
    // CPU time of this thread, not wall time, so being preempted does not shorten the work.
    while (ThreadCpuSeconds() - start < 0.05) {
      for (int k = 0; k < 10000; ++k) x = x * 6364136223846793005ull + 1;
    }
    busy.store(ThreadCpuSeconds() - start);
  });
  const double spent = ProcessCpuSeconds() - before;
  // One other thread spinning through the round would add about 0.05 s, well over the 0.02 s
  // allowed.
  EXPECT_LT(spent - busy.load(), 0.02)
      << "round " << spent << " s of CPU, its work " << busy.load();
}

TEST(Parallel, NestedAndConcurrentCallsComplete) {
  std::atomic<int> inner{0};
  // Each of the eight outer tasks waits on a round of its own, which must not deadlock when the
  // workers are all taken.
  ParallelFor(8, [&](size_t) { ParallelFor(8, [&](size_t) { inner.fetch_add(1); }); });
  EXPECT_EQ(inner.load(), 64);

  std::atomic<int> total{0};
  std::vector<std::thread> callers;
  // Four threads outside the pool start rounds at the same time; each round's 16 tasks must be
  // counted, 6400 in all.
  for (int t = 0; t < 4; ++t) {
    callers.emplace_back([&] {
      for (int job = 0; job < 100; ++job) ParallelFor(16, [&](size_t) { total.fetch_add(1); });
    });
  }
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(total.load(), 4 * 100 * 16);
}

}  // namespace
}  // namespace Orvanta::Common
