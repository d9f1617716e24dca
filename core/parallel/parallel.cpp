#include "core/parallel/parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Orvanta::Common {
namespace {

constexpr size_t kMaxThreads = 8;
// A thread that waits looks again for this long before it sleeps: long enough to catch
// the next of several short jobs in a row, short enough that idle threads cost no CPU.
constexpr auto kSpinTime = std::chrono::microseconds(4);

// Spins until `ready` holds or kSpinTime has passed; true when it holds.
template <class Ready>
bool SpinBriefly(const Ready& ready) {
  const auto until = std::chrono::steady_clock::now() + kSpinTime;
  for (;;) {
    for (int i = 0; i < 16; ++i) {
      if (ready()) return true;
      SpinPause();
    }
    if (std::chrono::steady_clock::now() >= until) return ready();
  }
}

thread_local bool t_inTask = false;
thread_local size_t t_worker = 0;

size_t ChooseThreads() {
  if (const char* text = std::getenv("ORVANTA_IMPORT_THREADS")) {
    const long n = std::strtol(text, nullptr, 10);
    if (n >= 1) return std::min<size_t>(static_cast<size_t>(n), kMaxThreads);
  }
  cpu_set_t set;
  size_t cpus = std::max(1u, std::thread::hardware_concurrency());
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    cpus = static_cast<size_t>(std::max(1, CPU_COUNT(&set)));
  }
  return std::min(cpus, kMaxThreads);
}

// Workers find a new job by its generation number without taking a lock; the lock and
// condition variable serve only those that went to sleep.
class Pool {
 public:
  explicit Pool(size_t threads) {
    for (size_t i = 1; i < threads; ++i) {
      workers_.emplace_back([this, i] {
        t_worker = i;
        Work();
      });
    }
  }
  ~Pool() {
    {
      std::lock_guard lock(mutex_);
      stop_.store(true);
      generation_.fetch_add(1);
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }
  size_t Threads() const { return workers_.size() + 1; }

  // False when another caller holds the pool: run inline then.
  bool Run(size_t tasks, const std::function<void(size_t)>& task) {
    std::unique_lock busy(busy_, std::try_to_lock);
    if (!busy.owns_lock()) return false;
    // No worker is inside (the last call waited for that), so the job can be set up.
    task_ = &task;
    tasks_ = tasks;
    next_.store(0);
    failed_.store(false);
    error_ = nullptr;
    open_.store(true);
    {
      std::lock_guard lock(mutex_);
      generation_.fetch_add(1);
    }
    wake_.notify_all();
    Take();
    // A worker counts itself inside before it looks at open_, and this looks at the count
    // only after closing: each either sees the other or stays out.
    open_.store(false);
    if (!SpinBriefly([&] { return inside_.load() == 0; })) {
      std::unique_lock lock(mutex_);
      left_.wait(lock, [&] { return inside_.load() == 0; });
    }
    if (error_) std::rethrow_exception(error_);
    return true;
  }

 private:
  void Take() {
    t_inTask = true;
    for (;;) {
      const size_t i = next_.fetch_add(1);
      if (i >= tasks_ || failed_.load(std::memory_order_relaxed)) break;
      try {
        (*task_)(i);
      } catch (...) {
        std::lock_guard lock(mutex_);
        if (!error_) error_ = std::current_exception();
        failed_.store(true);
      }
    }
    t_inTask = false;
  }

  void Work() {
    uint64_t seen = 0;
    for (;;) {
      if (!SpinBriefly([&] { return generation_.load(std::memory_order_acquire) != seen; })) {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return generation_.load() != seen; });
      }
      seen = generation_.load();
      if (stop_.load()) return;
      inside_.fetch_add(1);
      if (open_.load()) Take();
      if (inside_.fetch_sub(1) == 1) {
        // The caller may be asleep waiting for the last one out; under the lock it either
        // sees the count first or is woken.
        std::lock_guard lock(mutex_);
        left_.notify_all();
      }
    }
  }

  std::vector<std::thread> workers_;
  std::mutex busy_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable left_;
  std::atomic<uint64_t> generation_{0};
  std::atomic<bool> stop_{false};
  std::atomic<bool> open_{false};
  std::atomic<size_t> inside_{0};
  const std::function<void(size_t)>* task_ = nullptr;
  size_t tasks_ = 0;
  std::atomic<size_t> next_{0};
  std::atomic<bool> failed_{false};
  std::exception_ptr error_;
};

Pool& SharedPool() {
  static Pool pool(ChooseThreads());
  return pool;
}

}  // namespace

size_t ParallelThreads() {
  return SharedPool().Threads();
}

size_t ParallelWorker() {
  return t_worker;
}

void ParallelFor(size_t tasks, const std::function<void(size_t)>& task) {
  if (tasks == 0) return;
  if (tasks > 1 && !t_inTask && SharedPool().Threads() > 1 && SharedPool().Run(tasks, task)) {
    return;
  }
  for (size_t i = 0; i < tasks; ++i) task(i);
}

void ParallelRanges(size_t count, size_t parts, size_t align,
                    const std::function<void(size_t begin, size_t end)>& range) {
  if (count == 0) return;
  align = std::max<size_t>(align, 1);
  parts = std::max<size_t>(parts, 1);
  size_t step = (count + parts - 1) / parts;
  step = (step + align - 1) / align * align;
  const size_t n = (count + step - 1) / step;
  ParallelFor(n, [&](size_t i) { range(i * step, std::min(count, (i + 1) * step)); });
}

}  // namespace Orvanta::Common
