#pragma once
// Bounding volume hierarchy over a triangle list, for ray casts against meshes. Built once
// (binned surface-area heuristic, on the worker threads) and immutable afterwards, so
// colliders share it. It keeps no copy of the vertices: it shares the mesh's arrays.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/math.h"

namespace Orvanta::Engine {

struct TriangleHit {
  float distance = 0;  // in units of the ray direction's length
  uint32_t triangle = 0;
  float u = 0, v = 0;  // barycentric weights of the 2nd and 3rd vertex
  Vec3 normal{0};      // unit geometric normal cross(v1 - v0, v2 - v0), in the mesh frame
};

// Double-sided Moller-Trumbore test against the triangle (v0, v0 + e1, v0 + e2). Hits at
// distances in [0, maxDistance] count.
inline bool IntersectTriangle(const Vec3& origin, const Vec3& dir, const Vec3& v0, const Vec3& e1,
                              const Vec3& e2, float maxDistance, float& t, float& u, float& v) {
  Vec3 p = glm::cross(dir, e2);
  float det = glm::dot(e1, p);
  if (!(det != 0.0f)) return false;
  float inv = 1.0f / det;
  Vec3 s = origin - v0;
  u = glm::dot(s, p) * inv;
  if (u < 0.0f || u > 1.0f) return false;
  Vec3 q = glm::cross(s, e1);
  v = glm::dot(dir, q) * inv;
  if (v < 0.0f || u + v > 1.0f) return false;
  t = glm::dot(e2, q) * inv;
  return t >= 0.0f && t <= maxDistance;
}

class MeshBvh {
 public:
  using Positions = std::shared_ptr<const std::vector<Vec3>>;
  using Indices = std::shared_ptr<const std::vector<uint32_t>>;

  // `indices` holds three vertex indices per triangle, each below positions->size()
  // (std::invalid_argument otherwise). Returns nullptr once `cancel` reads true.
  static std::shared_ptr<const MeshBvh> Build(Positions positions, Indices indices,
                                              const std::atomic<bool>* cancel = nullptr);

  // Nearest hit; equal distances go to the lower triangle index. `direction` need not be
  // unit length: distances are in multiples of it.
  std::optional<TriangleHit> Raycast(const Vec3& origin, const Vec3& direction,
                                     float maxDistance) const;

  size_t TriangleCount() const { return ids_.size(); }
  size_t NodeCount() const { return nodes_.size(); }
  Bounds GetBounds() const;
  // Bytes of the tree itself (the shared vertex and index arrays not counted).
  size_t OwnBytes() const;

 private:
  class Builder;
  struct BvhNode {
    Vec3 min;
    uint32_t first;  // leaf: first triangle slot; inner: index of the left child (right = +1)
    Vec3 max;
    uint32_t count;  // leaf: triangle count; inner: 0
  };

  std::vector<BvhNode> nodes_;
  std::vector<uint32_t> ids_;  // triangle index per slot, in leaf order
  Positions positions_;
  Indices indices_;
};

// The same test over every triangle in order, without a hierarchy.
std::optional<TriangleHit> RaycastTrianglesBruteForce(std::span<const Vec3> positions,
                                                      std::span<const uint32_t> indices,
                                                      const Vec3& origin, const Vec3& direction,
                                                      float maxDistance);

}  // namespace Orvanta::Engine
