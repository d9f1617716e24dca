#pragma once
#include <functional>

#include "core/rx/subscription.h"

namespace Orvanta::Platform {

// Insets of the area not covered by notches, status or navigation bars, in
// device-independent pixels. Zero on the desktop.
struct SafeArea {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const SafeArea&) const = default;
};

struct ScreenMetrics {
  int width = 0;   // device-independent pixels
  int height = 0;  // device-independent pixels
  double dpi = 0;  // physical dots per inch
  double devicePixelRatio = 1;
  SafeArea safeArea;
  bool operator==(const ScreenMetrics&) const = default;
};

class Screen {
 public:
  virtual ~Screen() = default;
  virtual ScreenMetrics Metrics() const = 0;
  // Runs on every change of the metrics (rotation, another screen, a new density).
  virtual Rx::Subscription OnChanged(std::function<void(const ScreenMetrics&)> handler) = 0;
};

}  // namespace Orvanta::Platform
