/*
 * Pins down the virtual clock that the time-based tests rely on. Nothing runs by itself: booked
 * actions run only while a test advances the clock, in order of due time and then of booking, and
 * Now() shows the due time inside each action. Frames are a second source of events, driven by
 * RunFrames, which moves the time as well. The remaining tests cover cancelling, changes made
 * during a tick, and handles kept after the scheduler is gone.
 */
#include "core/rx/virtual_scheduler.h"

#include <gtest/gtest.h>

#include "core/rx/test/recorder.h"

namespace Orvanta::Rx {
namespace {

using namespace std::chrono_literals;
using Testing::Log;

TEST(RxVirtualScheduler, RunsInDueOrderFifoForEqualTimesWithNowAtDueTime) {
  VirtualScheduler clock;
  Log log(&clock);
  clock.Schedule(30ms, [&] { log.Add("c"); });
  clock.Schedule(10ms, [&] { log.Add("a1"); });
  clock.Schedule(20ms, [&] { log.Add("b"); });
  clock.Schedule(10ms, [&] { log.Add("a2"); });
  EXPECT_EQ(clock.PendingCount(), 4u);
  clock.AdvanceBy(25ms);
  EXPECT_EQ(log.Str(), "10:a1 10:a2 20:b");
  // The clock ends at the requested time, not at the last action's 20 ms.
  EXPECT_EQ(clock.Now(), 25ms);
  // An action due exactly at the target time is included.
  clock.AdvanceTo(30ms);
  EXPECT_EQ(log.Str(), "10:a1 10:a2 20:b 30:c");
  EXPECT_EQ(clock.PendingCount(), 0u);
}

// Delays booked inside an action count from that action's due time, not from the end of the span:
// 5, 0 and 50 ms booked at 10 fall due at 15, 10 and 60. The last lies beyond 20 ms and waits for
// the next advance.
TEST(RxVirtualScheduler, ActionsScheduledWhileAdvancingRunWhenDueWithinTheSpan) {
  VirtualScheduler clock;
  Log log(&clock);
  clock.Schedule(10ms, [&] {
    log.Add("a");
    clock.Schedule(5ms, [&] { log.Add("inside"); });
    clock.Schedule(0ms, [&] { log.Add("now"); });
    clock.Schedule(50ms, [&] { log.Add("later"); });
  });
  clock.Schedule(15ms, [&] { log.Add("b"); });
  clock.AdvanceBy(20ms);
  // "now" (due 10) before "b"/"inside" (due 15, b booked first).
  EXPECT_EQ(log.Str(), "10:a 10:now 15:b 15:inside");
  EXPECT_EQ(clock.PendingCount(), 1u);
  clock.AdvanceBy(40ms);
  EXPECT_EQ(log.Str(), "10:a 10:now 15:b 15:inside 60:later");
}

TEST(RxVirtualScheduler, ScheduleZeroNeverRunsInsideScheduleButOnTheNextAdvance) {
  VirtualScheduler clock;
  int runs = 0;
  clock.Schedule(0ms, [&] { ++runs; });
  clock.Schedule(-5ms, [&] { ++runs; });  // a negative delay means now
  EXPECT_EQ(runs, 0);
  clock.AdvanceBy(0ms);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(clock.Now(), 0ms);
}

TEST(RxVirtualScheduler, CancelledActionsNeverRunAndHandlesEndOnceRun) {
  VirtualScheduler clock;
  int runs = 0;
  auto cancelled = clock.Schedule(10ms, [&] { ++runs; });
  auto kept = clock.Schedule(10ms, [&] { ++runs; });
  cancelled.Unsubscribe();
  // A cancelled action leaves the count at once, without waiting for its due time.
  EXPECT_EQ(clock.PendingCount(), 1u);
  EXPECT_FALSE(kept.IsUnsubscribed());
  clock.AdvanceBy(1s);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(kept.IsUnsubscribed());
  kept.Unsubscribe();  // after running: harmless
}

// An earlier target or a negative span leaves the clock where it is.
TEST(RxVirtualScheduler, TimeNeverMovesBackwards) {
  VirtualScheduler clock;
  clock.AdvanceTo(100ms);
  clock.AdvanceTo(50ms);
  EXPECT_EQ(clock.Now(), 100ms);
  clock.AdvanceBy(-10ms);
  EXPECT_EQ(clock.Now(), 100ms);
}

TEST(RxVirtualScheduler, RunFramesAdvancesTimeRunsTimersThenTicksEveryCallback) {
  VirtualScheduler clock;
  Log log(&clock);
  std::vector<FrameTick> ticks;
  auto a = clock.EveryFrame([&](const FrameTick& t) {
    ticks.push_back(t);
    log.Add("a" + std::to_string(t.frame));
  });
  clock.Schedule(20ms, [&] { log.Add("timer"); });
  // Frame 2 lands on 20 ms, where the timer is due too; the timer runs first, then the frame
  // callback.
  clock.RunFrames(2, 10ms);
  EXPECT_EQ(log.Str(), "10:a1 20:timer 20:a2");
  ASSERT_EQ(ticks.size(), 2u);
  EXPECT_EQ(ticks[1].time, 20ms);
  EXPECT_DOUBLE_EQ(ticks[1].deltaSeconds, 0.010);
  // Moves time to 120 ms without a frame, so the frame number does not change.
  clock.AdvanceBy(100ms);
  clock.RunFrames(1);
  ASSERT_EQ(ticks.size(), 3u);
  EXPECT_EQ(ticks[2].frame, 3u);
  EXPECT_EQ(ticks[2].time, 120ms + VirtualScheduler::kDefaultFrameDuration);
  // The delta is measured from the previous frame at 20 ms, so it spans the 100 ms gap plus one
  // default frame.
  EXPECT_NEAR(ticks[2].deltaSeconds, 0.1 + 1.0 / 60, 1e-6);
  a.Unsubscribe();
  EXPECT_EQ(clock.FrameCallbackCount(), 0u);
}

// A callback removed before its turn is skipped in the same frame, while one added during a frame
// starts with the next. Frame 1 therefore logs "ab" and frame 2 "an".
TEST(RxVirtualScheduler, FrameCallbacksMayAddAndRemoveCallbacksDuringATick) {
  VirtualScheduler clock;
  std::string log;
  Subscription b, c, added;
  Subscription a = clock.EveryFrame([&](const FrameTick& t) {
    log += "a";
    if (t.frame == 1) {
      c.Unsubscribe();  // not yet reached this frame: skipped
      added = clock.EveryFrame([&](const FrameTick&) { log += "n"; });
    }
  });
  b = clock.EveryFrame([&](const FrameTick&) {
    log += "b";
    b.Unsubscribe();  // itself, while running
  });
  c = clock.EveryFrame([&](const FrameTick&) { log += "c"; });
  clock.RunFrames(2, 1ms);
  EXPECT_EQ(log,
            "ab"
            "an");
  // The two left are a and added; b and c have ended.
  EXPECT_EQ(clock.FrameCallbackCount(), 2u);
}

// Ending a handle after its scheduler is destroyed must do nothing. There is no value to compare,
// so the test passes by getting through both calls.
TEST(RxVirtualScheduler, HandlesOutliveTheScheduler) {
  Subscription timer, frame;
  {
    VirtualScheduler clock;
    timer = clock.Schedule(1s, [] {});
    frame = clock.EveryFrame([](const FrameTick&) {});
  }
  timer.Unsubscribe();
  frame.Unsubscribe();
  SUCCEED();
}

}  // namespace
}  // namespace Orvanta::Rx
