#pragma once
// The system browser. Only http and https addresses are handed over; anything else
// (file:, javascript:, intent:, custom schemes) is refused.
#include <string_view>

namespace Orvanta::Platform {

enum class BrowserResult { Opened, Refused, Failed };

class Browser {
 public:
  virtual ~Browser() = default;
  virtual BrowserResult Open(std::string_view url) = 0;
};

}  // namespace Orvanta::Platform
