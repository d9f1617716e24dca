#pragma once
// Shared time-outs and intervals of the pages and service calls.
#include <chrono>

namespace Orvanta::Define {

struct UIInterval {
  // Time-out of service calls.
  static constexpr std::chrono::seconds TimeoutInterval{15};
  // Throttle of buttons and route actions.
  static constexpr std::chrono::milliseconds ResponseInterval{250};
  // Wait before a verification text can be requested again.
  static constexpr std::chrono::seconds CountDownInterval{60};
};

}  // namespace Orvanta::Define
