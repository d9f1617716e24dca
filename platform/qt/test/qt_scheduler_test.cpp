/*
 * Tests the scheduler on the real event loop: delayed actions, their cancellation, and frame ticks
 * from a timer or a window. Actions and frame handlers record what happened in local variables,
 * and the tests run the loop until a condition holds or a short time has passed. Nothing scheduled
 * runs before the loop does, so a test can set up several actions first and then watch their
 * order.
 */
#include "platform/qt/qt_scheduler.h"

#include <gtest/gtest.h>

#include <QQuickWindow>
#include <string>
#include <vector>

#include "platform/qt/test/qt_test_app.h"

namespace Orvanta::Platform {
namespace {

using namespace std::chrono_literals;
using Testing::EnsureApp;
using Testing::Spin;
using Testing::WaitUntil;

class QtSchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApp(); }
};

TEST_F(QtSchedulerTest, RunsByDueTimeThenInSchedulingOrderNeverEarly) {
  QtScheduler scheduler;
  std::vector<std::string> order;
  std::vector<Rx::Subscription> subs;
  bool early = false;
  auto add = [&](std::string name, Rx::Duration delay) {
    // Taken before the call to Schedule, so it is the earliest moment at which the action may run.
    const Rx::Duration due = scheduler.Now() + delay;
    subs.push_back(scheduler.Schedule(delay, [&, name, due] {
      if (scheduler.Now() < due) early = true;
      order.push_back(name);
    }));
  };
  add("a30", 30ms);
  add("b10", 10ms);
  add("c10", 10ms);
  add("d0", 0ms);
  add("e0", 0ms);
  // A delay of 1.5 ms cut down to whole milliseconds would run too early.
  add("f1.5", 1500us);
  EXPECT_TRUE(order.empty()) << "ran inside Schedule";
  ASSERT_TRUE(WaitUntil([&] { return order.size() == 6; }));
  EXPECT_EQ(order, (std::vector<std::string>{"d0", "e0", "f1.5", "b10", "c10", "a30"}));
  EXPECT_FALSE(early);
  EXPECT_EQ(scheduler.PendingCount(), 0u);
}

TEST_F(QtSchedulerTest, CancelledActionsNeverRun) {
  QtScheduler scheduler;
  int ran = 0;
  scheduler.Schedule(5ms, [&] { ++ran; }).Unsubscribe();

  // Due together: the first cancels the second before its turn.
  Rx::Subscription second;
  // The subscription is captured by reference because it is filled in on the next line, before the
  // loop runs either action.
  scheduler.Schedule(10ms, [&] { second.Unsubscribe(); });
  second = scheduler.Schedule(10ms, [&] { ran += 100; });
  bool done = false;
  scheduler.Schedule(20ms, [&] { done = true; });
  ASSERT_TRUE(WaitUntil([&] { return done; }));
  Spin(20);
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(scheduler.PendingCount(), 0u);
}

TEST_F(QtSchedulerTest, ZeroDelayChainLetsOtherEventsThrough) {
  QtScheduler scheduler;
  int steps = 0;
  int stepsWhenOtherEventRan = -1;
  // Each step schedules the next with no delay. A scheduler that emptied its queue in one go would
  // finish all 200 before the single-shot timer got a turn, which would then see 200.
  std::function<void()> step = [&] {
    if (++steps < 200) scheduler.Schedule(0ms, step);
  };
  scheduler.Schedule(0ms, step);
  QTimer::singleShot(0, [&] { stepsWhenOtherEventRan = steps; });
  ASSERT_TRUE(WaitUntil([&] { return steps == 200; }));
  EXPECT_GE(stepsWhenOtherEventRan, 0);
  EXPECT_LT(stepsWhenOtherEventRan, 200);
}

TEST_F(QtSchedulerTest, FramesTickInOrderUntilUnsubscribed) {
  QtScheduler scheduler(5ms);
  std::vector<Rx::FrameTick> ticks;
  int other = 0;
  Rx::Subscription otherSub;
  auto sub = scheduler.EveryFrame([&](const Rx::FrameTick& t) {
    // The other handler was added second and so runs second. It sees frames 1 and 2 and is ended
    // in frame 3 before its turn, hence the count of 2 below.
    ticks.push_back(t);
    // A handler may end another one in the middle of a frame.
    if (ticks.size() == 3) otherSub.Unsubscribe();
  });
  otherSub = scheduler.EveryFrame([&](const Rx::FrameTick&) { ++other; });
  ASSERT_TRUE(WaitUntil([&] { return ticks.size() >= 6; }));
  for (size_t i = 1; i < ticks.size(); ++i) {
    EXPECT_EQ(ticks[i].frame, ticks[i - 1].frame + 1);
    EXPECT_GT(ticks[i].time, ticks[i - 1].time);
    EXPECT_GT(ticks[i].deltaSeconds, 0.0);
  }
  EXPECT_EQ(other, 2);
  sub.Unsubscribe();
  EXPECT_EQ(scheduler.FrameHandlerCount(), 0u);
  const size_t count = ticks.size();
  // Time for about eight more frames at 5 ms, had the handler still been attached.
  Spin(40);
  EXPECT_EQ(ticks.size(), count);
}

TEST_F(QtSchedulerTest, FramesFollowAWindowAndFallBackToTheTimer) {
  // A timer this slow would not tick within the test: frames must come from the window.
  QtScheduler scheduler(10s);
  auto* window = new QQuickWindow;
  window->resize(64, 64);
  window->show();
  scheduler.DriveFramesFrom(window);
  int ticks = 0;
  auto sub = scheduler.EveryFrame([&](const Rx::FrameTick&) { ++ticks; });
  EXPECT_TRUE(WaitUntil([&] { return ticks >= 5; }, 5000)) << ticks << " frames";

  // The interval is shortened before the window goes, since the 10 s timer would not tick within
  // the 5 s wait.
  scheduler.SetFrameInterval(5ms);
  delete window;
  const int before = ticks;
  EXPECT_TRUE(WaitUntil([&] { return ticks >= before + 5; }, 5000));
  sub.Unsubscribe();
}

TEST_F(QtSchedulerTest, OutlivedSubscriptionsAndSelfDestructionAreSafe) {
  int ran = 0;
  Rx::Subscription timed;
  Rx::Subscription frame;
  {
    QtScheduler scheduler;
    timed = scheduler.Schedule(5ms, [&] { ++ran; });
    frame = scheduler.EveryFrame([&](const Rx::FrameTick&) { ++ran; });
  }
  timed.Unsubscribe();
  frame.Unsubscribe();

  auto* scheduler = new QtScheduler;
  bool destroyed = false;
  // The action deletes its own scheduler and then still uses its captures, so the running function
  // must outlive the scheduler's destruction. The action due beside it must be dropped.
  scheduler->Schedule(1ms, [&] {
    delete scheduler;
    destroyed = true;
  });
  scheduler->Schedule(1ms, [&] { ++ran; });
  ASSERT_TRUE(WaitUntil([&] { return destroyed; }));
  Spin(20);
  EXPECT_EQ(ran, 0);
}

}  // namespace
}  // namespace Orvanta::Platform
