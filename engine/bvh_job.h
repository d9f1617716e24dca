#pragma once
// A picking tree built off the calling thread. Jobs run one after another on one
// background thread, each spread over the worker threads (core/parallel). They wait in the
// queue until StartQueued() (the renderer bridge calls it once a frame with models has
// been drawn), so they never take CPU from the first frame. Get() never returns a stale or
// partial tree: it waits for a running build, or builds a job nobody has started yet on
// the calling thread.
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

#include "engine/bvh.h"

namespace Orvanta::Engine {

class BvhJob {
 public:
  // Queues the build; the job holds the arrays until it ends.
  static std::shared_ptr<BvhJob> Start(MeshBvh::Positions positions, MeshBvh::Indices indices);

  // The tree, once built (rethrows what the build threw).
  std::shared_ptr<const MeshBvh> Get();
  bool Ready() const;
  // Nobody wants the tree any more: a queued build is dropped, a running one stops at its
  // next step. Does not wait; the arrays are let go when the build ends.
  void Cancel();

  // From now on the background thread takes up queued jobs (once is enough).
  static void StartQueued();
  // Some job waits in the queue.
  static bool AnyQueued();

  // Called by the background thread.
  void RunIfQueued();

  enum class State { Queued, Running, Done };

 private:
  BvhJob(MeshBvh::Positions positions, MeshBvh::Indices indices)
      : positions_(std::move(positions)), indices_(std::move(indices)) {}
  void Run(std::unique_lock<std::mutex>& lock);

  mutable std::mutex mutex_;
  std::condition_variable done_;
  State state_ = State::Queued;
  std::atomic<bool> cancel_{false};
  MeshBvh::Positions positions_;
  MeshBvh::Indices indices_;
  std::shared_ptr<const MeshBvh> result_;
  std::exception_ptr error_;
};

}  // namespace Orvanta::Engine
