/*
 * Strips separators from each address, upper-cases the rest and returns the first usable one, so
 * "aa:bb-0c" becomes "AABB0C".
 */
#include "platform/device_identity.h"

#include <algorithm>
#include <cctype>

namespace Orvanta::Platform {

std::string ChooseMacAddress(const std::vector<std::string>& hardwareAddresses) {
  for (const auto& address : hardwareAddresses) {
    std::string digits;
    digits.reserve(address.size());
    for (char c : address) {
      if (c == ':' || c == '-' || c == '.' || std::isspace(static_cast<unsigned char>(c))) {
        continue;
      }
      digits.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    // Tested after the separators are gone, so "00:00" and "0000" are both skipped and the search
    // moves on.
    const bool allZero = std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
    if (!digits.empty() && !allZero) return digits;
  }
  return {};
}

}  // namespace Orvanta::Platform
