/*
 * Plain value arithmetic on three floats, plus an axis-aligned box held as two corners. The
 * operators return new values, apart from += which changes its left side, and the free functions
 * build on them: Normalize goes through Length and Dot, and Rotate through Cross and Dot. There is
 * no shared state, so calls may come in any order and from any thread.
 */
#pragma once
// Small vector maths for the demo geometry (millimetres, patient frame: x towards the
// patient's left, y towards the back, z towards the head).
#include <algorithm>
#include <cmath>

namespace Orvanta::Server::Demo {

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
  Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3 operator*(const Vec3& o) const { return {x * o.x, y * o.y, z * o.z}; }
  Vec3 operator/(const Vec3& o) const { return {x / o.x, y / o.y, z / o.z}; }
  Vec3& operator+=(const Vec3& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  // Meant for 0 to 2; an index other than 0 or 1 reads z.
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};

inline float Dot(const Vec3& a, const Vec3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(const Vec3& a) {
  return std::sqrt(Dot(a, a));
}
inline Vec3 Normalize(const Vec3& a) {
  const float l = Length(a);
  // A zero or nearly zero vector gives +z instead of dividing by zero, so callers still get a unit
  // direction.
  return l > 1e-12f ? a / l : Vec3(0, 0, 1);
}
inline Vec3 Min(const Vec3& a, const Vec3& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
inline Vec3 Max(const Vec3& a, const Vec3& b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}
inline Vec3 Abs(const Vec3& a) {
  return {std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)};
}
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
  // t is not clamped: 0 gives a, 0.5 the midpoint, and 2 goes as far beyond b as b is from a.
  return a + (b - a) * t;
}

struct Box {
  // A default Box is the single point at the origin, not an empty box, so a Union that starts from
  // it includes the origin.
  Vec3 min, max;
  Box Expanded(float by) const { return {min - Vec3(by, by, by), max + Vec3(by, by, by)}; }
  Box Union(const Box& o) const { return {Min(min, o.min), Max(max, o.max)}; }
  Vec3 Center() const { return (min + max) * 0.5f; }
  Vec3 Size() const { return max - min; }
};

// Rotation by `angle` radians about a unit axis (Rodrigues).
inline Vec3 Rotate(const Vec3& v, const Vec3& axis, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  // For v = (1, 0, 0), axis = (0, 0, 1) and a quarter turn, c is 0 and s is 1, so only the cross
  // term remains and the result is (0, 1, 0).
  return v * c + Cross(axis, v) * s + axis * (Dot(axis, v) * (1 - c));
}

}  // namespace Orvanta::Server::Demo
