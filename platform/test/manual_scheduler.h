/*
 * Keeps a clock that moves only in Advance and runs the queued actions that fall due on the way.
 * The map orders them by due time, then by seq_, so actions due together run in the order they
 * were scheduled.
 */
#pragma once
// A minimal hand-driven scheduler for the tests of the doubles.
#include <map>
#include <utility>

#include "core/rx/scheduler.h"

namespace Orvanta::Platform::Testing {

class ManualScheduler final : public Rx::Scheduler {
 public:
  Rx::Duration Now() const override { return now_; }
  Rx::Subscription Schedule(Rx::Duration delay, std::function<void()> action) override {
    const Key key{now_ + delay, seq_++};
    queue_.emplace(key, std::move(action));
    return Rx::Subscription([this, key] { queue_.erase(key); });
  }
  Rx::Subscription EveryFrame(std::function<void(const Rx::FrameTick&)>) override { return {}; }

  void Advance(Rx::Duration by) {
    const Rx::Duration until = now_ + by;
    while (!queue_.empty() && queue_.begin()->first.first <= until) {
      auto it = queue_.begin();
      now_ = it->first.first;
      // Taken out before it runs, as the action may itself schedule or unsubscribe; what it adds
      // up to until still runs in this call.
      auto action = std::move(it->second);
      queue_.erase(it);
      action();
    }
    now_ = until;
  }
  size_t Pending() const { return queue_.size(); }

 private:
  using Key = std::pair<Rx::Duration, uint64_t>;
  Rx::Duration now_{};
  uint64_t seq_ = 0;
  std::map<Key, std::function<void()>> queue_;
};

}  // namespace Orvanta::Platform::Testing
