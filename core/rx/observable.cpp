/*
 * Builds timed sources on a Scheduler: Interval counts ticks from 0 and EveryFrame forwards frame
 * ticks. Work starts on subscription and ends through the Subscription added to the observer. The
 * scheduler is kept by pointer, so it must outlive them.
 */
#include "core/rx/observable.h"

#include <stdexcept>

namespace Orvanta::Rx {

TimeoutError::TimeoutError() : std::runtime_error("rx: timed out") {}

namespace {

struct IntervalState {
  SerialSubscription timer;
  Duration start{};
  int64_t next = 0;
};

void ScheduleTick(const std::shared_ptr<IntervalState>& st, const Observer<int64_t>& down,
                  Duration period, Scheduler* scheduler) {
  // Counted from the start, so delays do not add up: with a 10 ms period the third tick is due at
  // 30 ms even if the second ran late.
  const Duration due = st->start + period * (st->next + 1);
  // A strong pointer would let the state's own timer keep it alive.
  std::weak_ptr<IntervalState> weak = st;
  st->timer.Set(scheduler->Schedule(due - scheduler->Now(), [weak, down, period, scheduler] {
    auto state = weak.lock();
    if (!state) return;
    const int64_t index = state->next++;
    // The next tick is booked first, so a handler that unsubscribes cancels it.
    ScheduleTick(state, down, period, scheduler);
    down.OnNext(index);
  }));
}

}  // namespace

Observable<int64_t> Interval(Duration period, Scheduler& scheduler) {
  if (period <= Duration::zero()) throw std::invalid_argument("rx: Interval needs a period > 0");
  return Observable<int64_t>([period, s = &scheduler](const Observer<int64_t>& down) {
    auto st = std::make_shared<IntervalState>();
    st->start = s->Now();
    down.Add(Subscription([st] { st->timer.Unsubscribe(); }));
    ScheduleTick(st, down, period, s);
  });
}

Observable<FrameTick> EveryFrame(Scheduler& scheduler) {
  return Observable<FrameTick>([s = &scheduler](const Observer<FrameTick>& down) {
    down.Add(s->EveryFrame([down](const FrameTick& tick) { down.OnNext(tick); }));
  });
}

}  // namespace Orvanta::Rx
