#pragma once
// Object ids: 128 random bits from the kernel's CSPRNG, written as 32 lowercase hex
// digits without hyphens ("3f2a...").
#include <string>

namespace Orvanta::Text {

// Throws std::system_error when the system has no randomness to give.
std::string NewGuid();

// True for exactly 32 characters of 0-9 and a-f.
bool IsGuid(const std::string& text);

}  // namespace Orvanta::Text
