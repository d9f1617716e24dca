#pragma once
// Math types of the engine frame: left-handed, +Y up, +Z forward, +X right. Angles in the
// public API are degrees. Rotations compose as glm quaternions (q * v rotates v).
//
// Euler angles (x, y, z) rotate first about Z, then about X, then about Y, all about the
// parent's axes; equivalently Y, then the turned X, then the twice-turned Z about the
// node's own axes: Euler(e) = AngleAxis(y, Y) * AngleAxis(x, X) * AngleAxis(z, Z).
// A positive angle turns +X towards +Y about Z, +Y towards +Z about X and +Z towards +X
// about Y.
#include <cstdint>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Orvanta::Engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};

inline Quat Identity() {
  return Quat(1, 0, 0, 0);
}

// Rotation by `degrees` about `axis` (any length); identity for a zero axis.
Quat AngleAxis(float degrees, const Vec3& axis);
Quat Euler(const Vec3& degrees);
inline Quat Euler(float x, float y, float z) {
  return Euler(Vec3(x, y, z));
}
// Euler angles of a rotation in the order above, each in [0, 360).
Vec3 EulerAngles(const Quat& rotation);
// Shortest rotation that turns `from` onto `to`.
Quat FromToRotation(const Vec3& from, const Vec3& to);
// Rotation whose +Z points along `forward` and whose +Y lies in the plane of `forward`
// and `up`; identity for a zero forward.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);
// Angle between two vectors in degrees; 0 when either is (nearly) zero.
float Angle(const Vec3& a, const Vec3& b);
// Unit vector, or zero when the length is at most `epsilon`.
Vec3 NormalizeOrZero(const Vec3& v, float epsilon = 1e-5f);

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float red, float green, float blue, float alpha = 1)
      : r(red), g(green), b(blue), a(alpha) {}
  explicit Color(const Vec4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
  Vec4 ToVec4() const { return {r, g, b, a}; }
  bool operator==(const Color&) const = default;
};

struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Color32&) const = default;
};

struct Ray {
  Vec3 origin{0};
  Vec3 direction{0, 0, 1};  // unit length
  Ray() = default;
  // Normalises the direction; a zero direction stays zero (such a ray hits nothing).
  Ray(const Vec3& o, const Vec3& d);
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// Axis-aligned box as centre and half extents. The default box is empty-sized at the
// origin; Encapsulate grows it to include points or boxes.
struct Bounds {
  Vec3 center{0};
  Vec3 extents{0};

  Bounds() = default;
  Bounds(const Vec3& c, const Vec3& size) : center(c), extents(size * 0.5f) {}
  static Bounds FromMinMax(const Vec3& min, const Vec3& max);

  Vec3 Min() const { return center - extents; }
  Vec3 Max() const { return center + extents; }
  Vec3 Size() const { return extents * 2.0f; }
  void SetMinMax(const Vec3& min, const Vec3& max);
  void Encapsulate(const Vec3& point);
  void Encapsulate(const Bounds& other);
  void Expand(float amount) { extents += Vec3(amount * 0.5f); }
  bool Contains(const Vec3& point) const;
  bool Intersects(const Bounds& other) const;
  // Entry distance along the ray (0 when the origin is inside), if the ray meets the box.
  bool IntersectRay(const Ray& ray, float* distance = nullptr) const;
  // The box of this box after an affine transform (the box around its eight corners).
  Bounds Transformed(const Mat4& m) const;
};

// The engine's default text of values in log lines: "(1.00, 2.00, 3.00)" (two decimals
// unless asked otherwise) and "RGBA(1.000, 0.500, 0.000, 1.000)".
std::string ToString(const Vec2& v, int decimals = 2);
std::string ToString(const Vec3& v, int decimals = 2);
std::string ToString(const Vec4& v, int decimals = 2);
std::string ToString(const Quat& q, int decimals = 5);  // (x, y, z, w)
std::string ToString(const Color& c, int decimals = 3);

// Process-wide monotonic stamps: every change to a node, mesh, material, renderer or
// camera takes the next stamp, so a mirror can pick out what changed since it last looked.
uint64_t NextChangeStamp();

}  // namespace Orvanta::Engine
