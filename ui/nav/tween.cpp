/*
 * Drives timed changes from the scheduler's frame callbacks. Progress is worked out from the clock
 * at each frame, not counted in frames, so a late frame jumps ahead instead of stretching the run.
 * A shared State links the frame callback, the finishing step and the returned subscription, and
 * its flag lets the end happen once. MoveX builds on that runner, while Spinner holds its own
 * frame subscription.
 */
#include "ui/nav/tween.h"

#include <algorithm>
#include <cmath>

namespace Orvanta::UI {

double ApplyEase(Ease ease, double t) {
  t = std::clamp(t, 0.0, 1.0);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::OutQuad:
      // Fast start, slow end: t = 0.5 gives 0.5 * 1.5 = 0.75.
      return t * (2 - t);
  }
  return t;
}

Rx::Subscription RunTween(Rx::Scheduler& scheduler, Rx::Duration duration, Ease ease,
                          std::function<void(double)> step, std::function<void()> done) {
  struct State {
    Rx::Subscription frames;
    bool finished = false;
  };
  auto state = std::make_shared<State>();
  const Rx::Duration start = scheduler.Now();
  step(0);
  auto finish = [state, step, done] {
    if (state->finished) return;
    // Set before step(1) and done() run, so a callback that ends the tween or comes back here
    // finds it finished.
    state->finished = true;
    state->frames.Unsubscribe();
    step(1);
    if (done) done();
  };
  // Ends within this call, which also keeps a zero duration away from the division below.
  if (duration <= Rx::Duration::zero()) {
    finish();
    return Rx::Subscription();
  }
  state->frames = scheduler.EveryFrame(
      [state, start, duration, ease, step, finish, s = &scheduler](const Rx::FrameTick&) {
        if (state->finished) return;
        const double t = double((s->Now() - start).count()) / double(duration.count());
        if (t >= 1) {
          finish();
        } else {
          step(ApplyEase(ease, t));
        }
      });
  return Rx::Subscription([state] {
    state->finished = true;
    state->frames.Unsubscribe();
  });
}

Rx::Subscription MoveX(Rx::Scheduler& scheduler, QQuickItem* item, double to, Rx::Duration duration,
                       std::function<void()> done) {
  QPointer<QQuickItem> target(item);
  const double from = item ? item->x() : 0;
  return RunTween(
      scheduler, duration, Ease::OutQuad,
      [target, from, to](double p) {
        if (target) target->setX(from + (to - from) * p);
      },
      std::move(done));
}

Spinner::Spinner(Rx::Scheduler& scheduler, QQuickItem* item, double degrees, Rx::Duration period)
    : scheduler_(scheduler), item_(item), degrees_(degrees), period_(period) {}

Spinner::~Spinner() {
  // The frame callback captures this, so it has to end before the object does.
  Pause();
}

void Spinner::Restart() {
  Pause();
  if (item_) item_->setRotation(0);
  const Rx::Duration start = scheduler_.Now();
  frames_ = scheduler_.EveryFrame([this, start](const Rx::FrameTick&) {
    if (!item_ || period_.count() <= 0) return;
    // With a period of 1000 ms and 2250 ms elapsed the remainder is 250 ms, a quarter of degrees_.
    const auto elapsed = (scheduler_.Now() - start).count() % period_.count();
    item_->setRotation(degrees_ * double(elapsed) / double(period_.count()));
  });
}

void Spinner::Pause() {
  if (frames_) frames_->Unsubscribe();
  frames_.reset();
}

}  // namespace Orvanta::UI
