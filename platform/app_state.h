#pragma once
#include <functional>

#include "core/rx/subscription.h"

namespace Orvanta::Platform {

// Application focus: true while the app is in front and active.
class AppState {
 public:
  virtual ~AppState() = default;
  virtual bool IsFocused() const = 0;
  // Runs on every change of focus with the new state.
  virtual Rx::Subscription OnFocusChanged(std::function<void(bool focused)> handler) = 0;
};

}  // namespace Orvanta::Platform
