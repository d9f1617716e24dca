/*
 * Supplies the box arithmetic for the clip tools: side lengths, centre, containment, text and
 * field-wise difference.
 */
#include "tools/cube_coord.h"

#include <cmath>

#include "tools/text_format.h"

namespace Coordinate {

using Orvanta::Engine::Vec3;

// The absolute value keeps lengths positive even when two opposite faces are swapped, whereas
// Contain then accepts no point.
float CubeCoord::XDistance() const {
  return std::abs(right - left);
}
float CubeCoord::YDistance() const {
  return std::abs(top - bottom);
}
float CubeCoord::ZDistance() const {
  return std::abs(back - front);
}

Vec3 CubeCoord::Center() const {
  return {(left + right) * 0.5f, (bottom + top) * 0.5f, (front + back) * 0.5f};
}

bool CubeCoord::Contain(const Vec3& p) const {
  return left <= p.x && p.x <= right && bottom <= p.y && p.y <= top && front <= p.z && p.z <= back;
}

std::string CubeCoord::ToString() const {
  using Orvanta::Model::Tools::FloatText;
  return "top: " + FloatText(top) + ", bottom: " + FloatText(bottom) +
         ", left: " + FloatText(left) + ", right: " + FloatText(right) +
         ", front: " + FloatText(front) + ", back: " + FloatText(back);
}

// The result is signed, this box minus the other: top 3 against 5 gives -2, a face lowered by 2.
BoxPlaneOffset CubeCoord::operator-(const CubeCoord& o) const {
  return {top - o.top,     bottom - o.bottom, left - o.left,
          right - o.right, front - o.front,   back - o.back};
}

}  // namespace Coordinate
