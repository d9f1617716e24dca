/*
 * Runs tree builds from a queue on one thread that starts on first use, and lets a caller who
 * needs a tree early build it itself. Each job changes state under its own mutex, and whichever of
 * the thread, Get or Cancel takes it out of the queued state settles it, so a job is built at most
 * once. The queue has a second mutex; code that needs both takes the queue's first.
 */
#include "engine/bvh_job.h"

#include <algorithm>
#include <deque>
#include <thread>

#include "core/parallel/parallel.h"

namespace Orvanta::Engine {
namespace {

class BackgroundThread {
 public:
  BackgroundThread() {
    // The pool is made first, so it is destroyed after this thread stopped using it.
    (void)Common::ParallelThreads();
    thread_ = std::thread([this] { Loop(); });
  }
  ~BackgroundThread() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      for (auto& job : queue_) job->Cancel();
      if (current_) current_->Cancel();
    }
    wake_.notify_all();
    thread_.join();
  }

  void Open() {
    {
      std::lock_guard lock(mutex_);
      if (open_) return;
      open_ = true;
    }
    wake_.notify_all();
  }

  bool AnyQueued() {
    std::lock_guard lock(mutex_);
    return std::any_of(queue_.begin(), queue_.end(),
                       [](const auto& queued) { return !queued->Ready(); });
  }

  void Push(std::shared_ptr<BvhJob> job) {
    {
      std::lock_guard lock(mutex_);
      // Drops jobs that were cancelled or built by Get while they waited, so the queue does not
      // keep their trees alive.
      std::erase_if(queue_, [](const auto& queued) { return queued->Ready(); });
      queue_.push_back(std::move(job));
    }
    wake_.notify_one();
  }

 private:
  void Loop() {
    for (;;) {
      std::shared_ptr<BvhJob> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stop_ || (open_ && !queue_.empty()); });
        // After a stop the loop still pops what is left; the destructor's Cancel took those jobs
        // out of the queued state, so each returns at once.
        if (queue_.empty()) return;
        job = std::move(queue_.front());
        queue_.pop_front();
        current_ = job;
      }
      job->RunIfQueued();
      std::lock_guard lock(mutex_);
      current_.reset();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<BvhJob>> queue_;
  std::shared_ptr<BvhJob> current_;
  bool open_ = false;
  bool stop_ = false;
  std::thread thread_;
};

BackgroundThread& Background() {
  static BackgroundThread thread;
  return thread;
}

}  // namespace

std::shared_ptr<BvhJob> BvhJob::Start(MeshBvh::Positions positions, MeshBvh::Indices indices) {
  auto job = std::shared_ptr<BvhJob>(new BvhJob(std::move(positions), std::move(indices)));
  Background().Push(job);
  return job;
}

void BvhJob::StartQueued() {
  Background().Open();
}

bool BvhJob::AnyQueued() {
  return Background().AnyQueued();
}

// Enters and leaves with the lock held but builds without it, so Ready and Cancel need not wait
// for the build. Setting Running first keeps a second caller from starting it again and keeps
// Cancel from clearing the arrays in use.
void BvhJob::Run(std::unique_lock<std::mutex>& lock) {
  state_ = State::Running;
  lock.unlock();
  std::shared_ptr<const MeshBvh> result;
  std::exception_ptr error;
  try {
    result = MeshBvh::Build(positions_, indices_, &cancel_);
  } catch (...) {
    error = std::current_exception();
  }
  lock.lock();
  result_ = std::move(result);
  error_ = error;
  positions_.reset();
  indices_.reset();
  state_ = State::Done;
  done_.notify_all();
}

void BvhJob::RunIfQueued() {
  std::unique_lock lock(mutex_);
  if (state_ != State::Queued) return;
  Run(lock);
}

std::shared_ptr<const MeshBvh> BvhJob::Get() {
  std::unique_lock lock(mutex_);
  if (state_ == State::Queued) Run(lock);  // build it here rather than wait in the queue
  // Passes at once if Run was called above. A job cancelled while queued is done with a null tree.
  done_.wait(lock, [&] { return state_ == State::Done; });
  if (error_) std::rethrow_exception(error_);
  return result_;
}

bool BvhJob::Ready() const {
  std::lock_guard lock(mutex_);
  return state_ == State::Done;
}

void BvhJob::Cancel() {
  cancel_.store(true);
  std::lock_guard lock(mutex_);
  if (state_ != State::Queued) return;
  // Never started: let go of the arrays now, not when the queue gets to it.
  positions_.reset();
  indices_.reset();
  state_ = State::Done;
  done_.notify_all();
}

}  // namespace Orvanta::Engine
