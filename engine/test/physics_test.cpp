#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/bvh.h"
#include "engine/bvh_job.h"
#include "engine/collider.h"
#include "engine/mesh_renderer.h"
#include "engine/physics.h"
#include "engine/primitives.h"
#include "engine/random.h"
#include "engine/scene.h"

namespace Orvanta::Engine {
namespace {

using DVec3 = glm::dvec3;

struct RefHit {
  double distance;
  size_t triangle;
  DVec3 normal;
};

// Reference in double precision over world-space triangles, written apart from the engine.
std::optional<RefHit> ReferenceRaycast(const std::vector<DVec3>& p,
                                       const std::vector<uint32_t>& idx, const DVec3& o,
                                       const DVec3& d, double maxDistance) {
  std::optional<RefHit> best;
  for (size_t t = 0; t < idx.size() / 3; ++t) {
    DVec3 a = p[idx[3 * t]], b = p[idx[3 * t + 1]], c = p[idx[3 * t + 2]];
    DVec3 n = glm::cross(b - a, c - a);
    double denom = glm::dot(n, d);
    if (denom == 0) continue;
    double dist = glm::dot(n, a - o) / denom;
    if (dist < 0 || dist > maxDistance || (best && dist >= best->distance)) continue;
    DVec3 x = o + d * dist;
    // Inside test by signed areas against the face normal.
    if (glm::dot(glm::cross(b - a, x - a), n) < -1e-12 * glm::dot(n, n)) continue;
    if (glm::dot(glm::cross(c - b, x - b), n) < -1e-12 * glm::dot(n, n)) continue;
    if (glm::dot(glm::cross(a - c, x - c), n) < -1e-12 * glm::dot(n, n)) continue;
    best = RefHit{dist, t, glm::normalize(n)};
  }
  return best;
}

Vec3 RandomUnit(Random& rng) {
  for (;;) {
    Vec3 v(rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 1.0f));
    float l = glm::length(v);
    if (l > 0.1f && l <= 1.0f) return v / l;
  }
}

// Rays from a shell around the bounds, aimed at random points inside it (mostly hits) or in
// random directions (many misses), some starting inside the mesh's box.
std::vector<Ray> MakeRays(const Bounds& box, int count, uint32_t seed) {
  Random rng(seed);
  std::vector<Ray> rays;
  float radius = glm::length(box.extents) * 1.5f;
  for (int i = 0; i < count; ++i) {
    Vec3 origin = box.center + RandomUnit(rng) * radius * (i % 7 == 0 ? 0.3f : 1.0f);
    Vec3 target =
        box.center +
        Vec3(rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 1.0f)) * box.extents;
    Vec3 dir = i % 5 == 0 ? RandomUnit(rng) : target - origin;
    rays.emplace_back(origin, dir);
  }
  return rays;
}

TEST(EngineMeshBvh, MatchesBruteForceOnThousandsOfRays) {
  auto torus = Primitives::MakeTorus(1.0f, 0.35f, 250, 100);
  ASSERT_EQ(50000u, torus->PrimitiveCount());
  auto bvh = torus->Bvh();
  ASSERT_TRUE(bvh);
  EXPECT_EQ(50000u, bvh->TriangleCount());

  std::vector<DVec3> ref(torus->Positions().begin(), torus->Positions().end());
  auto rays = MakeRays(torus->GetBounds(), 4000, 7);
  int hits = 0;
  for (size_t i = 0; i < rays.size(); ++i) {
    const Ray& ray = rays[i];
    SCOPED_TRACE(testing::Message() << "ray " << i);
    auto fast = bvh->Raycast(ray.origin, ray.direction, 100.0f);
    auto slow = RaycastTrianglesBruteForce(torus->Positions(), torus->Indices(), ray.origin,
                                           ray.direction, 100.0f);
    ASSERT_EQ(slow.has_value(), fast.has_value());
    if (fast) {
      ++hits;
      // Same arithmetic per triangle: the hierarchy must find exactly the brute-force hit.
      EXPECT_EQ(slow->triangle, fast->triangle);
      EXPECT_EQ(slow->distance, fast->distance);
      EXPECT_NEAR(1.0f, glm::length(fast->normal), 1e-5f);
    }
    if (i % 4 != 0) continue;  // the double-precision reference is slow: every 4th ray
    auto exact =
        ReferenceRaycast(ref, torus->Indices(), DVec3(ray.origin), DVec3(ray.direction), 100);
    ASSERT_EQ(exact.has_value(), fast.has_value());
    if (!fast) continue;
    EXPECT_NEAR(exact->distance, fast->distance, 1e-5 * (1 + exact->distance));
    if (exact->triangle != fast->triangle) {
      // Only a ray through a shared edge may pick the neighbour, at the same distance.
      EXPECT_NEAR(exact->distance, fast->distance, 1e-6 * (1 + exact->distance));
    } else {
      EXPECT_NEAR(1.0, glm::dot(DVec3(fast->normal), exact->normal), 1e-6);
    }
  }
  // The set of rays must exercise both outcomes.
  EXPECT_GT(hits, 2000);
  EXPECT_LT(hits, 4000);
}

// Rays aimed just inside a corner of every triangle pass at the very edge of its box: the
// tree's boxes must hold every triangle whole, however they are stored.
TEST(EngineMeshBvh, RaysAtTriangleCornersFindTheBruteForceHit) {
  auto torus = Primitives::MakeTorus(1.0f, 0.35f, 60, 30);
  auto bvh = torus->Bvh();
  const auto& p = torus->Positions();
  const auto& idx = torus->Indices();
  const Vec3 dir = glm::normalize(Vec3(0.3f, -0.2f, 1.0f));
  int hits = 0;
  for (size_t t = 0; t < idx.size(); t += 3) {
    for (int corner = 0; corner < 3; ++corner) {
      const Vec3 a = p[idx[t + corner]], b = p[idx[t + (corner + 1) % 3]],
                 c = p[idx[t + (corner + 2) % 3]];
      const Vec3 target = a + (b - a) * 1e-5f + (c - a) * 1e-5f;
      const Ray ray(target - dir * 0.5f, dir);
      auto fast = bvh->Raycast(ray.origin, ray.direction, 10.0f);
      auto slow = RaycastTrianglesBruteForce(p, idx, ray.origin, ray.direction, 10.0f);
      ASSERT_EQ(slow.has_value(), fast.has_value()) << "triangle " << t / 3;
      if (!fast) continue;
      ++hits;
      EXPECT_EQ(slow->triangle, fast->triangle);
      EXPECT_EQ(slow->distance, fast->distance);
    }
  }
  EXPECT_GT(hits, 9000);
}

TEST(EngineMeshBvh, MaxDistanceAndRangeChecks) {
  auto quad = Primitives::QuadMesh();
  auto bvh = quad->Bvh();
  Vec3 o(0, 5, 0), down(0, -1, 0);
  EXPECT_TRUE(bvh->Raycast(o, down, 5.0f));
  EXPECT_FALSE(bvh->Raycast(o, down, 4.99f));
  EXPECT_FALSE(bvh->Raycast(o, -down, 100.0f));
  // Hit from below too (double sided), at the same plane.
  auto below = bvh->Raycast({1, -2, 1}, {0, 1, 0}, 10.0f);
  ASSERT_TRUE(below);
  EXPECT_FLOAT_EQ(2.0f, below->distance);
  std::vector<Vec3> p{{0, 0, 0}, {1, 0, 0}};
  std::vector<uint32_t> bad{0, 1, 2};
  EXPECT_THROW(MeshBvh::Build(std::make_shared<const std::vector<Vec3>>(p),
                              std::make_shared<const std::vector<uint32_t>>(bad)),
               std::invalid_argument);
}

class EnginePhysicsTest : public testing::Test {
 protected:
  Scene scene;
};

TEST_F(EnginePhysicsTest, WorldRaycastHonoursNonUniformScaleAndRotation) {
  auto torus = Primitives::MakeTorus(1.0f, 0.35f, 250, 100);
  Node* parent = scene.CreateNode("parent");
  parent->SetLocalPosition({0.5f, -1, 2});
  parent->SetLocalRotation(Euler(20, 35, -10));
  parent->SetLocalScale({1.5f, 1, 1});
  Node* node = parent->CreateChild("torus");
  node->SetLocalRotation(Euler(-60, 0, 25));
  node->SetLocalScale({0.5f, 2.0f, 1.25f});
  node->AddComponent<MeshRenderer>(torus);
  auto* collider = node->AddComponent<MeshCollider>();
  ASSERT_EQ(torus, collider->GetMesh());

  std::vector<DVec3> world;
  for (const Vec3& p : torus->Positions()) world.emplace_back(node->TransformPoint(p));
  auto rays = MakeRays(collider->WorldBounds(), 1000, 11);
  int hits = 0;
  for (size_t i = 0; i < rays.size(); ++i) {
    const Ray& ray = rays[i];
    SCOPED_TRACE(testing::Message() << "ray " << i);
    auto hit = Physics::Raycast(scene, ray);
    auto exact =
        ReferenceRaycast(world, torus->Indices(), DVec3(ray.origin), DVec3(ray.direction), 1e9);
    ASSERT_EQ(exact.has_value(), hit.has_value());
    if (!hit) continue;
    ++hits;
    EXPECT_EQ(collider, hit->collider);
    EXPECT_EQ(node, hit->node);
    EXPECT_NEAR(exact->distance, hit->distance, 2e-4 * (1 + exact->distance));
    EXPECT_NEAR(0.0f, glm::length(hit->point - ray.GetPoint(hit->distance)), 1e-5f);
    EXPECT_NEAR(1.0f, glm::length(hit->normal), 1e-5f);
    EXPECT_LE(glm::dot(hit->normal, ray.direction), 0.0f);
    if (exact->triangle == hit->triangleIndex) {
      EXPECT_NEAR(1.0, std::abs(glm::dot(DVec3(hit->normal), exact->normal)), 1e-4);
    }
  }
  EXPECT_GT(hits, 250);
}

TEST_F(EnginePhysicsTest, DisabledInactiveDestroyedAndMaskedCollidersAreNotHit) {
  // Three spheres on the +Z axis, nearest first.
  std::vector<SphereCollider*> spheres;
  for (int i = 0; i < 3; ++i) {
    Node* n = Primitives::Create(scene, PrimitiveType::Sphere);
    n->SetPosition({0, 0, 5.0f + 5.0f * static_cast<float>(i)});
    spheres.push_back(n->GetComponent<SphereCollider>());
  }
  Ray ray({0, 0, 0}, kForward);
  auto first = [&] {
    auto h = Physics::Raycast(scene, ray);
    return h ? h->collider : nullptr;
  };
  EXPECT_EQ(spheres[0], first());
  spheres[0]->SetEnabled(false);
  EXPECT_EQ(spheres[1], first());
  Node* holder = scene.CreateNode("holder");
  spheres[1]->GetNode().SetParent(holder);
  holder->SetActive(false);  // inactive through the parent
  EXPECT_EQ(spheres[2], first());
  spheres[0]->SetEnabled(true);
  EXPECT_EQ(spheres[0], first());
  spheres[0]->GetNode().SetLayer(Layers::IgnoreRaycast);
  EXPECT_EQ(spheres[2], first());
  EXPECT_EQ(spheres[0],
            Physics::Raycast(scene, ray, Physics::kInfinity, Physics::kAllLayers)->collider);
  EXPECT_EQ(
      spheres[2],
      Physics::Raycast(scene, ray, Physics::kInfinity, Physics::kAllLayers, [&](const Collider& c) {
        return &c != spheres[0];
      })->collider);
  spheres[2]->GetNode().Destroy();
  EXPECT_EQ(nullptr, first());
  EXPECT_FALSE(Physics::Raycast(scene, ray, 100, 0));
  holder->SetActive(true);
  auto all = Physics::RaycastAll(scene, ray, Physics::kInfinity, Physics::kAllLayers);
  ASSERT_EQ(2u, all.size());
  EXPECT_LT(all[0].distance, all[1].distance);
}

TEST_F(EnginePhysicsTest, SphereAndCapsuleHits) {
  Node* s = Primitives::Create(scene, PrimitiveType::Sphere);
  s->SetPosition({0, 0, 10});
  s->SetLocalScale({1, 4, 1});  // radius follows the largest axis: 2
  auto hit = Physics::Raycast(scene, Ray({0, 0, 0}, kForward));
  ASSERT_TRUE(hit);
  EXPECT_NEAR(8.0f, hit->distance, 1e-5f);
  EXPECT_NEAR(-1.0f, hit->normal.z, 1e-5f);
  EXPECT_FALSE(Physics::Raycast(scene, Ray({0, 0, 0}, kForward), 7.9f));
  EXPECT_FALSE(Physics::Raycast(scene, Ray({0, 0, 10}, kForward)));  // from inside
  s->Destroy();

  // The needle cylinder: diameter 1, height 2 along local Y, capsule collider.
  Node* c = Primitives::Create(scene, PrimitiveType::Cylinder);
  c->SetPosition({0, 0, 10});
  c->SetLocalScale({0.2f, 3, 0.2f});  // radius 0.1, length 6
  auto side = Physics::Raycast(scene, Ray({0, 2.5f, 0}, kForward));
  ASSERT_TRUE(side);
  EXPECT_NEAR(9.9f, side->distance, 1e-4f);
  EXPECT_NEAR(-1.0f, side->normal.z, 1e-4f);
  auto cap = Physics::Raycast(scene, Ray({0, 10, 10}, -kUp));
  ASSERT_TRUE(cap);
  EXPECT_NEAR(7.0f, cap->distance, 1e-4f);  // top of the capsule at y = 3
  EXPECT_NEAR(1.0f, cap->normal.y, 1e-4f);
  EXPECT_FALSE(Physics::Raycast(scene, Ray({0, 3.2f, 0}, kForward)));
  // Lying along X after a turn about Z; a larger capsule radius (the measurement line's 3).
  c->SetRotation(Euler(0, 0, 90));
  c->GetComponent<CapsuleCollider>()->SetRadius(3);  // 0.6 world
  auto turned = Physics::Raycast(scene, Ray({2.0f, 0, 0}, kForward));
  ASSERT_TRUE(turned);
  EXPECT_NEAR(9.4f, turned->distance, 1e-4f);
  EXPECT_FALSE(Physics::Raycast(scene, Ray({0, 2.5f, 0}, kForward)));
}

TEST_F(EnginePhysicsTest, CollidersOfOneMeshShareItsHierarchy) {
  auto sphere = Primitives::MakeSphere(1, 64, 32);
  Node* a = scene.CreateNode("a");
  Node* b = scene.CreateNode("b");
  a->AddComponent<MeshCollider>(sphere);
  b->AddComponent<MeshCollider>(sphere);
  a->SetPosition({-3, 0, 10});
  b->SetPosition({3, 0, 10});
  auto before = sphere->Bvh();
  ASSERT_TRUE(Physics::Raycast(scene, Ray({-3, 0, 0}, kForward)));
  ASSERT_TRUE(Physics::Raycast(scene, Ray({3, 0, 0}, kForward)));
  EXPECT_EQ(before.get(), sphere->Bvh().get());
  // Changing the mesh rebuilds it once, for both.
  auto positions = sphere->Positions();
  for (Vec3& p : positions) p *= 2.0f;
  sphere->SetPositions(std::move(positions));
  auto hit = Physics::Raycast(scene, Ray({3, 0, 0}, kForward));
  ASSERT_TRUE(hit);
  EXPECT_NEAR(8.0f, hit->distance, 0.02f);
  EXPECT_NE(before.get(), sphere->Bvh().get());
  // Line meshes have no triangles to hit.
  auto lines = std::make_shared<Mesh>();
  lines->SetPositions({{0, 0, 0}, {0, 0, 1}});
  lines->SetIndices({0, 1}, Topology::Lines);
  EXPECT_EQ(nullptr, lines->Bvh());
}

// The collider starts the tree in the background; casts made before it is done wait for
// it, and a change or the mesh's end during the build never leaves a stale tree behind.
TEST_F(EnginePhysicsTest, CastsBeforeTheBackgroundTreeIsDoneAreExact) {
  BvhJob::StartQueued();  // as the renderer bridge does after its first frame
  auto torus = Primitives::MakeTorus(1.0f, 0.35f, 250, 100);
  Node* node = scene.CreateNode("torus");
  node->SetPosition({0, 0, 5});
  node->AddComponent<MeshCollider>(torus);
  const Ray ray({0.93f, 0.11f, 0.0f}, kForward);  // off the mesh's edges
  auto first = Physics::Raycast(scene, ray);      // no wait beforehand
  ASSERT_TRUE(first);
  EXPECT_TRUE(torus->BvhReady());
  Vec3 localOrigin = ray.origin - Vec3(0, 0, 5);
  auto slow = RaycastTrianglesBruteForce(torus->Positions(), torus->Indices(), localOrigin,
                                         ray.direction, 100.0f);
  ASSERT_TRUE(slow);
  EXPECT_EQ(slow->triangle, first->triangleIndex);
  EXPECT_NEAR(slow->distance, first->distance, 1e-5f);

  // Moved while its new tree is queued or building: the cast sees the moved surface.
  auto positions = torus->Positions();
  for (Vec3& p : positions) p.z += 1.0f;
  torus->SetPositions(std::move(positions));
  torus->PrepareBvh();
  auto moved = Physics::Raycast(scene, ray);
  ASSERT_TRUE(moved);
  EXPECT_EQ(slow->triangle, moved->triangleIndex);
  EXPECT_NEAR(slow->distance + 1.0f, moved->distance, 1e-5f);

  // Meshes that go while their trees build take nothing down with them.
  for (int i = 0; i < 8; ++i) Primitives::MakeTorus(1.0f, 0.35f, 100, 50)->PrepareBvh();
}

TEST_F(EnginePhysicsTest, QuadPrimitiveFacesUpAndIsTenByTen) {
  Node* q = Primitives::Create(scene, PrimitiveType::Quad);
  auto mesh = q->GetComponent<MeshRenderer>()->GetMesh();
  EXPECT_EQ(Vec3(10, 0, 10), mesh->GetBounds().Size());
  q->SetLocalScale({0.1f, 1, 0.1f});
  EXPECT_TRUE(Physics::Raycast(scene, Ray({0.45f, 1, 0.45f}, -kUp)));
  EXPECT_FALSE(Physics::Raycast(scene, Ray({0.55f, 1, 0}, -kUp)));
  q->SetRotation(Euler(90, 0, 0));  // now facing +Z (the clip box's back face)
  auto hit = Physics::Raycast(scene, Ray({0, 0, -5}, kForward));
  ASSERT_TRUE(hit);
  EXPECT_NEAR(5.0f, hit->distance, 1e-5f);
  EXPECT_NEAR(-1.0f, hit->normal.z, 1e-5f);
}

}  // namespace
}  // namespace Orvanta::Engine
