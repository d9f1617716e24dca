#pragma once
// UTF-8 walking for the text rules of the account pages.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Orvanta::Utilities::Utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

struct Step {
  char32_t codePoint = 0;
  size_t length = 0;   // bytes taken, at least 1
  bool valid = false;  // false: a malformed, overlong or truncated sequence (one byte taken)
};

// The code point at `at` (< text.size()). Encoded surrogates count as valid here: they
// are code points the rules must see (and drop).
Step Next(std::string_view text, size_t at);

void Append(std::string& out, char32_t codePoint);

// The text with every malformed sequence replaced by U+FFFD.
std::string Sanitize(std::string_view bytes);

// Length in UTF-16 code units, the unit the share format counts in.
size_t Utf16Length(std::string_view text);

// Unicode White_Space.
bool IsWhiteSpace(char32_t codePoint);
std::string Trim(std::string_view text);

}  // namespace Orvanta::Utilities::Utf8
