// Operators without time, driven by subjects.
#include <gtest/gtest.h>

#include "core/rx/rx.h"
#include "core/rx/test/recorder.h"

namespace Orvanta::Rx {
namespace {

using Testing::Boom;
using Testing::Log;

// How the test ends the source after feeding the input. With None the pipeline has to end by
// itself, by an operator's own completion or error.
enum class End { None, Complete, Fail };

struct PipeCase {
  const char* name;
  std::function<Observable<int>(const Observable<int>&)> pipe;
  std::vector<int> input;
  End end;
  // The recorded events separated by spaces: values as text, then C for completion or E: with the
  // error message.
  const char* expected;
};

std::vector<PipeCase> PipeCases() {
  auto id = [](const Observable<int>& s) { return s; };
  return {
      {"plain", id, {1, 2}, End::Complete, "1 2 C"},
      {"error passes", id, {1}, End::Fail, "1 E:boom"},
      {"map",
       [](const Observable<int>& s) { return s.Map([](int v) { return v * 10; }); },
       {1, 2, 3},
       End::Complete,
       "10 20 30 C"},
      {"map throws",
       [](const Observable<int>& s) {
         // The exception becomes an error event below the map, so 1 arrives, 2 turns into E:bad
         // and 3 is ignored, although the source itself never ended.
         return s.Map([](int v) {
           if (v == 2) throw std::runtime_error("bad");
           return v;
         });
       },
       {1, 2, 3},
       End::None,
       "1 E:bad"},
      {"filter",
       [](const Observable<int>& s) { return s.Filter([](int v) { return v % 2 == 1; }); },
       {1, 2, 3, 4, 5},
       End::Complete,
       "1 3 5 C"},
      {"filter throws",
       [](const Observable<int>& s) {
         // The return type is spelled out because a body that only throws would be deduced as
         // void, which is no predicate.
         return s.Filter([](int) -> bool { throw std::runtime_error("bad"); });
       },
       {1, 2},
       End::None,
       "E:bad"},
      {"take 2 ends early",
       [](const Observable<int>& s) { return s.Take(2); },
       {1, 2, 3},
       End::None,
       "1 2 C"},
      {"take 0", [](const Observable<int>& s) { return s.Take(0); }, {1}, End::None, "C"},
      {"take more than come",
       [](const Observable<int>& s) { return s.Take(5); },
       {1, 2},
       End::Complete,
       "1 2 C"},
      {"skip 2",
       [](const Observable<int>& s) { return s.Skip(2); },
       {1, 2, 3, 4},
       End::Complete,
       "3 4 C"},
      {"distinct until changed",
       [](const Observable<int>& s) { return s.DistinctUntilChanged(); },
       {1, 1, 2, 2, 1, 1},
       End::Complete,
       "1 2 1 C"},
      {"tap then map",
       [](const Observable<int>& s) {
         // Made anew for each pipeline and shared by both lambdas. Tap counts a value before Map
         // reads the count: 5 gives 5 * 100 + 1 = 501, then 6 gives 6 * 100 + 2 = 602.
         auto seen = std::make_shared<int>(0);
         return s.Tap([seen](int) { ++*seen; }).Map([seen](int v) { return v * 100 + *seen; });
       },
       {5, 6},
       End::Complete,
       "501 602 C"},
      {"concatMap of synchronous inner streams",
       [](const Observable<int>& s) {
         // Each inner stream emits and completes while it is being subscribed, so it is finished
         // before the next outer value comes.
         return s.ConcatMap([](int v) { return From<int>({v, -v}); });
       },
       {1, 2},
       End::Complete,
       "1 -1 2 -2 C"},
      {"concatMap selector throws",
       [](const Observable<int>& s) {
         // No inner stream exists when the selector throws; the exception has to become the
         // result's error.
         return s.ConcatMap([](int) -> Observable<int> { throw std::runtime_error("bad"); });
       },
       {1},
       End::None,
       "E:bad"},
      {"concatMap inner error",
       [](const Observable<int>& s) {
         // Value 2 selects a failing inner stream. Its error ends the whole result and not just
         // that inner stream, so 3 leaves no trace.
         return s.ConcatMap([](int v) { return v == 2 ? Throw<int>(Boom("inner")) : Just(v); });
       },
       {1, 2, 3},
       End::None,
       "1 E:inner"},
      {"merge with itself",
       [](const Observable<int>& s) { return Merge(s, s.Map([](int v) { return v + 100; })); },
       {1, 2},
       End::Complete,
       "1 101 2 102 C"},
      {"catch with a stream",
       [](const Observable<int>& s) { return s.Catch(Just(99)); },
       {1},
       End::Fail,
       "1 99 C"},
      {"catch sees the error",
       [](const Observable<int>& s) {
         // Shows that the handler receives the original error: the message "boom" has four
         // characters, so the replacement stream emits 4 and completes.
         return s.Catch([](const std::exception_ptr& e) {
           try {
             std::rethrow_exception(e);
           } catch (const std::runtime_error& ex) {
             return Just(static_cast<int>(std::string(ex.what()).size()));
           }
         });
       },
       {},
       End::Fail,
       "4 C"},
      {"catch handler throws",
       [](const Observable<int>& s) {
         // An exception from the handler takes the place of the source's error, so the log shows
         // "again" and not "boom".
         return s.Catch([](const std::exception_ptr&) -> Observable<int> {
           throw std::runtime_error("again");
         });
       },
       {},
       End::Fail,
       "E:again"},
      {"catch passes completion",
       [](const Observable<int>& s) { return s.Catch(Just(99)); },
       {1},
       End::Complete,
       "1 C"},
  };
}

// Every row also proves that once the result ended, the subject holds no observer and
// no observer state of the chain is left.
TEST(RxOperators, PipelinesOverASubject) {
  for (const auto& c : PipeCases()) {
    SCOPED_TRACE(c.name);
    const long baseline = detail::LiveSinkCount();
    Subject<int> source;
    Log log;
    auto sub = log.Record(c.pipe(source.AsObservable()));
    // Rows that end early still get all their input: after "take 2" has completed, the 3 reaches a
    // subject without observers.
    for (int v : c.input) source.OnNext(v);
    if (c.end == End::Complete) source.OnCompleted();
    if (c.end == End::Fail) source.OnError(Boom());
    EXPECT_EQ(log.Str(), c.expected);
    // Holds for every row, also those where the source never ended, because a terminal event at
    // the bottom ends the subscription.
    EXPECT_TRUE(sub.IsUnsubscribed());
    EXPECT_EQ(source.ObserverCount(), 0u);
    // The source and `sub` are both still alive here, so neither may hold on to a part of the
    // chain.
    EXPECT_EQ(detail::LiveSinkCount(), baseline);
  }
}

TEST(RxOperators, TakeStopsASynchronousSourceThatChecksIsStopped) {
  int produced = 0;
  // Emits inside the subscribe call, so no subscription handle has been returned yet that could
  // stop it. The loop ends only if Take stops this observer during its third OnNext; otherwise the
  // test hangs.
  auto endless = Create<int>([&](const Observer<int>& o) {
    for (int i = 0; !o.IsStopped(); ++i) {
      ++produced;
      o.OnNext(i);
    }
  });
  Log log;
  log.Record(endless.Map([](int v) { return v * 2; }).Take(3));
  EXPECT_EQ(log.Str(), "0 2 4 C");
  // The values 0, 1 and 2 were produced; a fourth pass would mean that the stop reached the source
  // too late.
  EXPECT_EQ(produced, 3);
}

TEST(RxOperators, CreateTeardownRunsOnUnsubscribeAndOnCompletion) {
  int live = 0;
  auto source = Create<int>([&](const Observer<int>&) {
    ++live;
    // The returned subscription is the source's teardown, so `live` counts the subscriptions that
    // have not been cleaned up.
    return Subscription([&] { --live; });
  });
  auto sub = source.Map([](int v) { return v; }).Subscribe([](int) {});
  EXPECT_EQ(live, 1);
  sub.Unsubscribe();
  EXPECT_EQ(live, 0);

  // Copies of an observer share one state, so this one can complete the stream after the subscribe
  // function has returned.
  Observer<int> kept;
  auto finishing = Create<int>([&](const Observer<int>& o) {
    ++live;
    kept = o;
    return Subscription([&] { --live; });
  });
  // The returned handle is discarded on purpose: destroying a handle does not unsubscribe, so
  // `live` stays at 1 until the completion.
  finishing.Subscribe([](int) {});
  EXPECT_EQ(live, 1);
  kept.OnCompleted();
  EXPECT_EQ(live, 0);
}

TEST(RxOperators, ExceptionFromASubscriberHandlerReachesTheEmitter) {
  Subject<int> s;
  Log log;
  // Subscribed before the throwing observer, and a subject delivers in subscription order, so the
  // log has each value before the exception cuts the delivery short.
  log.Record(s.AsObservable());
  auto throwing = s.AsObservable().Map([](int v) { return v; }).Subscribe([](int) {
    throw std::logic_error("handler");
  });
  // A throw from the final handler is not turned into an error event; it leaves through OnNext. On
  // the way out the subject resets its delivering flag, without which the next value would only be
  // queued and the log would stay at "1".
  EXPECT_THROW(s.OnNext(1), std::logic_error);
  EXPECT_THROW(s.OnNext(2), std::logic_error);  // the subject stays usable
  EXPECT_EQ(log.Str(), "1 2");
  throwing.Unsubscribe();
}

TEST(RxOperators, ConcatMapRunsInnerStreamsOneAfterAnother) {
  Subject<int> outer;
  // Held by pointer so that the subjects stay in place when the vector grows.
  std::vector<std::unique_ptr<Subject<std::string>>> inners;
  Log log;
  log.Record(outer.AsObservable().ConcatMap([&](int v) {
    inners.push_back(std::make_unique<Subject<std::string>>());
    auto& inner = *inners.back();
    return inner.AsObservable().Map([v](const std::string& s) { return std::to_string(v) + s; });
  }));
  outer.OnNext(1);
  outer.OnNext(2);  // waits for the first inner stream
  // The selector has run only for value 1. It is called when an inner stream's turn comes, not
  // when the outer value arrives.
  ASSERT_EQ(inners.size(), 1u);
  inners[0]->OnNext("a");
  // The outer stream completes while value 2 still waits, which must neither drop that value nor
  // end the result.
  outer.OnCompleted();
  // Ending the first inner stream makes the selector run for the queued 2, which creates the
  // second subject.
  inners[0]->OnCompleted();
  ASSERT_EQ(inners.size(), 2u);
  inners[1]->OnNext("b");
  EXPECT_EQ(log.Str(), "1a 2b");
  inners[1]->OnCompleted();
  EXPECT_EQ(log.Str(), "1a 2b C");
}

TEST(RxMerge, CompletesWhenAllCompleteAndFailsOnFirstError) {
  Subject<int> a, b, c;
  Log log;
  log.Record(Merge(a.AsObservable(), b.AsObservable()));
  a.OnNext(1);
  b.OnNext(2);
  // One finished input does not end the merge: b's 3 still passes, and the C comes only after b
  // completes.
  a.OnCompleted();
  b.OnNext(3);
  b.OnCompleted();
  EXPECT_EQ(log.Str(), "1 2 3 C");

  log.Clear();
  Subject<int> d, e;
  log.Record(Merge(std::vector<Observable<int>>{d.AsObservable(), e.AsObservable()}));
  d.OnError(Boom());
  EXPECT_EQ(log.Str(), "E:boom");
  // The first error ends the other input's subscription at once, although e never emitted
  // anything.
  EXPECT_EQ(e.ObserverCount(), 0u);

  log.Clear();
  // With no inputs there is nothing to wait for, so the result completes on subscribing.
  log.Record(Merge(std::vector<Observable<int>>{}));
  EXPECT_EQ(log.Str(), "C");
}

TEST(RxZip, PairsValuesInOrderOverThreeStreams) {
  Subject<int> a;
  Subject<std::string> b;
  Subject<char> c;
  Log log;
  log.Record(Zip(a.AsObservable(), b.AsObservable(), c.AsObservable()));
  a.OnNext(1);
  a.OnNext(2);
  // a has queued 1 and 2 and b has x, but c is still empty, so no tuple can form yet.
  b.OnNext("x");
  EXPECT_EQ(log.Str(), "");
  c.OnNext('p');
  // p has completed (1,x,p). This q waits with a's 2 until b delivers y.
  c.OnNext('q');
  b.OnNext("y");
  a.OnCompleted();  // 1 and 2 are used up: nothing more can pair
  EXPECT_EQ(log.Str(), "(1,x,p) (2,y,q) C");
  // Neither b nor c completed by itself; the end of the zip released them.
  EXPECT_EQ(b.ObserverCount(), 0u);
  EXPECT_EQ(c.ObserverCount(), 0u);
}

TEST(RxZip, OneFailingStreamEndsTheZipAndReleasesTheOthers) {
  const long baseline = detail::LiveSinkCount();
  Subject<int> a, b, c;
  Log log;
  auto sub = log.Record(Zip(a.AsObservable(), b.AsObservable(), c.AsObservable()));
  a.OnNext(1);
  b.OnNext(2);
  c.OnNext(3);
  // Queued without partners. The error from b does not wait for it, so 4 is dropped and c's 5 is
  // ignored.
  a.OnNext(4);
  b.OnError(Boom());
  c.OnNext(5);
  EXPECT_EQ(log.Str(), "(1,2,3) E:boom");
  EXPECT_EQ(a.ObserverCount() + b.ObserverCount() + c.ObserverCount(), 0u);
  EXPECT_TRUE(sub.IsUnsubscribed());
  EXPECT_EQ(detail::LiveSinkCount(), baseline);
}

TEST(RxZip, CompletedStreamStillPairsWhatItQueued) {
  Subject<int> a, b;
  Log log;
  log.Record(Zip(a.AsObservable(), b.AsObservable()));
  a.OnNext(1);
  a.OnNext(2);
  // a is finished but 1 and 2 are still queued, so the zip goes on. It completes once 20 uses up
  // the 2, without b having completed.
  a.OnCompleted();
  b.OnNext(10);
  b.OnNext(20);
  EXPECT_EQ(log.Str(), "(1,10) (2,20) C");
}

TEST(RxZip, OverAListOfStreams) {
  Log log;
  // The two shorter lists limit the result: the 3 of the first stream has no partners and is
  // dropped.
  log.Record(Zip(
      std::vector<Observable<int>>{From<int>({1, 2, 3}), From<int>({4, 5}), From<int>({6, 7})}));
  EXPECT_EQ(log.Str(), "[1,4,6] [2,5,7] C");
  log.Clear();
  // The 1 from the first stream never forms a row, as the second stream fails while being
  // subscribed.
  log.Record(Zip(std::vector<Observable<int>>{Just(1), Throw<int>(Boom())}));
  EXPECT_EQ(log.Str(), "E:boom");
  log.Clear();
  log.Record(Zip(std::vector<Observable<int>>{}));
  EXPECT_EQ(log.Str(), "C");
}

TEST(RxCombineLatest, EmitsLatestOfAllOnceEachHasAValue) {
  Subject<int> a;
  Subject<std::string> b;
  Subject<int> c;
  Log log;
  log.Record(CombineLatest(a.AsObservable(), b.AsObservable(), c.AsObservable()));
  a.OnNext(1);
  b.OnNext("x");
  // Replaces the 1 before the first combination exists. The first output comes with c's 0 and
  // reads (2,x,0); the 1 is never seen.
  a.OnNext(2);
  c.OnNext(0);
  b.OnNext("y");
  a.OnCompleted();  // a keeps its last value
  c.OnNext(9);
  // c is still running and can make new combinations with the last values of a and b, so there is
  // no C yet.
  b.OnCompleted();
  EXPECT_EQ(log.Str(), "(2,x,0) (2,y,0) (2,y,9)");
  c.OnCompleted();
  EXPECT_EQ(log.Str(), "(2,x,0) (2,y,0) (2,y,9) C");
}

TEST(RxCombineLatest, CompletesAtOnceWhenAStreamEndsWithoutValueAndFailsOnError) {
  Subject<int> a, b;
  Log log;
  log.Record(CombineLatest(a.AsObservable(), b.AsObservable()));
  a.OnNext(1);
  // b can no longer supply a value, so no combination will ever form. The result ends at once and
  // lets go of a, which is still running.
  b.OnCompleted();
  EXPECT_EQ(log.Str(), "C");
  EXPECT_EQ(a.ObserverCount(), 0u);

  log.Clear();
  Subject<int> c, d;
  log.Record(CombineLatest(c.AsObservable(), d.AsObservable()));
  c.OnNext(1);
  d.OnNext(2);
  // An error does not wait for the other input: it follows (1,2) directly and releases d.
  c.OnError(Boom());
  EXPECT_EQ(log.Str(), "(1,2) E:boom");
  EXPECT_EQ(d.ObserverCount(), 0u);
}

TEST(RxSwitchLatest, DropsTheStaleInnerStream) {
  Subject<Observable<int>> outer;
  Subject<int> first, second;
  Log log;
  log.Record(outer.AsObservable().SwitchLatest());
  outer.OnNext(first.AsObservable());
  first.OnNext(1);
  outer.OnNext(second.AsObservable());
  EXPECT_EQ(first.ObserverCount(), 0u);  // unsubscribed, not just ignored
  // Neither this value nor the completion below reaches the result, so the end of a replaced
  // stream does not end it.
  first.OnNext(2);
  first.OnCompleted();
  second.OnNext(3);
  outer.OnCompleted();  // the current inner stream still runs
  second.OnNext(4);
  // The outer stream has already completed, so the end of the current inner stream now completes
  // the result.
  second.OnCompleted();
  EXPECT_EQ(log.Str(), "1 3 4 C");
}

TEST(RxSwitchLatest, InnerErrorEndsItAndOuterErrorEndsTheInner) {
  Subject<Observable<int>> outer;
  Subject<int> inner;
  Log log;
  log.Record(outer.AsObservable().SwitchLatest());
  outer.OnNext(inner.AsObservable());
  outer.OnError(Boom("outer"));
  EXPECT_EQ(inner.ObserverCount(), 0u);
  EXPECT_EQ(log.Str(), "E:outer");

  log.Clear();
  Subject<Observable<int>> outer2;
  log.Record(outer2.AsObservable().SwitchLatest());
  // The inner stream fails while it is being subscribed, inside the outer subject's own delivery;
  // the outer observer must still be released.
  outer2.OnNext(Throw<int>(Boom("inner")));
  EXPECT_EQ(log.Str(), "E:inner");
  EXPECT_EQ(outer2.ObserverCount(), 0u);
}

TEST(RxRetry, ThreeAttempts) {
  struct Case {
    int failures;  // attempts that fail before one succeeds
    const char* expected;
    int attempts;
  };
  // The 3 in Retry(3) counts all attempts, the first included. With two failures the third attempt
  // succeeds; with three or ten the third error passes on and no fourth attempt is made.
  const Case cases[] = {
      {0, "1 ok C", 1},         {1, "1 2 ok C", 2},        {2, "1 2 3 ok C", 3},
      {3, "1 2 3 E:fail 3", 3}, {10, "1 2 3 E:fail 3", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failures);
    int attempt = 0;
    // Each attempt emits its number first: values of failed attempts pass on.
    auto request = Create<std::string>([&](const Observer<std::string>& o) {
      ++attempt;
      o.OnNext(std::to_string(attempt));
      if (attempt <= c.failures) {
        // The attempt number in the message shows which error got through: "fail 3" is the last
        // one, and the first two were swallowed by the retry.
        o.OnError(Boom(("fail " + std::to_string(attempt)).c_str()));
      } else {
        o.OnNext("ok");
        o.OnCompleted();
      }
    });
    Log log;
    log.Record(request.Retry(3));
    EXPECT_EQ(log.Str(), c.expected);
    EXPECT_EQ(attempt, c.attempts);
  }
}

TEST(RxRetry, ZeroOrNegativeStillSubscribesOnce) {
  int attempts = 0;
  auto failing = Create<int>([&](const Observer<int>& o) {
    ++attempts;
    o.OnError(Boom());
  });
  Log log;
  // The first subscription does not depend on the count. With 0 there is no second one, so its
  // error goes straight to the log.
  log.Record(failing.Retry(0));
  EXPECT_EQ(attempts, 1);
  EXPECT_EQ(log.Str(), "E:boom");
}

}  // namespace
}  // namespace Orvanta::Rx
