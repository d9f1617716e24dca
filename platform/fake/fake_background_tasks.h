#pragma once
// BackgroundTasks for tests: work runs on a thread of its own, as in the app; `done`
// waits until the test runs it (RunPending), on the test's thread.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/background_tasks.h"

namespace Orvanta::Platform {

class FakeBackgroundTasks final : public BackgroundTasks {
 public:
  FakeBackgroundTasks() = default;
  FakeBackgroundTasks(const FakeBackgroundTasks&) = delete;
  FakeBackgroundTasks& operator=(const FakeBackgroundTasks&) = delete;
  ~FakeBackgroundTasks() override {
    for (std::thread& t : threads_) t.join();
  }

  void Run(std::function<void()> work, std::function<void()> done = {}) override {
    {
      std::lock_guard lock(mutex_);
      ++running_;
    }
    threads_.emplace_back([this, work = std::move(work), done = std::move(done)]() mutable {
      work();
      std::lock_guard lock(mutex_);
      if (done) finished_.push_back(std::move(done));
      --running_;
      changed_.notify_all();
    });
  }

  // Waits until no work runs (at most `limit`), then runs the `done` actions that are
  // ready; returns how many ran.
  size_t RunPending(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::deque<std::function<void()>> ready;
    {
      std::unique_lock lock(mutex_);
      changed_.wait_for(lock, limit, [this] { return running_ == 0; });
      ready.swap(finished_);
    }
    for (auto& action : ready) action();
    return ready.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> finished_;
  std::vector<std::thread> threads_;
  int running_ = 0;
};

}  // namespace Orvanta::Platform
