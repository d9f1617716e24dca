#pragma once
#include "core/signal/signal.h"
#include "platform/screen.h"

namespace Orvanta::Platform {

// A phone-shaped screen by default; Set() notifies like a rotation would.
class FakeScreen final : public Screen {
 public:
  ScreenMetrics Metrics() const override { return metrics_; }
  Rx::Subscription OnChanged(std::function<void(const ScreenMetrics&)> handler) override {
    return changed_.Connect(std::move(handler));
  }
  void Set(const ScreenMetrics& metrics) {
    if (metrics == metrics_) return;
    metrics_ = metrics;
    changed_.Emit(metrics_);
  }

 private:
  ScreenMetrics metrics_{390, 844, 460, 3, {}};
  Signal<const ScreenMetrics&> changed_;
};

}  // namespace Orvanta::Platform
