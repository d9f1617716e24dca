/*
 * Tests account inputs against fixed patterns and strips unwanted characters from UTF-8 text. Each
 * pattern is compiled once, on the first call that needs it. FilterEmoji decodes one step at a
 * time and lets IsFilteredCodePoint decide what stays.
 */
#include "account/regex_util.h"

#include <algorithm>
#include <regex>

#include "account/utf8.h"

namespace Orvanta::Utilities {
namespace {

// Both ends are inclusive.
struct Range {
  char32_t first, last;
};

// Must be sorted by first and free of overlaps, or the binary search misses entries.
constexpr Range kUnassignedOrPrivate[] = {
#include "account/emoji_ranges.inc"
};

bool WholeMatch(std::string_view text, const std::regex& pattern) {
  return std::regex_match(text.begin(), text.end(), pattern);
}

}  // namespace

bool RegexUtil::IsAccountValid(std::string_view account) {
  static const std::regex pattern{std::string(AccountPattern)};
  return WholeMatch(account, pattern);
}

bool RegexUtil::IsPasswordValid(std::string_view password) {
  static const std::regex pattern{std::string(PasswordPattern)};
  return WholeMatch(password, pattern);
}

bool RegexUtil::IsPhoneValid(std::string_view phone) {
  static const std::regex pattern{std::string(PhonePattern)};
  return WholeMatch(phone, pattern);
}

bool RegexUtil::IsSMSCodeValid(std::string_view sms) {
  static const std::regex pattern{std::string(SMSCodePattern)};
  return WholeMatch(sms, pattern);
}

bool RegexUtil::IsFilteredCodePoint(char32_t cp) {
  if (cp > 0xFFFF) return true;                   // a surrogate pair in UTF-16
  if (cp >= 0xD800 && cp <= 0xDFFF) return true;  // a lone surrogate
  if (cp >= 0x2702 && cp <= 0x27B0) return true;
  if (cp == 0x2639) return true;
  const auto* end = std::end(kUnassignedOrPrivate);
  // Finds the first range starting after cp, so the one before it is the only candidate. With
  // ranges 10-20 and 30-40, 25 steps back to 10-20 and is kept because it exceeds 20.
  const auto* it = std::upper_bound(std::begin(kUnassignedOrPrivate), end, cp,
                                    [](char32_t c, const Range& r) { return c < r.first; });
  if (it == std::begin(kUnassignedOrPrivate)) return false;
  --it;
  return cp <= it->last;
}

std::string RegexUtil::FilterEmoji(std::string_view str) {
  std::string out;
  out.reserve(str.size());
  for (size_t at = 0; at < str.size();) {
    const Utf8::Step step = Utf8::Next(str, at);
    if (step.valid && !IsFilteredCodePoint(step.codePoint)) out.append(str.substr(at, step.length));
    // Malformed bytes are skipped by the same advance.
    at += step.length;
  }
  return out;
}

}  // namespace Orvanta::Utilities
