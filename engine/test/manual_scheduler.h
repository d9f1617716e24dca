/*
 * Delayed and per-frame actions sit in two lists of shared items, and time stands still between
 * calls to Frame(). A subscription shares its item and only clears the alive flag; the sweeps
 * inside Frame() take dead items out of the lists.
 */
#pragma once
// A scheduler driven by hand: Frame() advances time and runs the per-frame actions.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "core/rx/scheduler.h"

namespace Orvanta::Engine::Testing {

class ManualScheduler : public Rx::Scheduler {
 public:
  Rx::Duration Now() const override { return now_; }

  Rx::Subscription Schedule(Rx::Duration delay, std::function<void()> action) override {
    auto item = std::make_shared<Timed>(Timed{now_ + delay, std::move(action), true});
    timed_.push_back(item);
    return Rx::Subscription([item] { item->alive = false; });
  }

  Rx::Subscription EveryFrame(std::function<void(const Rx::FrameTick&)> action) override {
    auto item = std::make_shared<PerFrame>(PerFrame{std::move(action), true});
    frames_.push_back(item);
    return Rx::Subscription([item] { item->alive = false; });
  }

  void Frame(double seconds = 1.0 / 60.0) {
    auto delta = std::chrono::duration_cast<Rx::Duration>(std::chrono::duration<double>(seconds));
    now_ += delta;
    // The loop runs over a copy, so an action may call Schedule() safely; what it adds waits for
    // the next Frame(), even with zero delay. Due items run in scheduling order, not by due time.
    auto due = timed_;
    for (auto& t : due)
      if (t->alive && t->at <= now_) {
        t->alive = false;
        t->action();
      }
    std::erase_if(timed_, [](const auto& t) { return !t->alive; });
    Rx::FrameTick tick{++frame_, now_, seconds};
    // Taken after the timed actions, so a subscriber they add already gets this tick.
    auto snapshot = frames_;
    for (auto& f : snapshot)
      if (f->alive) f->action(tick);
    std::erase_if(frames_, [](const auto& f) { return !f->alive; });
  }

  size_t FrameSubscribers() const {
    return static_cast<size_t>(
        std::count_if(frames_.begin(), frames_.end(), [](const auto& f) { return f->alive; }));
  }

 private:
  struct Timed {
    Rx::Duration at;
    std::function<void()> action;
    bool alive;
  };
  struct PerFrame {
    std::function<void(const Rx::FrameTick&)> action;
    bool alive;
  };
  Rx::Duration now_{};
  uint64_t frame_ = 0;
  std::vector<std::shared_ptr<Timed>> timed_;
  std::vector<std::shared_ptr<PerFrame>> frames_;
};

}  // namespace Orvanta::Engine::Testing
