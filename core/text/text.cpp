/*
 * Implements ASCII case folding through Lower and number printing through Shortest, neither of
 * which depends on the locale.
 */
#include "core/text/text.h"

#include <charconv>
#include <cmath>

namespace Orvanta::Text {
namespace {

constexpr char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

template <class F>
std::string Shortest(F value) {
  // Handled before to_chars, which would spell these "nan" and "inf".
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // The shortest form of a double needs at most 24 characters, so to_chars cannot run out of room.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

std::string ToLowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

const std::string& OrEmpty(const std::optional<std::string>& text) {
  // Static, so the reference returned for nullopt stays valid; otherwise the result refers into
  // the argument and must not outlive it.
  static const std::string kEmpty;
  return text ? *text : kEmpty;
}

std::string FormatNumber(float value) {
  return Shortest(value);
}
std::string FormatNumber(double value) {
  return Shortest(value);
}

}  // namespace Orvanta::Text
