/*
 * Answers ray queries by walking the scene's colliders and running the cheap tests (active state,
 * layer, filter, bounding box) before each collider's exact ray cast.
 */
#include "engine/physics.h"

#include <algorithm>

#include "engine/scene.h"

namespace Orvanta::Engine {

namespace {

template <class F>
void ForEachCandidate(const Scene& scene, const Ray& ray, float maxDistance, uint32_t layerMask,
                      const Physics::Filter& filter, F&& f) {
  // Written as a negated comparison so that a NaN distance is rejected along with negative ones.
  if (glm::dot(ray.direction, ray.direction) == 0 || !(maxDistance >= 0)) return;
  for (Collider* c : scene.Colliders()) {
    if (!c->IsActiveAndEnabled()) continue;
    if (!(layerMask & (1u << c->GetNode().Layer()))) continue;
    if (filter && !filter(*c)) continue;
    Bounds box = c->WorldBounds();
    // Padding gives flat boxes some thickness and grows with size, as rounding errors do: an
    // extents length of 9 adds 0.001.
    box.Expand(1e-4f * (1.0f + glm::length(box.extents)));
    float entry;
    if (!box.IntersectRay(ray, &entry) || entry > maxDistance) continue;
    if (auto hit = c->Raycast(ray, maxDistance)) f(*hit);
  }
}

}  // namespace

std::optional<RaycastHit> Physics::Raycast(const Scene& scene, const Ray& ray, float maxDistance,
                                           uint32_t layerMask, const Filter& filter) {
  std::optional<RaycastHit> best;
  ForEachCandidate(scene, ray, maxDistance, layerMask, filter, [&](const RaycastHit& hit) {
    // The strict comparison keeps the earlier collider on a tie.
    if (!best || hit.distance < best->distance) best = hit;
  });
  return best;
}

std::vector<RaycastHit> Physics::RaycastAll(const Scene& scene, const Ray& ray, float maxDistance,
                                            uint32_t layerMask, const Filter& filter) {
  std::vector<RaycastHit> hits;
  ForEachCandidate(scene, ray, maxDistance, layerMask, filter,
                   [&](const RaycastHit& hit) { hits.push_back(hit); });
  // A stable sort keeps equal distances in the scene's collider order.
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
    return a.distance < b.distance;
  });
  return hits;
}

}  // namespace Orvanta::Engine
