/*
 * Decodes UTF-8 one code point at a time and builds the text helpers on that single decoder.
 * Sanitize, Utf16Length and Trim share one loop: ask Next for a step, judge its code point, and
 * advance by its length. Malformed input never stops them, because a bad sequence is reported as
 * U+FFFD with a length of one byte, so the loop still moves on. No state is kept between calls.
 */
#include "account/utf8.h"

namespace Orvanta::Utilities::Utf8 {

// Reads text[at] without a bounds check, so callers must keep `at` below the size. Example: E2 82
// AC starts with 2, becomes 0x82 after the second byte and 0x20AC after the third.
Step Next(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1, true};
  size_t length = 0;
  char32_t cp = 0;
  char32_t minimum = 0;
  // C0 and C1 are left out because they could only begin overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07, minimum = 0x10000;
  } else {
    return {kReplacement, 1, false};
  }
  // Checked before the loop so that a sequence cut off at the end of the text is not read past it.
  if (at + length > text.size()) return {kReplacement, 1, false};
  for (size_t i = 1; i < length; ++i) {
    const unsigned char c = byte(at + i);
    if ((c & 0xC0) != 0x80) return {kReplacement, 1, false};
    cp = (cp << 6) | (c & 0x3F);
  }
  // The lead byte alone does not rule out every bad value: E0 80 80 decodes to 0, below the
  // minimum 0x800, and F4 90 80 80 to 0x110000, above the last code point.
  if (cp < minimum || cp > 0x10FFFF) return {kReplacement, 1, false};
  return {cp, length, true};
}

// Picks the shortest form and does not check the value; U+FFFD becomes EF BF BD.
void Append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// An encoded surrogate such as ED A0 80 is one step and gives one U+FFFD, while the truncated pair
// E2 82 gives two, one per byte.
std::string Sanitize(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t at = 0; at < bytes.size();) {
    const Step step = Next(bytes, at);
    // Surrogates are not text either once they stand alone in UTF-8.
    const bool surrogate = step.codePoint >= 0xD800 && step.codePoint <= 0xDFFF;
    if (step.valid && !surrogate) {
      out.append(bytes.substr(at, step.length));
    } else {
      Append(out, kReplacement);
    }
    at += step.length;
  }
  return out;
}

// Code points above U+FFFF need a surrogate pair and count as two; a malformed byte counts as one,
// like the U+FFFD that stands for it.
size_t Utf16Length(std::string_view text) {
  size_t units = 0;
  for (size_t at = 0; at < text.size();) {
    const Step step = Next(text, at);
    units += step.codePoint > 0xFFFF ? 2 : 1;
    at += step.length;
  }
  return units;
}

bool IsWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Malformed bytes read as U+FFFD, which is not white space, so they end the trimming and are kept.
// For " a b " begin is 1 and lastEnd stops at 4, giving "a b"; text of only spaces gives an empty
// string.
std::string Trim(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end) {
    const Step step = Next(text, begin);
    if (!IsWhiteSpace(step.codePoint)) break;
    begin += step.length;
  }
  // Walk forward to find the last non-space end: UTF-8 cannot be read backwards safely
  // when malformed.
  size_t lastEnd = begin;
  for (size_t at = begin; at < end;) {
    const Step step = Next(text, at);
    at += step.length;
    if (!IsWhiteSpace(step.codePoint)) lastEnd = at;
  }
  return std::string(text.substr(begin, lastEnd - begin));
}

}  // namespace Orvanta::Utilities::Utf8
