#pragma once
// Colliders for ray casts. A collider takes part while it is enabled and its node is active
// in the hierarchy; Physics::Raycast checks that, Collider::Raycast does not.
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/math.h"
#include "engine/mesh.h"
#include "engine/node.h"

namespace Orvanta::Engine {

class Collider;

struct RaycastHit {
  Vec3 point{0};   // world
  Vec3 normal{0};  // world, unit length, facing against the ray
  float distance = 0;
  Collider* collider = nullptr;
  Node* node = nullptr;        // the collider's node
  uint32_t triangleIndex = 0;  // mesh colliders
  Vec2 barycentric{0};         // mesh colliders: weights of the 2nd and 3rd vertex
};

class Collider : public Component {
 public:
  // World-space hit with distance in [0, maxDistance] along a ray with unit direction.
  // Rays that start inside a sphere or capsule do not hit it; mesh triangles are hit from
  // both sides.
  virtual std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance) const = 0;
  virtual Bounds WorldBounds() const = 0;

 protected:
  void OnCreate() final;
  void OnDestroy() final;
  virtual void OnColliderCreated() {}
  virtual void OnColliderDestroyed() {}
  RaycastHit MakeHit(const Ray& ray, float distance, const Vec3& normal) const;
};

// Not convex: rays hit the triangles themselves. The BVH belongs to the mesh, so every
// collider of one mesh uses the same hierarchy. Without a mesh of its own it uses the
// mesh of the node's MeshRenderer.
class MeshCollider : public Collider {
 public:
  MeshCollider() = default;
  explicit MeshCollider(std::shared_ptr<Mesh> mesh) : mesh_(std::move(mesh)) {}

  // Starts building the mesh's hierarchy in the background (if it has none yet); a cast
  // before it is ready waits for it.
  void SetMesh(std::shared_ptr<Mesh> mesh);
  std::shared_ptr<Mesh> GetMesh() const;
  bool Convex() const { return false; }

  std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance) const override;
  Bounds WorldBounds() const override;

 protected:
  void OnColliderCreated() override;

 private:
  std::shared_ptr<Mesh> mesh_;
};

// Radius scaled by the largest absolute axis of the node's lossy scale.
class SphereCollider : public Collider {
 public:
  explicit SphereCollider(float radius = 0.5f, const Vec3& center = Vec3(0))
      : center_(center), radius_(radius) {}
  const Vec3& Center() const { return center_; }
  void SetCenter(const Vec3& c) { center_ = c; }
  float Radius() const { return radius_; }
  void SetRadius(float r) { radius_ = r; }

  std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance) const override;
  Bounds WorldBounds() const override;

 private:
  Vec3 center_;
  float radius_;
};

// A capsule along a local axis (0 = x, 1 = y, 2 = z) of total length `height`, caps
// included. Height scales with that axis, the radius with the larger of the other two.
class CapsuleCollider : public Collider {
 public:
  explicit CapsuleCollider(float radius = 0.5f, float height = 2.0f, int direction = 1,
                           const Vec3& center = Vec3(0))
      : center_(center), radius_(radius), height_(height), direction_(direction) {}
  const Vec3& Center() const { return center_; }
  void SetCenter(const Vec3& c) { center_ = c; }
  float Radius() const { return radius_; }
  void SetRadius(float r) { radius_ = r; }
  float Height() const { return height_; }
  void SetHeight(float h) { height_ = h; }
  int Direction() const { return direction_; }
  void SetDirection(int axis) { direction_ = axis < 0 || axis > 2 ? 1 : axis; }

  // World segment end points and radius.
  void WorldShape(Vec3& a, Vec3& b, float& radius) const;
  std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance) const override;
  Bounds WorldBounds() const override;

 private:
  Vec3 center_;
  float radius_;
  float height_;
  int direction_;
};

}  // namespace Orvanta::Engine
