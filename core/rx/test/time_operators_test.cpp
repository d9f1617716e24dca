// Time operators on virtual time.
#include <gtest/gtest.h>

#include "core/rx/rx.h"
#include "core/rx/test/recorder.h"
#include "core/rx/virtual_scheduler.h"

namespace Orvanta::Rx {
namespace {

using namespace std::chrono_literals;
using Testing::Boom;
using Testing::Log;
using Testing::PlayScript;

// One row of the table: a chain under test, the input played into it and the exact output. Rows
// share no state, since each run gets its own clock, subject and log.
struct TimeCase {
  const char* name;
  std::function<Observable<int>(const Observable<int>&, Scheduler&)> pipe;
  const char* script;  // "ms:value|C|E" steps into the source subject
  // An absolute virtual time, not a span after the script. It must reach past the last expected
  // event.
  Duration runUntil;
  const char* expected;  // "ms:event" as delivered
};

// Times are chosen at the edges. ThrottleFirst: 1 opens a window until 250, so 249 is dropped
// while 250 passes and opens the next. Debounce: 3 at 200 is delivered at 450, 4 at 500 is
// replaced by 5 at 700, and 6, still waiting at 1100, is flushed by the completion. An error
// discards the waiting value instead. Timeout: the value at 29000 moves the deadline to 44000.
std::vector<TimeCase> TimeCases() {
  return {
      {"throttleFirst 250ms",
       [](const Observable<int>& s, Scheduler& c) { return s.ThrottleFirst(250ms, c); },
       "0:1 100:2 249:3 250:4 300:5 499:6 600:7 601:8 900:C", 1s, "0:1 250:4 600:7 900:C"},
      {"debounce 250ms",
       [](const Observable<int>& s, Scheduler& c) { return s.Debounce(250ms, c); },
       "0:1 100:2 200:3 500:4 700:5 1000:6 1100:C", 2s, "450:3 950:5 1100:6 1100:C"},
      {"debounce drops the waiting value on error",
       [](const Observable<int>& s, Scheduler& c) { return s.Debounce(250ms, c); }, "0:1 100:E", 1s,
       "100:E:boom"},
      {"debounce a value exactly at the deadline",
       [](const Observable<int>& s, Scheduler& c) { return s.Debounce(250ms, c); },
       "0:1 250:2 600:C", 1s, "250:1 500:2 600:C"},
      {"delay 100ms shifts values and completion",
       [](const Observable<int>& s, Scheduler& c) { return s.Delay(100ms, c); }, "0:1 50:2 60:C",
       1s, "100:1 150:2 160:C"},
      {"delay passes an error at once",
       [](const Observable<int>& s, Scheduler& c) { return s.Delay(100ms, c); }, "0:1 50:E", 1s,
       "50:E:boom"},
      {"observeOn keeps order and hops errors too",
       [](const Observable<int>& s, Scheduler& c) { return s.ObserveOn(c); }, "10:1 10:2 20:E", 1s,
       "10:1 10:2 20:E:boom"},
      {"timeout 15s without a value",
       [](const Observable<int>& s, Scheduler& c) { return s.Timeout(15s, c); }, "", 1min,
       "15000:E:timeout"},
      {"timeout 15s restarts with each value",
       [](const Observable<int>& s, Scheduler& c) { return s.Timeout(15s, c); }, "14999:1 29000:2",
       1min, "14999:1 29000:2 44000:E:timeout"},
      {"timeout 15s met", [](const Observable<int>& s, Scheduler& c) { return s.Timeout(15s, c); },
       "10000:1 20000:C", 1min, "10000:1 20000:C"},
      {"timeout then catch gives the fallback",
       [](const Observable<int>& s, Scheduler& c) { return s.Timeout(15s, c).Catch(Just(-1)); }, "",
       1min, "15000:-1 15000:C"},
      {"concatMap of timed inner streams",
       [](const Observable<int>& s, Scheduler& c) {
         // Inner timers run one after another: 1 starts at 0 and fires at 100, 2 then fires at
         // 200. The 3 that arrived at 50 starts only at 200, so it and the completion come at 300.
         // Each v is copied, as its timer fires after this call returns.
         return s.ConcatMap([&c](int v) { return Timer(100ms, c).Map([v](Unit) { return v; }); });
       },
       "0:1 0:2 50:3 60:C", 1s, "100:1 200:2 300:3 300:C"},
  };
}

TEST(RxTimeOperators, OnVirtualTime) {
  for (const auto& c : TimeCases()) {
    SCOPED_TRACE(c.name);
    VirtualScheduler clock;
    Subject<int> source;
    Log log(&clock);
    // Subscribed before the script starts, because a plain subject does not replay missed values.
    log.Record(c.pipe(source.AsObservable(), clock));
    PlayScript(clock, source, c.script);
    // Lets timers fire after the last step; with an empty script this is what triggers the
    // timeout.
    clock.AdvanceTo(c.runUntil);
    EXPECT_EQ(log.Str(), c.expected);
    // After the terminal event a chain must leave no timer booked and no observer on the source.
    EXPECT_EQ(clock.PendingCount(), 0u);
    EXPECT_EQ(source.ObserverCount(), 0u);
  }
}

// Even with no delay, the value is booked on the scheduler and waits for the clock to be driven.
// Advancing by 0 ms is enough to release it.
TEST(RxTimeOperators, ObserveOnNeverDeliversInsideTheEmittingCall) {
  VirtualScheduler clock;
  Subject<int> s;
  Log log;
  auto sub = log.Record(s.AsObservable().ObserveOn(clock));
  s.OnNext(1);
  EXPECT_EQ(log.Str(), "");
  clock.AdvanceBy(0ms);
  EXPECT_EQ(log.Str(), "1");
  sub.Unsubscribe();
}

TEST(RxTimer, EmitsOnceAfterTheDelayThenCompletes) {
  VirtualScheduler clock;
  Log log(&clock);
  log.Record(Timer(5s, clock));
  // One millisecond short of the deadline, to show that nothing comes early.
  clock.AdvanceBy(4999ms);
  EXPECT_EQ(log.Str(), "");
  clock.AdvanceBy(1ms);
  EXPECT_EQ(log.Str(), "5000:u 5000:C");
}

// A single 10 s jump still delivers each tick at its own due time. Take(3) completes together with
// the third value and cancels the interval, so nothing stays booked.
TEST(RxInterval, TicksOnAFixedGridAndCountsFromZero) {
  VirtualScheduler clock;
  Log log(&clock);
  log.Record(Interval(1s, clock).Take(3));
  clock.AdvanceBy(10s);
  EXPECT_EQ(log.Str(), "1000:0 2000:1 3000:2 3000:C");
  EXPECT_EQ(clock.PendingCount(), 0u);

  // The 60 s resend countdown: seconds left, once a second.
  log.Clear();
  // The clock already stands at 10 s, so index i arrives at 11 + i seconds. Skip(57) drops indexes
  // 0 to 56; index 57 then shows 59 - 57 = 2 at 68 s, and index 59 shows 0 at 70 s.
  log.Record(Interval(1s, clock).Take(60).Map([](int64_t i) { return 59 - i; }).Skip(57));
  clock.AdvanceBy(60s);
  EXPECT_EQ(log.Str(), "68000:2 69000:1 70000:0 70000:C");
  // A zero period is rejected by the call itself, before anyone subscribes.
  EXPECT_THROW(Interval(0s, clock), std::invalid_argument);
}

TEST(RxEveryFrame, TicksEachFrameUntilTaken) {
  VirtualScheduler clock;
  Log log;
  log.Record(EveryFrame(clock).Take(2));
  clock.RunFrames(5);
  EXPECT_EQ(log.Str(), "f1 f2 C");
  // Take(2) must also remove the frame callback, although three more frames were run.
  EXPECT_EQ(clock.FrameCallbackCount(), 0u);
}

// Retry(3) means three attempts in total, not three after the first. Each waits the full 15 s, so
// the last error arrives at 45 s and the two earlier ones stay hidden.
TEST(RxRetry, ThreeAttemptsOfARequestThatTimesOut) {
  VirtualScheduler clock;
  int attempts = 0;
  // Never calls its observer; the body runs once per subscription, which is what attempts counts.
  auto silent = Create<int>([&](const Observer<int>&) { ++attempts; });
  Log log(&clock);
  log.Record(silent.Timeout(15s, clock).Retry(3));
  clock.AdvanceBy(2min);
  EXPECT_EQ(attempts, 3);
  EXPECT_EQ(log.Str(), "45000:E:timeout");
}

TEST(RxRetry, ResubscribesAfterAnAsynchronousFailure) {
  VirtualScheduler clock;
  int attempts = 0;
  auto flaky = Create<int>([&](const Observer<int>&) { ++attempts; })
                   .Timeout(1s, clock)
                   .Catch([&](const std::exception_ptr& e) {
                     // The first two timeouts, at 1 s and 2 s, are passed on and make Retry
                     // subscribe again. The third, at 3 s, becomes the value 3, so the chain ends
                     // normally.
                     return attempts < 3 ? Throw<int>(e) : Just(attempts);
                   });
  Log log(&clock);
  log.Record(flaky.Retry(3));
  clock.AdvanceBy(10s);
  EXPECT_EQ(log.Str(), "3000:3 3000:C");
}

TEST(RxSwitchLatest, StaleTimedInnerStreamIsCancelled) {
  VirtualScheduler clock;
  Subject<int> taps;
  Log log(&clock);
  // Each tap starts a 300 ms load; a newer tap replaces the pending one.
  log.Record(taps.AsObservable()
                 .Map([&clock](int v) { return Timer(300ms, clock).Map([v](Unit) { return v; }); })
                 .SwitchLatest());
  taps.OnNext(1);
  clock.AdvanceBy(100ms);
  // Replaces the load due at 300 with one due at 400.
  taps.OnNext(2);
  EXPECT_EQ(clock.PendingCount(), 1u);  // the first load's timer is gone
  clock.AdvanceBy(1s);
  taps.OnNext(3);
  // Completing the taps does not cut off the running load: 3 was tapped at 1100, arrives at 1400,
  // and only then does the completion follow.
  taps.OnCompleted();
  clock.AdvanceBy(1s);
  EXPECT_EQ(log.Str(), "400:2 1400:3 1400:C");
}

}  // namespace
}  // namespace Orvanta::Rx
