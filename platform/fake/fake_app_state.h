#pragma once
#include "core/signal/signal.h"
#include "platform/app_state.h"

namespace Orvanta::Platform {

class FakeAppState final : public AppState {
 public:
  bool IsFocused() const override { return focused_; }
  Rx::Subscription OnFocusChanged(std::function<void(bool)> handler) override {
    return changed_.Connect(std::move(handler));
  }
  // Notifies only on a real change, as the system does.
  void SetFocused(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    changed_.Emit(focused);
  }

 private:
  bool focused_ = true;
  Signal<bool> changed_;
};

}  // namespace Orvanta::Platform
