// Unsubscribing cancels pending work; ended chains leave nothing behind.
#include <gtest/gtest.h>

#include "core/rx/rx.h"
#include "core/rx/test/recorder.h"
#include "core/rx/virtual_scheduler.h"

namespace Orvanta::Rx {
namespace {

using namespace std::chrono_literals;
using Testing::Boom;

// A pipeline over a source subject that has pending work once `prime` ran.
struct PendingCase {
  const char* name;
  std::function<Observable<int>(Subject<int>&, VirtualScheduler&)> build;
  // Runs after the subscription exists and must leave a timer, a frame callback or a queued value
  // behind, or the row would prove nothing about cancelling.
  std::function<void(Subject<int>&, VirtualScheduler&)> prime;
};

std::vector<PendingCase> PendingCases() {
  // For rows where subscribing alone starts the timer, such as the 5 s timer and the 15 s
  // time-out.
  auto nothing = [](Subject<int>&, VirtualScheduler&) {};
  auto one = [](Subject<int>& s, VirtualScheduler&) { s.OnNext(1); };
  // Maps each value to 0, so that streams of signals, counters and frame ticks all fit the table's
  // Observable<int>.
  auto asInt = [](auto source) { return source.Map([](const auto&) { return 0; }); };
  return {
      {"timer", [asInt](Subject<int>&, VirtualScheduler& c) { return asInt(Timer(5s, c)); },
       nothing},
      {"interval", [asInt](Subject<int>&, VirtualScheduler& c) { return asInt(Interval(1s, c)); },
       [](Subject<int>&, VirtualScheduler& c) { c.AdvanceBy(2500ms); }},
      {"everyFrame", [asInt](Subject<int>&, VirtualScheduler& c) { return asInt(EveryFrame(c)); },
       [](Subject<int>&, VirtualScheduler& c) { c.RunFrames(2); }},
      {"debounce",
       [](Subject<int>& s, VirtualScheduler& c) { return s.AsObservable().Debounce(250ms, c); },
       one},
      {"delay",
       [](Subject<int>& s, VirtualScheduler& c) { return s.AsObservable().Delay(100ms, c); }, one},
      {"observeOn",
       [](Subject<int>& s, VirtualScheduler& c) { return s.AsObservable().ObserveOn(c); }, one},
      {"timeout",
       [](Subject<int>& s, VirtualScheduler& c) { return s.AsObservable().Timeout(15s, c); },
       nothing},
      {"throttleFirst",
       [](Subject<int>& s, VirtualScheduler& c) {
         return s.AsObservable().ThrottleFirst(250ms, c);
       },
       one},
      {"concatMap of a timer",
       [asInt](Subject<int>& s, VirtualScheduler& c) {
         // The selector keeps a reference to the clock, so the clock has to outlive the pipeline;
         // the test declares it before subscribing.
         return s.AsObservable().ConcatMap([&c, asInt](int) { return asInt(Timer(1s, c)); });
       },
       [](Subject<int>& s, VirtualScheduler&) {
         // Value 1 starts an inner timer and value 2 has to wait for it, so Unsubscribe meets a
         // running inner stream and a queued outer value together.
         s.OnNext(1);
         s.OnNext(2);
       }},
      {"switchLatest of a timer",
       [asInt](Subject<int>& s, VirtualScheduler& c) {
         return s.AsObservable()
             .Map([&c, asInt](int) { return asInt(Timer(1s, c)); })
             .SwitchLatest();
       },
       one},
      {"retry of a timed failure",
       [](Subject<int>&, VirtualScheduler& c) {
         // At 1500 ms the first attempt has failed at 1 s and the second attempt's timer is due at
         // 2 s. The unsubscribe therefore hits a retry in progress, not the first attempt.
         return Timer(1s, c).ConcatMap([](Unit) { return Throw<int>(Boom()); }).Retry(3);
       },
       [](Subject<int>&, VirtualScheduler& c) { c.AdvanceBy(1500ms); }},
      {"catch into a timer",
       [asInt](Subject<int>& s, VirtualScheduler& c) {
         // The error from `prime` ends the source and moves the pipeline to the fallback timer,
         // which is then the pending work.
         return s.AsObservable().Catch(asInt(Timer(1s, c)));
       },
       [](Subject<int>& s, VirtualScheduler&) { s.OnError(Boom()); }},
      {"zip with a timer",
       [asInt](Subject<int>& s, VirtualScheduler& c) {
         // The source feeds the first and third inputs, so it has two observers and both inputs
         // hold value 1 while the timer input is empty. Unsubscribe has to remove both observers
         // as well as the timer.
         return Zip(s.AsObservable(), asInt(Timer(1s, c)), s.AsObservable()).Map([](const auto&) {
           return 0;
         });
       },
       one},
      {"combineLatest with an interval",
       [asInt](Subject<int>& s, VirtualScheduler& c) {
         return CombineLatest(s.AsObservable(), asInt(Interval(1s, c))).Map([](const auto&) {
           return 0;
         });
       },
       one},
      {"merge with a timer",
       [asInt](Subject<int>& s, VirtualScheduler& c) {
         return Merge(s.AsObservable(), asInt(Timer(1s, c)));
       },
       one},
  };
}

TEST(RxLifetime, UnsubscribeCancelsPendingWorkAndReleasesEverything) {
  for (const auto& c : PendingCases()) {
    SCOPED_TRACE(c.name);
    // The counter is shared by the whole process, so each row compares with its own starting value
    // and does not expect zero.
    const long baseline = detail::LiveSinkCount();
    VirtualScheduler clock;
    Subject<int> source;
    // The handler captures a copy of this pointer. The weak pointer below expires only once that
    // copy is destroyed, which shows whether the handler itself was freed.
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> handlerCapture = token;
    int delivered = 0;
    auto sub = c.build(source, clock).Subscribe([&delivered, token](int) { ++delivered; });
    // Drops the test's own reference; otherwise the weak pointer could not expire, however well
    // the chain cleaned up.
    token.reset();
    c.prime(source, clock);
    // Some rows, such as the frame callbacks, deliver while being primed, so the final check
    // compares with this count.
    const int before = delivered;
    sub.Unsubscribe();
    EXPECT_EQ(clock.PendingCount(), 0u);
    EXPECT_EQ(clock.FrameCallbackCount(), 0u);
    EXPECT_EQ(source.ObserverCount(), 0u);
    EXPECT_TRUE(handlerCapture.expired());
    EXPECT_EQ(detail::LiveSinkCount(), baseline);
    // A new value, a minute of time and three frames would each set off work that had survived the
    // unsubscribe.
    source.OnNext(5);
    clock.AdvanceBy(1min);
    clock.RunFrames(3);
    EXPECT_EQ(delivered, before);
  }
}

// Pipelines that end by themselves; once they did, no handler, observer or timer is
// left, although the test still holds the subscription handle.
struct EndingCase {
  const char* name;
  std::function<Observable<int>(Subject<int>&, VirtualScheduler&)> build;
  // Has to bring the pipeline to a terminal event, since the test requires every row to have ended
  // afterwards.
  std::function<void(Subject<int>&, VirtualScheduler&)> run;
};

std::vector<EndingCase> EndingCases() {
  // The minute between the values and the completion lets inner timers fire: in the concatMap row,
  // two timers of 1 s run one after the other. The second minute gives operators that deliver
  // through the clock time to pass on what is left.
  auto complete = [](Subject<int>& s, VirtualScheduler& c) {
    s.OnNext(1);
    s.OnNext(2);
    c.AdvanceBy(1min);
    s.OnCompleted();
    c.AdvanceBy(1min);
  };
  // The minute after the error matters to the catch row, where the error only starts a 1 s
  // fallback timer whose completion ends the pipeline.
  auto fail = [](Subject<int>& s, VirtualScheduler& c) {
    s.OnNext(1);
    c.AdvanceBy(1min);
    s.OnError(Boom());
    c.AdvanceBy(1min);
  };
  // Leaves the source silent, so the 15 s time-out fires within the minute. The frames serve the
  // row that takes two of five.
  auto wait = [](Subject<int>&, VirtualScheduler& c) {
    c.AdvanceBy(1min);
    c.RunFrames(5);
  };
  auto unit = [](Unit) { return 0; };
  return {
      {"timer", [unit](Subject<int>&, VirtualScheduler& c) { return Timer(1s, c).Map(unit); },
       wait},
      {"interval taken",
       [](Subject<int>&, VirtualScheduler& c) {
         // An interval does not complete by itself; the third value makes Take end it and cancel
         // the next tick.
         return Interval(1s, c).Take(3).Map([](int64_t v) { return static_cast<int>(v); });
       },
       wait},
      {"everyFrame taken",
       [](Subject<int>&, VirtualScheduler& c) {
         return EveryFrame(c).Take(2).Map([](const FrameTick&) { return 0; });
       },
       wait},
      {"debounce, completed",
       [](Subject<int>& s, VirtualScheduler& c) { return s.AsObservable().Debounce(250ms, c); },
       complete},
      {"delay, failed",
       [](Subject<int>& s, VirtualScheduler& c) { return s.AsObservable().Delay(1s, c); }, fail},
      {"timeout fired",
       [](Subject<int>& s, VirtualScheduler& c) { return s.AsObservable().Timeout(15s, c); }, wait},
      {"concatMap, completed",
       [unit](Subject<int>& s, VirtualScheduler& c) {
         return s.AsObservable().ConcatMap([&c, unit](int) { return Timer(1s, c).Map(unit); });
       },
       complete},
      {"switchLatest, failed",
       [unit](Subject<int>& s, VirtualScheduler& c) {
         // A 10 min timer cannot fire in the minute before the error, so the outer error itself
         // has to cancel it.
         return s.AsObservable()
             .Map([&c, unit](int) { return Timer(10min, c).Map(unit); })
             .SwitchLatest();
       },
       fail},
      {"zip of three, completed",
       [unit](Subject<int>& s, VirtualScheduler& c) {
         // Timer and Just give one value each, so only the source's 1 finds partners, as (1, 0,
         // 3). The source's 2 stays unpaired and must not keep anything alive.
         return Zip(s.AsObservable(), Timer(1s, c).Map(unit), Just(3)).Map([](const auto& t) {
           return std::get<0>(t);
         });
       },
       complete},
      {"combineLatest, failed",
       [](Subject<int>& s, VirtualScheduler& c) {
         // The interval would tick forever, so the source's error has to end it too.
         return CombineLatest(s.AsObservable(), Interval(1s, c)).Map([](const auto& t) {
           return std::get<0>(t);
         });
       },
       fail},
      {"merge, completed",
       [unit](Subject<int>& s, VirtualScheduler& c) {
         return Merge(s.AsObservable(), Timer(1s, c).Map(unit));
       },
       complete},
      {"retry exhausted",
       [](Subject<int>& s, VirtualScheduler&) { return s.AsObservable().Retry(3); }, fail},
      {"catch, then completed",
       [unit](Subject<int>& s, VirtualScheduler& c) {
         // Uses the failing run on purpose: the error brings in the fallback, and the timer then
         // completes the result.
         return s.AsObservable().Catch(Timer(1s, c).Map(unit));
       },
       fail},
      {"observeOn, completed",
       [](Subject<int>& s, VirtualScheduler& c) { return s.AsObservable().ObserveOn(c); },
       complete},
  };
}

TEST(RxLifetime, NoLeakAfterCompletionOrError) {
  for (const auto& c : EndingCases()) {
    SCOPED_TRACE(c.name);
    const long baseline = detail::LiveSinkCount();
    VirtualScheduler clock;
    Subject<int> source;
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> handlerCapture = token;
    bool ended = false;
    // Each of the three handlers holds its own copy of the token, so one handler left behind is
    // enough to fail the expiry check below.
    auto sub = c.build(source, clock)
                   .Subscribe([token](int) {},
                              [&ended, token](const std::exception_ptr&) { ended = true; },
                              [&ended, token] { ended = true; });
    token.reset();
    c.run(source, clock);
    EXPECT_TRUE(ended);
    // `sub` is still in scope here, so the checks below also show that an ended handle keeps no
    // observer state alive.
    EXPECT_TRUE(sub.IsUnsubscribed());
    EXPECT_TRUE(handlerCapture.expired());
    EXPECT_EQ(source.ObserverCount(), 0u);
    EXPECT_EQ(clock.PendingCount(), 0u);
    EXPECT_EQ(clock.FrameCallbackCount(), 0u);
    EXPECT_EQ(detail::LiveSinkCount(), baseline);
  }
}

TEST(RxLifetime, HandlerMayUnsubscribeItsOwnSubscriptionWhileRunning) {
  const long baseline = detail::LiveSinkCount();
  Subject<int> s;
  int seen = 0;
  // Allocated before subscribing because the handler needs something to capture before the handle
  // exists. This forms a cycle: the handle keeps the observer, whose handler keeps the handle.
  auto sub = std::make_shared<Subscription>();
  *sub = s.AsObservable().Map([](int v) { return v; }).Subscribe([&seen, sub](int) {
    ++seen;
    // Drops the handlers while this one is running. OnNext holds a local reference to them, so the
    // lambda and its captures stay valid until it returns.
    sub->Unsubscribe();
  });
  s.OnNext(1);
  s.OnNext(2);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(s.ObserverCount(), 0u);
  // The handler's copy went when the handlers were dropped, so this releases the last reference
  // and the count can return to the baseline.
  sub.reset();
  EXPECT_EQ(detail::LiveSinkCount(), baseline);
}

TEST(RxLifetime, ObserversNeverSubscribedAndEndedNeverStreamsLeaveNothing) {
  const long baseline = detail::LiveSinkCount();
  {
    // Never handed out as a subscription, so it holds no reference to itself and is freed at the
    // end of the scope.
    Observer<int> unused;
    Observer<int> replaced([](int) {});
    // Assignment releases the first observer's state, which has no other owner.
    replaced = Observer<int>([](int) {});
    // This stream sends no terminal event, so Unsubscribe is the only thing that can free its
    // chain.
    Never<int>().Map([](int v) { return v; }).Subscribe().Unsubscribe();
  }
  EXPECT_EQ(detail::LiveSinkCount(), baseline);
}

}  // namespace
}  // namespace Orvanta::Rx
