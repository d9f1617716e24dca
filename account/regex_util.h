#pragma once
// The live input rules of the account pages. Every pattern anchors itself, so each
// test is a whole-text match; `\d` is an ASCII digit.
#include <string>
#include <string_view>

namespace Orvanta::Utilities {

class RegexUtil {
 public:
  RegexUtil() = delete;

  static constexpr std::string_view AccountPattern =
      R"((^[0-9a-zA-Z][0-9a-zA-Z_]{2,23}$)|(^\d{11}$))";
  static constexpr std::string_view PasswordPattern = R"(^(?=.*\d)[a-zA-Z0-9]{8,24}$)";
  static constexpr std::string_view PhonePattern = R"(^\d{11}$)";
  static constexpr std::string_view SMSCodePattern = R"(^\d{6}$)";

  // A letter or digit followed by 2 to 23 letters, digits or underscores, or 11 digits.
  static bool IsAccountValid(std::string_view account);
  // 8 to 24 letters and digits, at least one digit.
  static bool IsPasswordValid(std::string_view password);
  static bool IsPhoneValid(std::string_view phone);
  static bool IsSMSCodeValid(std::string_view sms);

  // `str` (UTF-8) without emoji-like characters: every character outside the basic
  // multilingual plane, private-use and unassigned code points (Unicode 14, the version
  // of the toolkit's text tables), U+2702..U+27B0 and U+2639. Malformed bytes are
  // dropped too. Nothing else changes.
  static std::string FilterEmoji(std::string_view str);
  // Whether FilterEmoji drops this code point.
  static bool IsFilteredCodePoint(char32_t codePoint);
};

}  // namespace Orvanta::Utilities
