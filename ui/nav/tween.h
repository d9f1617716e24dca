#pragma once
// Tweens on the scheduler's frames (page slides, spinners), so tests run them on
// virtual time.
#include <QPointer>
#include <QQuickItem>
#include <functional>
#include <memory>

#include "core/rx/scheduler.h"

namespace Orvanta::UI {

enum class Ease { Linear, OutQuad };
double ApplyEase(Ease ease, double t);

// Calls step(eased progress) at once with 0, then every frame, and finally with 1 once
// `duration` passed; then done(). Ending the subscription stops it without done().
Rx::Subscription RunTween(Rx::Scheduler& scheduler, Rx::Duration duration, Ease ease,
                          std::function<void(double)> step, std::function<void()> done = {});

// Moves the item's x to `to` (the default ease); a destroyed item ends the tween.
Rx::Subscription MoveX(Rx::Scheduler& scheduler, QQuickItem* item, double to, Rx::Duration duration,
                       std::function<void()> done = {});

// A linear tween that starts over without end: rotation 0 -> `degrees` per `period`.
// Starts paused.
class Spinner {
 public:
  Spinner(Rx::Scheduler& scheduler, QQuickItem* item, double degrees, Rx::Duration period);
  ~Spinner();
  Spinner(const Spinner&) = delete;
  Spinner& operator=(const Spinner&) = delete;

  void Restart();
  void Pause();
  bool IsPlaying() const { return frames_.has_value(); }

 private:
  Rx::Scheduler& scheduler_;
  QPointer<QQuickItem> item_;
  double degrees_;
  Rx::Duration period_;
  std::optional<Rx::Subscription> frames_;
};

inline constexpr Rx::Duration kSlideDuration = std::chrono::milliseconds(250);

}  // namespace Orvanta::UI
