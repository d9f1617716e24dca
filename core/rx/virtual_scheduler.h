#pragma once
// A Scheduler whose time and frames move only when a test says so.
//
// Actions run in due-time order, FIFO among equal times, with Now() reading their due
// time; an action scheduled while time advances runs in the same advance when it falls
// due within the span. Schedule(0) never runs inside Schedule: it runs on the next
// AdvanceBy/AdvanceTo/RunFrames (AdvanceBy(0) runs what is due now).
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

#include "core/rx/scheduler.h"

namespace Orvanta::Rx {

class VirtualScheduler final : public Scheduler {
 public:
  // 1/60 s.
  static constexpr Duration kDefaultFrameDuration = std::chrono::nanoseconds(16'666'667);

  VirtualScheduler();
  ~VirtualScheduler() override;
  VirtualScheduler(const VirtualScheduler&) = delete;
  VirtualScheduler& operator=(const VirtualScheduler&) = delete;

  Duration Now() const override;
  // The returned subscription reports IsUnsubscribed() once the action ran.
  Subscription Schedule(Duration delay, std::function<void()> action) override;
  Subscription EveryFrame(std::function<void(const FrameTick&)> action) override;

  void AdvanceBy(Duration span);
  // Runs what is due up to `time`; a time in the past moves nothing backwards.
  void AdvanceTo(Duration time);
  // Per frame: time advances by `frameDuration` (running due actions), then every frame
  // callback runs once. Callbacks added during a frame start with the next one.
  void RunFrames(int count, Duration frameDuration = kDefaultFrameDuration);

  // Scheduled actions not yet run or cancelled.
  size_t PendingCount() const;
  // Frame callbacks not yet unsubscribed.
  size_t FrameCallbackCount() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace Orvanta::Rx
