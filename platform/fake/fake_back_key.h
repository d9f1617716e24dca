/*
 * Press emits a signal that OnBackPressed connects handlers to, and HandlerCount reads that
 * signal's count for checks on subscriptions.
 */
#pragma once
#include "core/signal/signal.h"
#include "platform/back_key.h"

namespace Orvanta::Platform {

class FakeBackKey final : public BackKey {
 public:
  Rx::Subscription OnBackPressed(std::function<void()> handler) override {
    return pressed_.Connect(std::move(handler));
  }
  void Press() { pressed_.Emit(); }
  size_t HandlerCount() const { return pressed_.Count(); }

 private:
  Signal<> pressed_;
};

}  // namespace Orvanta::Platform
