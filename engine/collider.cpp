/*
 * Casts rays against mesh, sphere and capsule shapes and gives their world bounds. Colliders enter
 * the scene's list on creation and leave it on destruction. Spheres and capsules are brought into
 * world space and tested there, while a mesh cast takes the ray into the mesh's frame, where the
 * shared tree lies. Each hit is put together by MakeHit, and the mesh cast then adds the
 * triangle's data.
 */
#include "engine/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/bvh.h"
#include "engine/mesh_renderer.h"
#include "engine/scene.h"

namespace Orvanta::Engine {

namespace {

float MaxAbs(const Vec3& v) {
  return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}

// Entry distance of a ray (unit direction) into a sphere; no hit from inside.
std::optional<float> SphereEntry(const Vec3& o, const Vec3& d, const Vec3& c, float r) {
  Vec3 oc = o - c;
  float b = glm::dot(oc, d);
  float cc = glm::dot(oc, oc) - r * r;
  if (cc <= 0) return std::nullopt;  // inside or on the surface
  if (b > 0) return std::nullopt;    // pointing away
  float disc = b * b - cc;
  if (disc < 0) return std::nullopt;
  // The nearer root of t * t + 2 * b * t + cc = 0, which has no factor on t * t because the
  // direction has length 1. From 5 away, straight at a radius of 1: b = -5, cc = 24, disc = 1,
  // entry at 4.
  return -b - std::sqrt(disc);
}

Vec3 ClosestOnSegment(const Vec3& p, const Vec3& a, const Vec3& b) {
  Vec3 ab = b - a;
  float len2 = glm::dot(ab, ab);
  if (len2 <= 0) return a;
  float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
  return a + ab * t;
}

}  // namespace

void Collider::OnCreate() {
  GetScene().colliders_.push_back(this);
  OnColliderCreated();
}

void Collider::OnDestroy() {
  OnColliderDestroyed();
  std::erase(GetScene().colliders_, this);
}

RaycastHit Collider::MakeHit(const Ray& ray, float distance, const Vec3& normal) const {
  RaycastHit hit;
  hit.distance = distance;
  hit.point = ray.GetPoint(distance);
  Vec3 n = NormalizeOrZero(normal, 0.0f);
  // Triangles are hit from both sides, so the normal may point along the ray until it is turned
  // here.
  if (glm::dot(n, ray.direction) > 0) n = -n;
  hit.normal = n;
  hit.collider = const_cast<Collider*>(this);
  hit.node = &GetNode();
  return hit;
}

// --- MeshCollider ----------------------------------------------------------------------

void MeshCollider::SetMesh(std::shared_ptr<Mesh> mesh) {
  mesh_ = std::move(mesh);
  if (mesh_) mesh_->PrepareBvh();
}

std::shared_ptr<Mesh> MeshCollider::GetMesh() const {
  if (mesh_) return mesh_;
  if (auto* r = GetNode().GetComponent<MeshRenderer>()) return r->GetMesh();
  return nullptr;
}

void MeshCollider::OnColliderCreated() {
  if (!mesh_) {
    if (auto* r = GetNode().GetComponent<MeshRenderer>()) SetMesh(r->GetMesh());
  } else {
    mesh_->PrepareBvh();  // in the background now, not at the first tap
  }
}

std::optional<RaycastHit> MeshCollider::Raycast(const Ray& ray, float maxDistance) const {
  auto mesh = GetMesh();
  if (!mesh) return std::nullopt;
  auto bvh = mesh->Bvh();
  if (!bvh) return std::nullopt;
  const Mat4& world = GetNode().LocalToWorldMatrix();
  if (std::abs(glm::determinant(Mat3(world))) < 1e-30f) return std::nullopt;  // flattened
  const Mat4& inv = GetNode().WorldToLocalMatrix();
  // An affine map keeps the ray parameter: local distances in units of the mapped
  // direction equal world distances along the unit world direction.
  Vec3 lo = Vec3(inv * Vec4(ray.origin, 1.0f));
  // Must not be normalized, or distances would come out in local units. With a node scale of 2, a
  // target 10 away is 5 away locally, and a direction of length 0.5 still gives 10.
  Vec3 ld = Mat3(inv) * ray.direction;
  auto local = bvh->Raycast(lo, ld, maxDistance);
  if (!local) return std::nullopt;
  // Normals need the inverse transpose to stay perpendicular under uneven scale: with scale (2, 1,
  // 1), (1, 1, 0) becomes (0.5, 1, 0). MakeHit restores the unit length.
  Vec3 n = glm::transpose(Mat3(inv)) * local->normal;
  RaycastHit hit = MakeHit(ray, local->distance, n);
  hit.triangleIndex = local->triangle;
  hit.barycentric = {local->u, local->v};
  return hit;
}

Bounds MeshCollider::WorldBounds() const {
  auto mesh = GetMesh();
  if (!mesh) return Bounds(GetNode().Position(), Vec3(0));
  return mesh->GetBounds().Transformed(GetNode().LocalToWorldMatrix());
}

// --- SphereCollider --------------------------------------------------------------------

std::optional<RaycastHit> SphereCollider::Raycast(const Ray& ray, float maxDistance) const {
  Vec3 c = GetNode().TransformPoint(center_);
  float r = std::abs(radius_) * MaxAbs(GetNode().LossyScale());
  if (!(r > 0)) return std::nullopt;
  auto t = SphereEntry(ray.origin, ray.direction, c, r);
  if (!t || *t > maxDistance) return std::nullopt;
  return MakeHit(ray, *t, ray.GetPoint(*t) - c);
}

Bounds SphereCollider::WorldBounds() const {
  float r = std::abs(radius_) * MaxAbs(GetNode().LossyScale());
  return Bounds(GetNode().TransformPoint(center_), Vec3(2 * r));
}

// --- CapsuleCollider -------------------------------------------------------------------

void CapsuleCollider::WorldShape(Vec3& a, Vec3& b, float& radius) const {
  const Node& node = GetNode();
  Vec3 s = glm::abs(node.LossyScale());
  int axis = direction_;
  float other = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
  radius = std::abs(radius_) * other;
  // Half the distance between the cap centres. Radius 0.5, height 2 along y and scale (1, 3, 2)
  // give a world radius of 1 and half = 3 - 1 = 2, so the total is 6. A height below the diameter
  // gives 0, which leaves a sphere.
  float half = std::max(std::abs(height_) * s[axis] * 0.5f - radius, 0.0f);
  Vec3 localAxis(0);
  localAxis[axis] = 1;
  Vec3 dir = node.TransformDirection(localAxis);
  Vec3 c = node.TransformPoint(center_);
  a = c - dir * half;
  b = c + dir * half;
}

std::optional<RaycastHit> CapsuleCollider::Raycast(const Ray& ray, float maxDistance) const {
  Vec3 a, b;
  float r;
  WorldShape(a, b, r);
  if (!(r > 0)) return std::nullopt;
  const Vec3& o = ray.origin;
  const Vec3& d = ray.direction;
  // The cap tests reject only starts inside their own sphere; a start between the caps could
  // otherwise hit a cap from within.
  if (glm::length(o - ClosestOnSegment(o, a, b)) <= r) return std::nullopt;  // inside

  std::optional<float> best;
  auto consider = [&](std::optional<float> t) {
    if (t && *t >= 0 && (!best || *t < *best)) best = t;
  };
  // Side of the cylinder between the caps.
  Vec3 ba = b - a, oa = o - a;
  float baba = glm::dot(ba, ba);
  if (baba > 0) {
    float bard = glm::dot(ba, d), baoa = glm::dot(ba, oa), rdoa = glm::dot(d, oa),
          oaoa = glm::dot(oa, oa);
    // Quadratic for the endless cylinder, multiplied by baba to avoid normalizing the axis. A ray
    // nearly parallel to the axis has qa near 0 and is left to the caps. For a = (0, -1, 0), b =
    // (0, 1, 0), r = 0.5 and a ray from (-3, 0.5, 0) along +x: qa = 4, qb = -12, qc = 35, h = 4, t
    // = 2.5.
    float qa = baba - bard * bard;
    float qb = baba * rdoa - baoa * bard;
    float qc = baba * oaoa - baoa * baoa - r * r * baba;
    float h = qb * qb - qa * qc;
    if (qa > 1e-12f * baba && h >= 0) {
      float t = (-qb - std::sqrt(h)) / qa;
      float y = baoa + t * bard;
      // y is the hit's place along the axis times baba, so 0 and baba are the two ends.
      if (y > 0 && y < baba) consider(t);
    }
  }
  consider(SphereEntry(o, d, a, r));
  consider(SphereEntry(o, d, b, r));
  if (!best || *best > maxDistance) return std::nullopt;
  Vec3 p = ray.GetPoint(*best);
  // The nearest axis point gives the right normal for the side and for both caps.
  return MakeHit(ray, *best, p - ClosestOnSegment(p, a, b));
}

Bounds CapsuleCollider::WorldBounds() const {
  Vec3 a, b;
  float r;
  WorldShape(a, b, r);
  return Bounds::FromMinMax(glm::min(a, b) - Vec3(r), glm::max(a, b) + Vec3(r));
}

}  // namespace Orvanta::Engine
