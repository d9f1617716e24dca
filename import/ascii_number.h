#pragma once
// Locale-independent decimal parsing on std::from_chars, shared by the text readers.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>
#include <type_traits>

namespace Orvanta::Common::AsciiNumber {

// Parses [first, last) as a whole; a leading '+' is accepted. Returns the end of the
// number, or nullptr when the text is not a number of type T.
template <class T>
inline const char* ParsePrefix(const char* first, const char* last, T& value) {
  if (first != last && *first == '+') {
    ++first;
    if (first != last && *first == '-') return nullptr;
  }
  if constexpr (std::is_floating_point_v<T>) {
    auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc()) return ptr;
    if (ec != std::errc::result_out_of_range) return nullptr;
    // Out of range: overflow goes to infinity, underflow to zero, sign kept.
    long double wide = 0;
    auto [wptr, wec] = std::from_chars(first, last, wide, std::chars_format::general);
    if (wec != std::errc() && wec != std::errc::result_out_of_range) return nullptr;
    const bool negative = *first == '-';
    bool huge;
    if (wec == std::errc()) {
      huge = std::fabs(wide) > static_cast<long double>(std::numeric_limits<T>::max());
    } else {
      // Beyond even long double: decide by the exponent's sign.
      huge = true;
      for (const char* p = first; p != wptr; ++p) {
        if ((*p == 'e' || *p == 'E') && p + 1 != wptr && p[1] == '-') huge = false;
      }
      if (wptr == first) return nullptr;
    }
    const T magnitude = huge ? std::numeric_limits<T>::infinity() : T(0);
    value = negative ? -magnitude : magnitude;
    return wptr;
  } else {
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc()) return nullptr;
    return ptr;
  }
}

template <class T>
inline bool ParseWhole(const char* first, const char* last, T& value) {
  if (first == last) return false;
  const char* end = ParsePrefix(first, last, value);
  return end == last;
}

}  // namespace Orvanta::Common::AsciiNumber
