// Ray casts against a 1M-triangle mesh: hierarchy build time per million triangles, and the
// cost of one ray through the hierarchy against testing every triangle, as a ratio measured
// in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "core/parallel/parallel.h"
#include "engine/bvh.h"
#include "engine/collider.h"
#include "engine/physics.h"
#include "engine/primitives.h"
#include "engine/random.h"
#include "engine/scene.h"

namespace Orvanta::Engine {
namespace {

using Clock = std::chrono::steady_clock;

const Mesh& MillionTriangles() {
  // 1000 x 500 quads: exactly 1,000,000 triangles.
  static const std::shared_ptr<Mesh> mesh = Primitives::MakeTorus(1.0f, 0.3f, 1000, 500);
  return *mesh;
}

std::vector<Ray> AimedRays(int count, const Bounds& b) {
  Random rng(3);
  std::vector<Ray> rays;
  for (int i = 0; i < count; ++i) {
    Vec3 origin(rng.Range(-3.0f, 3.0f), rng.Range(-3.0f, 3.0f), -4.0f);
    Vec3 target =
        b.center +
        Vec3(rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 1.0f)) * b.extents;
    rays.emplace_back(origin, target - origin);
  }
  return rays;
}

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void BM_BvhBuild(benchmark::State& state) {
  const Mesh& mesh = MillionTriangles();
  const double mtri = static_cast<double>(mesh.PrimitiveCount()) / 1e6;
  double total = 0;
  size_t treeBytes = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    auto bvh = MeshBvh::Build(mesh.SharedPositions(), mesh.SharedIndices());
    total += Seconds(Clock::now() - t0);
    treeBytes = bvh->OwnBytes();
    benchmark::DoNotOptimize(bvh);
  }
  state.counters["ms_per_Mtri"] = total * 1e3 / static_cast<double>(state.iterations()) / mtri;
  // What the tree holds beside the mesh's own arrays (it shares those).
  state.counters["tree_bytes_per_tri"] =
      static_cast<double>(treeBytes) / static_cast<double>(mesh.PrimitiveCount());
  state.counters["threads"] = static_cast<double>(Common::ParallelThreads());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(mesh.PrimitiveCount()));
}
BENCHMARK(BM_BvhBuild)->Unit(benchmark::kMillisecond);

void BM_RaycastBvhVsBruteForce(benchmark::State& state) {
  const Mesh& mesh = MillionTriangles();
  static const auto bvh = MeshBvh::Build(mesh.SharedPositions(), mesh.SharedIndices());
  static const auto rays = AimedRays(256, mesh.GetBounds());
  double bvhSeconds = 0, bruteSeconds = 0;
  int64_t bvhRays = 0, bruteRays = 0, hits = 0;
  size_t next = 0;
  for (auto _ : state) {
    // All rays through the hierarchy, one (rotating) ray by brute force, each checked.
    auto t0 = Clock::now();
    for (const Ray& r : rays) hits += bvh->Raycast(r.origin, r.direction, 100.0f).has_value();
    auto t1 = Clock::now();
    const Ray& r = rays[next++ % rays.size()];
    auto slow =
        RaycastTrianglesBruteForce(mesh.Positions(), mesh.Indices(), r.origin, r.direction, 100.0f);
    auto t2 = Clock::now();
    auto fast = bvh->Raycast(r.origin, r.direction, 100.0f);
    if (slow.has_value() != fast.has_value() || (slow && slow->triangle != fast->triangle)) {
      state.SkipWithError("hierarchy and brute force disagree");
      break;
    }
    bvhSeconds += Seconds(t1 - t0);
    bruteSeconds += Seconds(t2 - t1);
    bvhRays += static_cast<int64_t>(rays.size());
    bruteRays += 1;
  }
  if (bvhRays == 0 || bruteRays == 0) return;
  double bvhPerRay = bvhSeconds / static_cast<double>(bvhRays);
  double brutePerRay = bruteSeconds / static_cast<double>(bruteRays);
  state.counters["bvh_us_per_ray"] = bvhPerRay * 1e6;
  state.counters["brute_us_per_ray"] = brutePerRay * 1e6;
  state.counters["brute_over_bvh"] = brutePerRay / bvhPerRay;
  state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(bvhRays);
}
BENCHMARK(BM_RaycastBvhVsBruteForce)->Unit(benchmark::kMillisecond);

// The same rays through Physics::Raycast on a turned, non-uniformly scaled node.
void BM_PhysicsRaycastTransformed(benchmark::State& state) {
  Scene scene;
  Node* node = scene.CreateNode("tissue");
  node->SetLocalRotation(Euler(10, 20, 30));
  node->SetLocalScale({1.0f, 0.8f, 1.2f});
  auto mesh = std::make_shared<Mesh>(MillionTriangles());  // own copy: own hierarchy
  auto* collider = node->AddComponent<MeshCollider>(mesh);
  mesh->Bvh();  // the tree is built in the background; rays are what is timed here
  const auto rays = AimedRays(256, collider->WorldBounds());
  int64_t hits = 0;
  double seconds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (const Ray& r : rays) hits += Physics::Raycast(scene, r).has_value();
    seconds += Seconds(Clock::now() - t0);
  }
  const double total = static_cast<double>(state.iterations()) * static_cast<double>(rays.size());
  state.counters["us_per_ray"] = seconds * 1e6 / total;
  state.counters["hit_share"] = static_cast<double>(hits) / total;
}
BENCHMARK(BM_PhysicsRaycastTransformed)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Orvanta::Engine

BENCHMARK_MAIN();
