// Engine, platform and UI events all go through Signal: the re-entrant cases below are the
// ones their handlers meet (a tool disconnecting itself, a page closing in a back press).
#include "core/signal/signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Orvanta {
namespace {

TEST(Signal, HandlersChangedDuringAnEmissionTakeEffectAsDocumented) {
  Signal<int> signal;
  std::vector<std::string> seen;
  Rx::Subscription second, late;
  bool connected = false;
  auto first = signal.Connect([&](int v) {
    seen.push_back("first " + std::to_string(v));
    second.Unsubscribe();  // not called in this emission any more
    if (connected) return;
    connected = true;
    late = signal.Connect([&](int w) { seen.push_back("late " + std::to_string(w)); });
  });
  second = signal.Connect([&](int v) { seen.push_back("second " + std::to_string(v)); });
  EXPECT_EQ(signal.Count(), 2u);

  signal.Emit(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"first 1"}));
  EXPECT_EQ(signal.Count(), 2u);  // first and late

  seen.clear();
  signal.Emit(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"first 2", "late 2"}));
}

TEST(Signal, NestedEmissionReachesEveryHandlerOnce) {
  Signal<int> signal;
  std::vector<int> seen;
  auto a = signal.Connect([&](int v) {
    seen.push_back(v);
    if (v == 1) signal.Emit(2);
  });
  auto b = signal.Connect([&](int v) { seen.push_back(10 * v); });
  signal.Emit(1);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 20, 10}));
}

TEST(Signal, AHandlerMayDestroyTheOwnerAndSubscriptionsOutliveIt) {
  auto owner = std::make_unique<Signal<>>();
  int after = 0;
  auto killer = owner->Connect([&] { owner.reset(); });
  auto next = owner->Connect([&] { ++after; });
  owner->Emit();
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(after, 0);   // the owner is gone: its remaining handlers are not called
  killer.Unsubscribe();  // safe after the signal went
  next.Unsubscribe();
}

}  // namespace
}  // namespace Orvanta
