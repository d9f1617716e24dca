/*
 * Checks that a teardown runs exactly once, however many handles, repeated calls or containers are
 * involved. Teardowns count their runs or append a letter, so both a missed and a doubled run
 * would show. The composite and serial holders share one rule: once ended, they end whatever is
 * handed to them afterwards.
 */
#include "core/rx/subscription.h"

#include <gtest/gtest.h>

namespace Orvanta::Rx {
namespace {

TEST(RxSubscription, CopiesShareOneTeardownThatRunsOnce) {
  int runs = 0;
  Subscription a([&] { ++runs; });
  Subscription b = a;  // NOLINT(performance-unnecessary-copy-initialization): the copy is the point
  EXPECT_FALSE(b.IsUnsubscribed());
  b.Unsubscribe();
  a.Unsubscribe();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(a.IsUnsubscribed());
  // A default-constructed handle has nothing to end and counts as ended.
  EXPECT_TRUE(Subscription().IsUnsubscribed());
}

TEST(RxSubscription, TeardownThatUnsubscribesItselfRunsOnce) {
  int runs = 0;
  // On the heap, so that the teardown can hold the very handle it is about to be stored in. The
  // nested Unsubscribe must find the subscription already ended, or it would recurse.
  auto self = std::make_shared<Subscription>();
  *self = Subscription([&runs, self] {
    ++runs;
    self->Unsubscribe();
  });
  self->Unsubscribe();
  EXPECT_EQ(runs, 1);
}

TEST(RxCompositeSubscription, EndsAllOnceAndEndsLateAdditionsAtOnce) {
  int runs = 0;
  auto counting = [&runs] { return Subscription([&runs] { ++runs; }); };
  CompositeSubscription c;
  c.Add(counting());
  c.Add(counting());
  EXPECT_EQ(c.Count(), 2u);
  c.Unsubscribe();
  c.Unsubscribe();
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(c.IsUnsubscribed());
  Subscription late = counting();
  // Added after the end, so its teardown runs inside Add and nothing is kept: runs goes from 2 to
  // 3 and Count stays 0.
  c.Add(late);
  EXPECT_EQ(runs, 3);
  EXPECT_TRUE(late.IsUnsubscribed());
  EXPECT_EQ(c.Count(), 0u);
}

// Clear ends what is held but leaves the container open, unlike Unsubscribe. The first entry was
// already ended by its owner, so Clear raises runs only from 1 to 2.
TEST(RxCompositeSubscription, ClearStaysUsableAndCountSkipsEnded) {
  int runs = 0;
  CompositeSubscription c;
  Subscription first([&runs] { ++runs; });
  c.Add(first);
  c.Add(Subscription([&runs] { ++runs; }));
  first.Unsubscribe();
  EXPECT_EQ(c.Count(), 1u);
  c.Clear();
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(c.IsUnsubscribed());
  Subscription again([&runs] { ++runs; });
  c.Add(again);
  EXPECT_FALSE(again.IsUnsubscribed());
  EXPECT_EQ(c.Count(), 1u);
}

TEST(RxCompositeSubscription, DestructorEndsHeldSubscriptions) {
  int runs = 0;
  {
    CompositeSubscription c;
    c.Add(Subscription([&runs] { ++runs; }));
  }
  EXPECT_EQ(runs, 1);
}

TEST(RxSerialSubscription, SetEndsThePreviousAndAfterUnsubscribeEndsTheNewAtOnce) {
  std::string log;
  // The name is captured by value because the teardown runs after this call has returned.
  auto named = [&log](char name) { return Subscription([&log, name] { log += name; }); };
  SerialSubscription s;
  s.Set(named('a'));
  // Replacing ends 'a' at once, while 'b' stays live until Unsubscribe.
  s.Set(named('b'));
  EXPECT_EQ(log, "a");
  s.Unsubscribe();
  EXPECT_EQ(log, "ab");
  s.Set(named('c'));
  EXPECT_EQ(log, "abc");
  EXPECT_TRUE(s.IsUnsubscribed());
}

TEST(RxSerialSubscription, DestructorEndsCurrent) {
  int runs = 0;
  {
    SerialSubscription s;
    s.Set(Subscription([&runs] { ++runs; }));
  }
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace Orvanta::Rx
