/*
 * Turns floats, doubles and vectors into text through fixed stack buffers.
 */
#include "tools/text_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace Orvanta::Model::Tools {

std::string FloatText(float value) {
  char buffer[32];
  // to_chars writes no terminating zero, so the string is built from the range up to `end`.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("NaN");
}

std::string UpToDecimals(double value, int decimals) {
  // With 2 decimals, 12.3456 becomes 1234.56, rounds to 1235 and gives 12.35.
  const double scale = std::pow(10.0, decimals);
  // Half away from zero at the last kept decimal, as "0.##" rounds.
  double rounded = std::round(value * scale) / scale;
  // -0.001 at 2 decimals rounds to -0.0, which equals 0 and is replaced by plain 0.
  if (rounded == 0) rounded = 0;  // no "-0"
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, rounded);
  std::string text(buffer);
  // Without a point the zeros belong to the number: 20 at 0 decimals must not become "2".
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  return text;
}

std::string FixedVector(const Engine::Vec3& v, int decimals) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "(%.*f, %.*f, %.*f)", decimals, static_cast<double>(v.x),
                decimals, static_cast<double>(v.y), decimals, static_cast<double>(v.z));
  return buffer;
}

}  // namespace Orvanta::Model::Tools
