#pragma once
// Text utilities of the account pages.
#include <optional>
#include <string>
#include <string_view>

namespace Orvanta::Utilities {

class StringExtension {
 public:
  StringExtension() = delete;

  // MD5 of the UTF-8 bytes as 32 lower-case hex digits; no input, no result.
  static std::optional<std::string> MD5(const std::optional<std::string>& str);
  // Whether `pattern` (ECMAScript) matches anywhere in `str`; patterns anchor themselves.
  static bool Match(std::string_view str, std::string_view pattern);
};

}  // namespace Orvanta::Utilities
