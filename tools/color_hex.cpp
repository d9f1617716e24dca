/*
 * Parses a hex colour strictly, where one stray character or a wrong length rejects the whole
 * text.
 */
#include "tools/color_hex.h"

#include <charconv>
#include <cstdint>

namespace Orvanta::Model::Tools {

Engine::Color ColorFromHex(std::string_view hex) {
  if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  uint32_t value = 0;
  const auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
  if (ec != std::errc() || end != hex.data() + hex.size() || (hex.size() != 6 && hex.size() != 8))
    return {0, 0, 0, 1};
  // Six digits gain a full alpha byte: 69D8C6 becomes 69D8C6FF, about (0.41, 0.85, 0.78, 1).
  if (hex.size() == 6) value = (value << 8) | 0xffu;
  auto channel = [value](int shift) {
    return static_cast<float>((value >> shift) & 0xffu) / 255.0f;
  };
  return {channel(24), channel(16), channel(8), channel(0)};
}

}  // namespace Orvanta::Model::Tools
