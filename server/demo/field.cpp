/*
 * Evaluates signed distances to simple solids and blends them with a polynomial smooth minimum.
 * Subtraction and intersection are SmoothUnion with negated distances, so a change there alters
 * all three. TubeSet stores round cones with padded boxes, and its distance query leaves out
 * segments whose box is too far away to affect the blend.
 */
#include "server/demo/field.h"

#include <cmath>

namespace Orvanta::Server::Demo {

float SdSphere(const Vec3& p, const Vec3& center, float radius) {
  return Length(p - center) - radius;
}

float SdEllipsoid(const Vec3& p, const Vec3& center, const Vec3& radii) {
  const Vec3 q = p - center;
  const float k0 = Length(q / radii);
  const float k1 = Length(q / (radii * radii));
  // k1 vanishes only around the centre, where the quotient below would become 0/0; the smallest
  // radius is the depth there.
  if (k1 < 1e-9f) return -std::min(radii.x, std::min(radii.y, radii.z));
  return k0 * (k0 - 1.0f) / k1;
}

float SdCapsule(const Vec3& p, const Vec3& a, const Vec3& b, float radius) {
  const Vec3 pa = p - a, ba = b - a;
  const float denom = Dot(ba, ba);
  // Coincident end points give h = 0, which turns the capsule into a sphere around a.
  const float h = denom > 0 ? std::clamp(Dot(pa, ba) / denom, 0.0f, 1.0f) : 0.0f;
  return Length(pa - ba * h) - radius;
}

float SdRoundCone(const Vec3& p, const Vec3& a, const Vec3& b, float ra, float rb) {
  // Exact round cone (sphere-swept cone between two spheres).
  const Vec3 ba = b - a;
  const float l2 = Dot(ba, ba);
  const float rr = ra - rb;
  const float a2 = l2 - rr * rr;
  // No cone joins the spheres when one contains the other: length 3 with radii 5 and 1 gives 9 -
  // 16 = -7. This exit also keeps l2 = 0 away from the division below.
  if (a2 <= 1e-6f) return std::min(SdSphere(p, a, ra), SdSphere(p, b, rb));
  const float il2 = 1.0f / l2;
  const Vec3 pa = p - a;
  const float y = Dot(pa, ba);
  const float z = y - l2;
  const Vec3 xv = pa * l2 - ba * y;
  const float x2 = Dot(xv, xv);
  const float y2 = y * y * l2;
  const float z2 = z * z * l2;
  const float k = (rr > 0 ? 1.0f : -1.0f) * rr * rr * x2;
  if ((z > 0 ? 1.0f : -1.0f) * a2 * z2 > k) return std::sqrt(x2 + z2) * il2 - rb;
  if ((y > 0 ? 1.0f : -1.0f) * a2 * y2 < k) return std::sqrt(x2 + y2) * il2 - ra;
  return (std::sqrt(x2 * a2 * il2) + y * rr) * il2 - ra;
}

float SdRoundBox(const Vec3& p, const Vec3& center, const Vec3& half, float rounding) {
  const Vec3 q = Abs(p - center) - half + Vec3(rounding, rounding, rounding);
  const Vec3 outside = Max(q, Vec3(0, 0, 0));
  return Length(outside) + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f) - rounding;
}

float SdTorus(const Vec3& p, const Vec3& center, float major, float minor) {
  const Vec3 q = p - center;
  const float ring = std::sqrt(q.x * q.x + q.y * q.y) - major;
  return std::sqrt(ring * ring + q.z * q.z) - minor;
}

float SmoothUnion(float a, float b, float k) {
  if (k <= 0) return std::min(a, b);
  // Once a and b differ by k or more, h clamps to 0 or 1 and the plain minimum remains. The blend
  // is deepest at a == b: a = b = 0 with k = 4 gives h = 0.5 and a result of -1.
  const float h = std::clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
  return b + (a - b) * h - k * h * (1.0f - h);
}

float SmoothSubtract(float from, float cut, float k) {
  return -SmoothUnion(-from, cut, k);
}

float SmoothIntersect(float a, float b, float k) {
  return -SmoothUnion(-a, -b, k);
}

void TubeSet::Add(const Vec3& a, const Vec3& b, float ra, float rb) {
  const float r = std::max(ra, rb);
  Box box{Min(a, b), Max(a, b)};
  segments_.push_back({a, b, ra, rb, box.Expanded(r)});
}

float TubeSet::Distance(const Vec3& p, float k) const {
  constexpr float kFar = 1e4f;
  float d = kFar;
  // Wider than the blend radius, so near one tube's surface a skipped segment could not have
  // changed the result.
  const float margin = 2 * k + 2;
  for (const Segment& s : segments_) {
    if (p.x < s.box.min.x - margin || p.x > s.box.max.x + margin || p.y < s.box.min.y - margin ||
        p.y > s.box.max.y + margin || p.z < s.box.min.z - margin || p.z > s.box.max.z + margin)
      continue;
    d = SmoothUnion(d, SdRoundCone(p, s.a, s.b, s.ra, s.rb), k);
  }
  if (d >= kFar * 0.5f) {
    // Far from every tube: a lower bound on the distance keeps the field consistent.
    float nearest = kFar;
    for (const Segment& s : segments_) {
      const Vec3 q = Max(s.box.min - p, Max(p - s.box.max, Vec3(0, 0, 0)));
      nearest = std::min(nearest, Length(q));
    }
    return std::max(nearest, margin * 0.5f);
  }
  return d;
}

Box TubeSet::Bounds() const {
  // Needs at least one segment; check Empty() first.
  Box b = segments_.front().box;
  for (const Segment& s : segments_) b = b.Union(s.box);
  return b;
}

}  // namespace Orvanta::Server::Demo
