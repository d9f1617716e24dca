#pragma once
// Implicit shapes: signed distances (negative inside, in millimetres, exact or close
// to it) and the smooth blends that join them into organs and bones.
#include <functional>
#include <vector>

#include "server/demo/vec3.h"

namespace Orvanta::Server::Demo {

using Field = std::function<float(const Vec3&)>;

float SdSphere(const Vec3& p, const Vec3& center, float radius);
// Close to the distance for moderate axis ratios.
float SdEllipsoid(const Vec3& p, const Vec3& center, const Vec3& radii);
float SdCapsule(const Vec3& p, const Vec3& a, const Vec3& b, float radius);
// A tube whose radius goes from ra at a to rb at b, with round ends.
float SdRoundCone(const Vec3& p, const Vec3& a, const Vec3& b, float ra, float rb);
float SdRoundBox(const Vec3& p, const Vec3& center, const Vec3& half, float rounding);
// Torus about the z axis through `center`.
float SdTorus(const Vec3& p, const Vec3& center, float major, float minor);

float SmoothUnion(float a, float b, float k);
float SmoothSubtract(float from, float cut, float k);
float SmoothIntersect(float a, float b, float k);

// Tubes along segments (vessel trees, bone shafts) with per-segment bounding boxes so
// that a point far from most segments costs little.
class TubeSet {
 public:
  void Add(const Vec3& a, const Vec3& b, float ra, float rb);
  // Smooth union of all tubes (k: blend radius); a large positive value far away.
  float Distance(const Vec3& p, float k) const;
  Box Bounds() const;
  bool Empty() const { return segments_.empty(); }

 private:
  struct Segment {
    Vec3 a, b;
    float ra, rb;
    Box box;
  };
  std::vector<Segment> segments_;
};

}  // namespace Orvanta::Server::Demo
