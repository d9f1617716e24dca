#pragma once
#include <cstdint>

namespace Orvanta::Utilities {

// Reported by every page; the navigator does not consult it.
enum class LaunchMode : int32_t {
  Standard = 0,
  SingleTop = 1,
  SingleTask = 2,
  SingleInstance = 3,
};

}  // namespace Orvanta::Utilities
