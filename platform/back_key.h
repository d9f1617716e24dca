#pragma once
#include <functional>

#include "core/rx/subscription.h"

namespace Orvanta::Platform {

// The system back key: the Android back key, Escape on the desktop.
class BackKey {
 public:
  virtual ~BackKey() = default;
  // Runs once per press (key repeats do not count).
  virtual Rx::Subscription OnBackPressed(std::function<void()> handler) = 0;
};

}  // namespace Orvanta::Platform
