#pragma once
#include <string>
#include <string_view>

namespace Orvanta::Platform {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // UTF-8 text; empty when the clipboard holds no text.
  virtual std::string GetText() const = 0;
  virtual void SetText(std::string_view text) = 0;
};

}  // namespace Orvanta::Platform
