#pragma once
// Box coordinates shared by the clip box and the clip plane: an axis-aligned box as six
// floats (top, bottom on y; left, right on x; front, back on z), and the field-wise
// difference of two boxes.
#include <string>

#include "engine/math.h"

namespace Coordinate {

enum class Axis : int32_t { x = 0, y = 1, z = 2 };

struct BoxPlaneOffset {
  float top = 0, bottom = 0, left = 0, right = 0, front = 0, back = 0;

  constexpr BoxPlaneOffset() = default;
  constexpr BoxPlaneOffset(float t, float b, float l, float r, float f, float k)
      : top(t), bottom(b), left(l), right(r), front(f), back(k) {}
  static constexpr BoxPlaneOffset Zero() { return {}; }

  float Top() const { return top; }
  float Bottom() const { return bottom; }
  float Left() const { return left; }
  float Right() const { return right; }
  float Front() const { return front; }
  float Back() const { return back; }
  bool operator==(const BoxPlaneOffset&) const = default;
};

class CubeCoord {
 public:
  float top = 0, bottom = 0, left = 0, right = 0, front = 0, back = 0;

  CubeCoord() = default;
  CubeCoord(float t, float b, float l, float r, float f, float k)
      : top(t), bottom(b), left(l), right(r), front(f), back(k) {}

  float XDistance() const;
  float YDistance() const;
  float ZDistance() const;
  Orvanta::Engine::Vec3 Center() const;
  // Bounds inclusive.
  bool Contain(const Orvanta::Engine::Vec3& point) const;
  // "top: {0}, bottom: {1}, left: {2}, right: {3}, front: {4}, back: {5}"
  std::string ToString() const;

  BoxPlaneOffset operator-(const CubeCoord& other) const;
  bool operator==(const CubeCoord&) const = default;
};

}  // namespace Coordinate
