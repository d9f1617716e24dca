#pragma once
// The app's scheduler on the Qt event loop. Timed actions share one precise QTimer
// armed for the earliest due action, so actions run in due-time order and, at equal
// times, in the order they were scheduled. Frames come from a ~60 Hz timer or from a
// window's frame loop. Use it from the thread that created it.
#include <QQuickWindow>
#include <chrono>
#include <memory>

#include "core/rx/scheduler.h"

namespace Orvanta::Platform {

class QtScheduler final : public Rx::Scheduler {
 public:
  explicit QtScheduler(std::chrono::milliseconds frameInterval = std::chrono::milliseconds(16));
  ~QtScheduler() override;
  QtScheduler(const QtScheduler&) = delete;
  QtScheduler& operator=(const QtScheduler&) = delete;

  Rx::Duration Now() const override;
  Rx::Subscription Schedule(Rx::Duration delay, std::function<void()> action) override;
  Rx::Subscription EveryFrame(std::function<void(const Rx::FrameTick&)> action) override;

  // Ticks frames after each animation step of `window` (its afterAnimating signal)
  // and keeps the window rendering while anything wants frames. nullptr, or the
  // window's destruction, returns to the timer.
  void DriveFramesFrom(QQuickWindow* window);
  void SetFrameInterval(std::chrono::milliseconds interval);

  size_t PendingCount() const;  // timed actions not yet run
  size_t FrameHandlerCount() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace Orvanta::Platform
