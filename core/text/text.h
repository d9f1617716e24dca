#pragma once
// Small string helpers shared by the records and the layers above.
#include <optional>
#include <string>
#include <string_view>

namespace Orvanta::Text {

// ASCII letters only: "ArStudyGUID" equals "arstudyguid"; other bytes compare exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
std::string ToLowerAscii(std::string_view text);

// The held text, or "" for nullopt (how the records print a missing string).
const std::string& OrEmpty(const std::optional<std::string>& text);

// Shortest text that reads back as the same value: 0.1f -> "0.1", 3.0f -> "3",
// 1e20f -> "1e+20"; NaN and infinities as "NaN", "Infinity", "-Infinity".
std::string FormatNumber(float value);
std::string FormatNumber(double value);

}  // namespace Orvanta::Text
