#pragma once
// Ray casts against the colliders of a scene.
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "engine/collider.h"
#include "engine/math.h"

namespace Orvanta::Engine {

class Scene;

namespace Layers {
inline constexpr int Default = 0;
inline constexpr int IgnoreRaycast = 2;
}  // namespace Layers

class Physics {
 public:
  static constexpr uint32_t kAllLayers = 0xffffffffu;
  static constexpr uint32_t kDefaultRaycastLayers = ~(1u << Layers::IgnoreRaycast);
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  using Filter = std::function<bool(const Collider&)>;

  // First hit of enabled colliders on active nodes whose layer is in `layerMask` (and that
  // `filter` accepts, when given), within maxDistance. Equal distances go to the collider
  // created first.
  static std::optional<RaycastHit> Raycast(const Scene& scene, const Ray& ray,
                                           float maxDistance = kInfinity,
                                           uint32_t layerMask = kDefaultRaycastLayers,
                                           const Filter& filter = nullptr);
  // Every collider's first hit, nearest first.
  static std::vector<RaycastHit> RaycastAll(const Scene& scene, const Ray& ray,
                                            float maxDistance = kInfinity,
                                            uint32_t layerMask = kDefaultRaycastLayers,
                                            const Filter& filter = nullptr);
};

}  // namespace Orvanta::Engine
