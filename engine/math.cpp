/*
 * Builds and decomposes rotations, tests and grows axis-aligned boxes, formats values as text and
 * hands out change stamps. Apart from the stamp counter, no state is kept between calls.
 * Degenerate input such as a zero axis or parallel vectors gets an explicit fallback, because
 * normalising a zero vector would yield NaN. Boxes are stored as centre and half extents, so
 * Encapsulate converts to corners and back through SetMinMax.
 */
#include "engine/math.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Orvanta::Engine {

Quat AngleAxis(float degrees, const Vec3& axis) {
  float len = glm::length(axis);
  // Written as a negated comparison so that a NaN length also yields the identity.
  if (!(len > 1e-12f)) return Identity();
  return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Quat Euler(const Vec3& d) {
  return AngleAxis(d.y, kUp) * AngleAxis(d.x, kRight) * AngleAxis(d.z, kForward);
}

namespace {
float Wrap360(float degrees) {
  float w = std::fmod(degrees, 360.0f);
  if (w < 0) w += 360.0f;
  // A tiny negative remainder rounds to exactly 360 after the addition, e.g. -1e-9 + 360; this
  // keeps the result below 360.
  if (w >= 360.0f) w -= 360.0f;
  return w;
}
}  // namespace

Vec3 EulerAngles(const Quat& rotation) {
  // R = Ry * Rx * Rz; glm matrices are indexed [column][row].
  Mat3 m = glm::mat3_cast(glm::normalize(rotation));
  float m12 = m[2][1];  // row 1, column 2 = -sin(x)
  float sx = std::clamp(-m12, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.9999999f) {
    y = std::atan2(m[2][0], m[2][2]);  // row 0 col 2, row 2 col 2
    z = std::atan2(m[0][1], m[1][1]);  // row 1 col 0, row 1 col 1
  } else {
    // Gimbal lock: only y ± z is defined; put it all into y.
    z = 0;
    // Euler(90, 30, 10) comes back as about (90, 20, 0): the same rotation in other angles.
    y = std::atan2(-m[0][2], m[0][0]);  // -(row 2 col 0), row 0 col 0
  }
  return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
  float lf = glm::length(from), lt = glm::length(to);
  if (lf < 1e-12f || lt < 1e-12f) return Identity();
  Vec3 a = from / lf, b = to / lt;
  float d = std::clamp(glm::dot(a, b), -1.0f, 1.0f);
  if (d > 0.999999f) return Identity();
  if (d < -0.999999f) {
    // Opposite vectors leave the axis open, so any perpendicular will do; cross(kRight, a)
    // vanishes when `a` lies along X, hence the second try with kUp.
    Vec3 axis = glm::cross(kRight, a);
    if (glm::length(axis) < 1e-6f) axis = glm::cross(kUp, a);
    return glm::angleAxis(kPi, glm::normalize(axis));
  }
  return glm::angleAxis(std::acos(d), glm::normalize(glm::cross(a, b)));
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  float lf = glm::length(forward);
  if (lf < 1e-12f) return Identity();
  Vec3 z = forward / lf;
  Vec3 x = glm::cross(up, z);
  if (glm::length(x) < 1e-6f) {
    // Up parallel to forward: any right-angle up will do.
    x = glm::cross(std::abs(z.y) < 0.99f ? kUp : kRight, z);
  }
  x = glm::normalize(x);
  Vec3 y = glm::cross(z, x);
  return glm::normalize(glm::quat_cast(Mat3(x, y, z)));
}

float Angle(const Vec3& a, const Vec3& b) {
  float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
  if (denom < 1e-15f) return 0;
  return std::acos(std::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

Vec3 NormalizeOrZero(const Vec3& v, float epsilon) {
  float len = glm::length(v);
  return len > epsilon ? v / len : Vec3(0);
}

Ray::Ray(const Vec3& o, const Vec3& d) : origin(o), direction(NormalizeOrZero(d, 0.0f)) {}

Bounds Bounds::FromMinMax(const Vec3& min, const Vec3& max) {
  Bounds b;
  b.SetMinMax(min, max);
  return b;
}

void Bounds::SetMinMax(const Vec3& min, const Vec3& max) {
  center = (min + max) * 0.5f;
  extents = (max - min) * 0.5f;
}

// The current box counts too: adding (5, 5, 5) to a default box gives one from the origin to that
// point, with centre and extents 2.5.
void Bounds::Encapsulate(const Vec3& point) {
  SetMinMax(glm::min(Min(), point), glm::max(Max(), point));
}

void Bounds::Encapsulate(const Bounds& other) {
  SetMinMax(glm::min(Min(), other.Min()), glm::max(Max(), other.Max()));
}

bool Bounds::Contains(const Vec3& p) const {
  Vec3 lo = Min(), hi = Max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& o) const {
  Vec3 a0 = Min(), a1 = Max(), b0 = o.Min(), b1 = o.Max();
  return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z &&
         a1.z >= b0.z;
}

bool Bounds::IntersectRay(const Ray& ray, float* distance) const {
  Vec3 lo = Min(), hi = Max();
  // Each axis narrows the range [tmin, tmax], and an empty range is a miss. Starting at 0 rejects
  // boxes behind the origin. For a box from -1 to 1 and a ray from (0, 0, -5) along +Z, the z
  // planes give 4 and 6, so the distance is 4.
  float tmin = 0, tmax = std::numeric_limits<float>::infinity();
  for (int i = 0; i < 3; ++i) {
    float o = ray.origin[i], d = ray.direction[i];
    // Dividing by a zero component could give NaN; such a ray misses unless its origin lies
    // between the two planes.
    if (std::abs(d) < 1e-20f) {
      if (o < lo[i] || o > hi[i]) return false;
      continue;
    }
    float t0 = (lo[i] - o) / d, t1 = (hi[i] - o) / d;
    if (t0 > t1) std::swap(t0, t1);
    tmin = std::max(tmin, t0);
    tmax = std::min(tmax, t1);
    if (tmin > tmax) return false;
  }
  if (distance) *distance = tmin;
  return true;
}

Bounds Bounds::Transformed(const Mat4& m) const {
  // Centre moves as a point; extents as the absolute linear part (tight for boxes).
  Vec3 c = Vec3(m * Vec4(center, 1.0f));
  Vec3 e{0};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) e[row] += std::abs(m[col][row]) * extents[col];
  Bounds b;
  b.center = c;
  b.extents = e;
  return b;
}

namespace {
std::string Join(const char* prefix, const float* values, int count, int decimals) {
  // The cap keeps the text within buf: the largest float has 39 integer digits, which with sign,
  // point and 12 decimals makes 53 characters.
  decimals = std::clamp(decimals, 0, 12);
  std::string out = prefix;
  out += '(';
  char buf[64];
  for (int i = 0; i < count; ++i) {
    // Printed as double so that -0.0 after rounding reads 0 like any other zero.
    double v = values[i];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    // Drops the sign when only zeros remain: -0.001 at two decimals prints as -0.00 and becomes
    // 0.00.
    if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    if (i) out += ", ";
    out += s;
  }
  out += ')';
  return out;
}
}  // namespace

std::string ToString(const Vec2& v, int decimals) {
  return Join("", glm::value_ptr(v), 2, decimals);
}
std::string ToString(const Vec3& v, int decimals) {
  return Join("", glm::value_ptr(v), 3, decimals);
}
std::string ToString(const Vec4& v, int decimals) {
  return Join("", glm::value_ptr(v), 4, decimals);
}

std::string ToString(const Quat& q, int decimals) {
  const float values[4] = {q.x, q.y, q.z, q.w};
  return Join("", values, 4, decimals);
}

std::string ToString(const Color& c, int decimals) {
  const float values[4] = {c.r, c.g, c.b, c.a};
  return Join("RGBA", values, 4, decimals);
}

uint64_t NextChangeStamp() {
  // The first stamp is 1, which leaves 0 free to mean "no stamp"; the atomic increment keeps
  // stamps unique across threads.
  static std::atomic<uint64_t> counter{0};
  return ++counter;
}

}  // namespace Orvanta::Engine
