#pragma once
// Every timer, delay, time-out and per-frame callback goes through a Scheduler, so
// that tests can drive time and frames by hand (VirtualScheduler).
#include <chrono>
#include <cstdint>
#include <functional>

#include "core/rx/subscription.h"

namespace Orvanta::Rx {

using Duration = std::chrono::nanoseconds;

struct FrameTick {
  uint64_t frame = 0;       // frames since the scheduler started, first tick is 1
  Duration time{};          // scheduler time of this frame
  double deltaSeconds = 0;  // time since the previous frame
};

class Scheduler {
 public:
  virtual ~Scheduler() = default;

  // Monotonic time since the scheduler started.
  virtual Duration Now() const = 0;
  // Runs the action once, no earlier than `delay` from now and never synchronously
  // inside this call. Unsubscribing before it ran cancels it.
  virtual Subscription Schedule(Duration delay, std::function<void()> action) = 0;
  // Runs the action once per frame until unsubscribed.
  virtual Subscription EveryFrame(std::function<void(const FrameTick&)> action) = 0;
};

}  // namespace Orvanta::Rx
