/*
 * Pins down the delivery rules of Subject, BehaviorSubject and ReactiveProperty, above all what
 * happens when a handler calls back into the subject that is notifying it. Such nested events wait
 * in a queue until the current one has reached its observers, so observers agree on one order.
 * Handlers append to a shared log, and the expected string states the exact interleaving. Other
 * tests cover late subscribers, replay, and subscriptions that outlive their subject.
 */
#include "core/rx/subject.h"

#include <gtest/gtest.h>

#include "core/rx/test/recorder.h"

namespace Orvanta::Rx {
namespace {

using Testing::Boom;
using Testing::Log;

// The nested OnNext(2) returns before anyone sees 2, hence "A-back" ahead of "B1". The outer
// OnNext(1) drains the queue before it returns, so "returned" comes last.
TEST(RxSubject, DeliversInSubscriptionOrderAndQueuesEventsRaisedInsideADelivery) {
  Subject<int> s;
  Log log;
  s.Subscribe([&](int v) {
    log.Add("A" + std::to_string(v));
    if (v == 1) {
      s.OnNext(2);  // queued behind 1, not delivered to A before B saw 1
      log.Add("A-back");
    }
  });
  s.Subscribe([&](int v) { log.Add("B" + std::to_string(v)); });
  s.OnNext(1);
  log.Add("returned");
  EXPECT_EQ(log.Str(), "A1 A-back B1 A2 B2 returned");
}

TEST(RxSubject, SubscribeAndUnsubscribeDuringADelivery) {
  Subject<int> s;
  Log log;
  // Declared ahead of the first handler, which captures both by reference and uses b before its
  // own turn in the delivery.
  Subscription b, late;
  s.Subscribe([&](int v) {
    log.Add("A" + std::to_string(v));
    if (v == 1) {
      b.Unsubscribe();  // B is later in line: it misses 1 already
      late = s.Subscribe([&](int w) { log.Add("L" + std::to_string(w)); });
    }
  });
  b = s.Subscribe([&](int v) { log.Add("B" + std::to_string(v)); });
  s.OnNext(1);
  s.OnNext(2);
  EXPECT_EQ(log.Str(), "A1 A2 L2");
  // A and L remain; B is no longer counted.
  EXPECT_EQ(s.ObserverCount(), 2u);
}

// A subscriber's starting point is fixed by when it joined relative to each OnNext call, not by
// when the queued event is delivered. L joins between 2 and 3 and so gets only 3.
TEST(RxSubject, SubscriberAddedInsideADeliveryMissesEventsQueuedBeforeIt) {
  Subject<int> s;
  Log log;
  s.Subscribe([&](int v) {
    if (v != 1) return;
    s.OnNext(2);  // raised before L subscribed
    s.Subscribe([&](int w) { log.Add("L" + std::to_string(w)); });
    s.OnNext(3);  // raised after
  });
  s.OnNext(1);
  EXPECT_EQ(log.Str(), "L3");
}

TEST(RxSubject, CompletionInsideADeliveryComesAfterTheCurrentValueAndReleasesObservers) {
  Subject<int> s;
  Log log;
  log.Record(s.AsObservable(), "A");
  // Has no completion handler, so it adds nothing to the log. Its OnCompleted call is queued
  // behind the value 1, which B must still receive: "B1" precedes "AC".
  s.Subscribe([&](int) { s.OnCompleted(); });
  log.Record(s.AsObservable(), "B");
  s.OnNext(1);
  s.OnNext(2);  // ignored: completed
  EXPECT_EQ(log.Str(), "A1 B1 AC BC");
  EXPECT_EQ(s.ObserverCount(), 0u);
  log.Clear();
  // A completed subject still answers a new subscriber, with the completion alone.
  log.Record(s.AsObservable(), "late");
  EXPECT_EQ(log.Str(), "lateC");
}

TEST(RxSubject, ErrorReachesEveryObserverAndLateSubscribers) {
  Subject<int> s;
  Log log;
  log.Record(s.AsObservable(), "A");
  log.Record(s.AsObservable(), "B");
  s.OnError(Boom());
  // Has no effect: the first terminal event wins, and the error is kept for whoever subscribes
  // later.
  s.OnCompleted();
  log.Record(s.AsObservable(), "late");
  EXPECT_EQ(log.Str(), "AE:boom BE:boom lateE:boom");
  EXPECT_EQ(s.ObserverCount(), 0u);
}

TEST(RxSubject, DestroyingTheSubjectEndsSubscriptionsSilently) {
  // Sinks are compared with the count at the start rather than with zero, so ones alive before the
  // test do not disturb the result.
  const long baseline = detail::LiveSinkCount();
  Log log;
  Subscription direct, chained;
  Observable<int> stream;
  {
    Subject<int> s;
    // Kept beyond the subject's scope, to subscribe to it once the subject is gone.
    stream = s.AsObservable();
    direct = log.Record(s.AsObservable(), "d");
    chained = log.Record(s.AsObservable().Map([](int v) { return v * 2; }), "m");
    s.OnNext(1);
  }
  EXPECT_EQ(log.Str(), "d1 m2");  // no terminal event
  EXPECT_TRUE(direct.IsUnsubscribed());
  // A chain below the subject stays until its owner ends it, then nothing is left.
  EXPECT_FALSE(chained.IsUnsubscribed());
  chained.Unsubscribe();
  EXPECT_EQ(detail::LiveSinkCount(), baseline);
  // The stream of a gone subject ends a new subscription at once, silently.
  EXPECT_TRUE(log.Record(stream).IsUnsubscribed());
  EXPECT_EQ(log.Str(), "d1 m2");
  EXPECT_EQ(detail::LiveSinkCount(), baseline);
}

TEST(RxSubject, AsObserverFeedsTheSubject) {
  Subject<int> s;
  Log log;
  log.Record(s.AsObservable());
  // The source's completion is forwarded too, so this leaves the subject completed.
  From<int>({1, 2}).Subscribe(s.AsObserver());
  EXPECT_EQ(log.Str(), "1 2 C");
}

TEST(RxSubject, UnitSubjectSignals) {
  Subject<Unit> clicks;
  int count = 0;
  // A Unit stream accepts a handler without parameters, and OnNext() without an argument sends a
  // Unit.
  clicks.Subscribe([&] { ++count; });
  clicks.OnNext();
  clicks.OnNext(Unit{});
  EXPECT_EQ(count, 2);
}

// The first "1" is the replay on subscribing and the second comes from the equal assignment. The
// late subscriber gets only the current value, 2, not the history.
TEST(RxBehaviorSubject, ReplaysCurrentValueAndDeliversEveryAssignment) {
  BehaviorSubject<int> b(1);
  Log log;
  log.Record(b.AsObservable());
  b.OnNext(1);  // equal: delivered all the same
  b.SetValue(2);
  EXPECT_EQ(b.Value(), 2);
  log.Record(b.AsObservable(), "late");
  EXPECT_EQ(log.Str(), "1 1 2 late2");
}

TEST(RxBehaviorSubject, HandlerAssigningInsideADeliveryKeepsOneOrderForAll) {
  BehaviorSubject<int> level(0);
  Log log;
  // A clamps: an assignment above 10 is answered with 10, from inside the delivery.
  level.Subscribe([&](int v) {
    log.Add("A" + std::to_string(v));
    if (v > 10) {
      level.SetValue(10);
      // Value() changes at once, although 10 is still queued and B has not even seen 15.
      EXPECT_EQ(level.Value(), 10);
    }
  });
  level.Subscribe([&](int v) { log.Add("B" + std::to_string(v)); });
  // Drops the replayed "A0 B0", leaving only what the assignment causes.
  log.Clear();
  level.SetValue(15);
  EXPECT_EQ(log.Str(), "A15 B15 A10 B10");
  EXPECT_EQ(level.Value(), 10);
}

// When L subscribes, the value is already 2 but its delivery is still pending. L gets 2 as its
// replay, and the queued delivery must skip it, or the log would read "L2 L2 L3".
TEST(RxBehaviorSubject, SubscriberAddedInsideADeliveryGetsTheNewestValueOnce) {
  BehaviorSubject<int> b(0);
  Log log;
  b.Subscribe([&](int v) {
    if (v != 1) return;
    b.SetValue(2);  // queued; the newcomer's replay already shows it
    log.Record(b.AsObservable(), "L");
  });
  b.SetValue(1);
  b.SetValue(3);
  EXPECT_EQ(log.Str(), "L2 L3");
}

TEST(RxBehaviorSubject, AfterCompletionNoReplay) {
  BehaviorSubject<int> b(5);
  b.OnCompleted();
  Log log;
  log.Record(b.AsObservable());
  EXPECT_EQ(log.Str(), "C");
  // Completion ends the replay, but the last value stays readable.
  EXPECT_EQ(b.Value(), 5);
}

// An assignment equal to the current value is dropped. The default false is replayed as "off", the
// first SetValue(false) adds nothing, and of the two true assignments only one is delivered.
TEST(RxReactiveProperty, ReplaysAndDeliversOnlyChanges) {
  ReactiveProperty<bool> active;
  Log log;
  active.Subscribe([&](bool v) { log.Add(v ? "on" : "off"); });
  active.SetValue(false);
  active.SetValue(true);
  active.SetValue(true);
  active.SetValue(false);
  EXPECT_EQ(log.Str(), "off on off");
  EXPECT_FALSE(active.Value());

  ReactiveProperty<std::string> name("a");
  Log fed;
  fed.Record(name.AsObservable());
  // The filter also applies to values fed through the observer: the leading "a" equals the initial
  // value and the second "b" repeats, so both vanish.
  From<std::string>({"a", "b", "b", "c"}).Subscribe(name.AsObserver());
  EXPECT_EQ(fed.Str(), "a b c C");
}

TEST(RxReactiveProperty, MovedPropertyKeepsItsSubscribers) {
  ReactiveProperty<int> p(1);
  Log log;
  log.Record(p.AsObservable());
  // The subscription made through p now follows q, so q's assignment reaches the log.
  ReactiveProperty<int> q = std::move(p);
  q.SetValue(2);
  EXPECT_EQ(log.Str(), "1 2");
}

}  // namespace
}  // namespace Orvanta::Rx
