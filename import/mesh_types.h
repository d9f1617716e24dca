#pragma once
// Plain value types of import results (the import layer does not use the engine's math).
#include <cstdint>

namespace Orvanta::Common {

struct Vector3 {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const Vector3&, const Vector3&) = default;
};

// RGBA colour of four bytes.
struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Color32&, const Color32&) = default;
};

// RGBA colour of four floats in 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Color&, const Color&) = default;
};

static_assert(sizeof(Vector3) == 12 && sizeof(Color32) == 4, "tightly packed result arrays");

}  // namespace Orvanta::Common
