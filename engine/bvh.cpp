#include "engine/bvh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/parallel/parallel.h"

namespace Orvanta::Engine {

namespace {

constexpr int kBins = 12;
constexpr uint32_t kMaxLeaf = 8;
// A node visit against a triangle test: at 3, leaves hold a few triangles each, half the
// nodes of 1 and no slower rays (fewer boxes to load).
constexpr float kTraversalCost = 3.0f;
// Below this depth splits halve the range, so depth stays under kMaxSahDepth + 32 and the
// traversal stack (one entry per level plus one) fits kStackSize.
constexpr uint32_t kMaxSahDepth = 64;
constexpr int kStackSize = 128;
// Subtrees of at most this many triangles (or 1/256 of the mesh) are split in parallel.
constexpr size_t kSubtreeGrain = 2048;
// Widening of the far slab distance so rounding cannot cull a box the ray touches.
constexpr float kSlabSlack = 1.0f + 2.0f * (3.0f * std::numeric_limits<float>::epsilon());

struct Aabb {
  Vec3 min{std::numeric_limits<float>::infinity()};
  Vec3 max{-std::numeric_limits<float>::infinity()};
  void Grow(const Vec3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  void Grow(const Aabb& b) {
    min = glm::min(min, b.min);
    max = glm::max(max, b.max);
  }
  float Area() const {
    Vec3 e = max - min;
    if (e.x < 0) return 0;
    return 2.0f * (e.x * e.y + e.y * e.z + e.z * e.x);
  }
};

Vec3 SafeInverse(const Vec3& d) {
  Vec3 inv;
  for (int i = 0; i < 3; ++i) {
    float c = d[i];
    if (c == 0.0f) c = 1e-30f;  // keeps slab products finite (no 0 * inf)
    inv[i] = 1.0f / c;
  }
  return inv;
}

// Primitives are partitioned in place as records, so every pass reads memory in order.
// Their boxes are held on a grid of 65535 steps across the mesh (rounded outwards): half
// the memory of float boxes while the tree is built. Node boxes are widened by a step more
// when they go back to mesh units, so they always hold their triangles.
struct Prim {
  uint16_t lo[3];
  uint16_t hi[3];
  uint32_t id;
  Vec3 Min() const { return Vec3(lo[0], lo[1], lo[2]); }
  Vec3 Max() const { return Vec3(hi[0], hi[1], hi[2]); }
  Vec3 Centroid() const { return (Min() + Max()) * 0.5f; }
};
static_assert(sizeof(Prim) == 16);

struct Grid {
  Vec3 origin{0};
  float step = 1;

  static Grid Around(const std::vector<Vec3>& positions) {
    Grid g;
    Vec3 lo(std::numeric_limits<float>::infinity()), hi(-std::numeric_limits<float>::infinity());
    for (const Vec3& p : positions) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    if (!(lo.x <= hi.x)) return g;
    const Vec3 e = hi - lo;
    const float extent = std::max({e.x, e.y, e.z});
    g.origin = lo;
    if (std::isfinite(extent) && extent > 0) g.step = extent / 65535.0f;
    return g;
  }
  uint16_t Down(float v, int axis) const { return Cell(std::floor((v - origin[axis]) / step)); }
  uint16_t Up(float v, int axis) const { return Cell(std::ceil((v - origin[axis]) / step)); }
  Vec3 Lower(const Vec3& cell) const { return origin + (cell - 1.0f) * step; }
  Vec3 Upper(const Vec3& cell) const { return origin + (cell + 1.0f) * step; }

 private:
  static uint16_t Cell(float c) {
    if (!(c >= 0)) return 0;  // also NaN: such a triangle hits nothing anyway
    return c >= 65535.0f ? 65535 : static_cast<uint16_t>(c);
  }
};

struct Cancelled {};

}  // namespace

class MeshBvh::Builder {
 public:
  struct Pending {
    uint32_t node;
    uint32_t depth;
  };

  Builder(std::vector<Prim>& prims, const Grid& grid, const std::atomic<bool>* cancel)
      : prims_(prims), grid_(grid), cancel_(cancel) {}

  // Splits nodes[root] and what grows from it. With `deferred`, a node of more than two
  // but at most `deferBelow` triangles is left unsplit (its bounds unset) and listed there,
  // for a later call on its own.
  void Grow(std::vector<BvhNode>& nodes, Pending root, uint32_t deferBelow,
            std::vector<Pending>* deferred) const {
    std::vector<Pending> stack{root};
    while (!stack.empty()) {
      if (cancel_ && cancel_->load(std::memory_order_relaxed)) throw Cancelled{};
      const auto [ni, depth] = stack.back();
      stack.pop_back();
      const uint32_t first = nodes[ni].first, count = nodes[ni].count;
      if (deferred && count > 2 && count <= deferBelow && ni != root.node) {
        deferred->push_back({ni, depth});
        continue;
      }
      const auto mid = Split(nodes[ni], depth);
      if (!mid) continue;
      uint32_t left = static_cast<uint32_t>(nodes.size());
      nodes.push_back(BvhNode{Vec3(0), first, Vec3(0), *mid - first});
      nodes.push_back(BvhNode{Vec3(0), *mid, Vec3(0), first + count - *mid});
      nodes[ni].first = left;
      nodes[ni].count = 0;
      stack.push_back({left + 1, depth + 1});
      stack.push_back({left, depth + 1});
    }
  }

 private:
  // Sets the node's bounds and, when it is worth splitting, partitions its primitives and
  // returns where the right half starts.
  std::optional<uint32_t> Split(BvhNode& node, uint32_t depth) const {
    std::vector<Prim>& prims = prims_;
    const uint32_t first = node.first, count = node.count;
    Aabb bounds, cbounds;
    for (uint32_t i = first; i < first + count; ++i) {
      bounds.min = glm::min(bounds.min, prims[i].Min());
      bounds.max = glm::max(bounds.max, prims[i].Max());
      cbounds.Grow(prims[i].Centroid());
    }
    node.min = count ? grid_.Lower(bounds.min) : Vec3(0);
    node.max = count ? grid_.Upper(bounds.max) : Vec3(0);
    if (count <= 2) return std::nullopt;

    // Binned SAH along the longest centroid axis (binning all three axes cost a third
    // more build time here for no faster rays).
    Vec3 lo = cbounds.min, extent = cbounds.max - cbounds.min;
    const int axis =
        extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
    const float scale = extent[axis] > 0 ? kBins / extent[axis] : 0.0f;
    auto binOf = [&](const Prim& p) {
      return std::min(kBins - 1, static_cast<int>((p.Centroid()[axis] - lo[axis]) * scale));
    };
    float bestCost = std::numeric_limits<float>::infinity();
    int bestSplit = -1;
    if (extent[axis] > 0) {
      std::array<Aabb, kBins> binBox;
      std::array<uint32_t, kBins> binCount{};
      for (uint32_t i = first; i < first + count; ++i) {
        const Prim& p = prims[i];
        int bin = binOf(p);
        binBox[bin].min = glm::min(binBox[bin].min, p.Min());
        binBox[bin].max = glm::max(binBox[bin].max, p.Max());
        ++binCount[bin];
      }
      std::array<float, kBins - 1> leftArea{}, rightArea{};
      std::array<uint32_t, kBins - 1> leftCount{}, rightCount{};
      Aabb acc;
      uint32_t n = 0;
      for (int i = 0; i < kBins - 1; ++i) {
        acc.Grow(binBox[i]);
        n += binCount[i];
        leftArea[i] = acc.Area();
        leftCount[i] = n;
      }
      acc = Aabb{};
      n = 0;
      for (int i = kBins - 1; i > 0; --i) {
        acc.Grow(binBox[i]);
        n += binCount[i];
        rightArea[i - 1] = acc.Area();
        rightCount[i - 1] = n;
      }
      for (int i = 0; i < kBins - 1; ++i) {
        if (leftCount[i] == 0 || rightCount[i] == 0) continue;
        float cost = leftArea[i] * leftCount[i] + rightArea[i] * rightCount[i];
        if (cost < bestCost) {
          bestCost = cost;
          bestSplit = i;
        }
      }
    }
    float parentArea = bounds.Area();
    float splitCost = bestSplit < 0 || parentArea <= 0 ? std::numeric_limits<float>::infinity()
                                                       : kTraversalCost + bestCost / parentArea;
    if (depth >= kMaxSahDepth) {
      // Deep, lopsided trees only come from odd inputs; halving bounds the traversal stack.
      bestSplit = -1;
    }
    uint32_t mid;
    if (bestSplit >= 0 && (splitCost < static_cast<float>(count) || count > kMaxLeaf)) {
      auto it = std::partition(prims.begin() + first, prims.begin() + first + count,
                               [&](const Prim& p) { return binOf(p) <= bestSplit; });
      mid = static_cast<uint32_t>(it - prims.begin());
    } else if (count > kMaxLeaf || depth >= kMaxSahDepth) {
      // All centroids coincide (or the depth limit is reached): split by list position.
      mid = first + count / 2;
    } else {
      return std::nullopt;
    }
    if (mid == first || mid == first + count) mid = first + count / 2;
    return mid;
  }

  std::vector<Prim>& prims_;
  const Grid& grid_;
  const std::atomic<bool>* cancel_;
};

std::shared_ptr<const MeshBvh> MeshBvh::Build(Positions positionsPtr, Indices indicesPtr,
                                              const std::atomic<bool>* cancel) {
  if (!positionsPtr || !indicesPtr) throw std::invalid_argument("mesh arrays missing");
  const std::vector<Vec3>& positions = *positionsPtr;
  const std::vector<uint32_t>& indices = *indicesPtr;
  if (indices.size() % 3 != 0)
    throw std::invalid_argument("triangle index count not a multiple of 3");
  const size_t triCount = indices.size() / 3;
  if (triCount >= std::numeric_limits<uint32_t>::max())
    throw std::invalid_argument("too many triangles");

  const Grid grid = Grid::Around(positions);
  std::vector<Prim> prims(triCount);
  std::atomic<bool> outOfRange{false};
  Common::ParallelRanges(
      triCount, 4 * Common::ParallelThreads(), 4096, [&](size_t begin, size_t end) {
        for (size_t t = begin; t < end; ++t) {
          const uint32_t ia = indices[3 * t], ib = indices[3 * t + 1], ic = indices[3 * t + 2];
          if (std::max({ia, ib, ic}) >= positions.size()) {
            outOfRange.store(true);
            return;
          }
          const Vec3 &a = positions[ia], &b = positions[ib], &c = positions[ic];
          const Vec3 lo = glm::min(a, glm::min(b, c)), hi = glm::max(a, glm::max(b, c));
          Prim& p = prims[t];
          for (int k = 0; k < 3; ++k) {
            p.lo[k] = grid.Down(lo[k], k);
            p.hi[k] = grid.Up(hi[k], k);
          }
          p.id = static_cast<uint32_t>(t);
        }
      });
  if (outOfRange.load()) throw std::invalid_argument("triangle index out of range");

  auto bvh = std::shared_ptr<MeshBvh>(new MeshBvh());
  bvh->positions_ = std::move(positionsPtr);
  bvh->indices_ = std::move(indicesPtr);
  auto& nodes = bvh->nodes_;
  nodes.push_back(BvhNode{Vec3(0), 0, Vec3(0), static_cast<uint32_t>(triCount)});

  // The top of the tree is split here; the subtrees below it, which own disjoint runs of
  // primitives, are split in parallel into node lists of their own and then appended.
  // The grain depends on the size only, so the tree is the same for any thread count.
  const Builder builder(prims, grid, cancel);
  const uint32_t grain = static_cast<uint32_t>(std::max<size_t>(kSubtreeGrain, triCount / 256));
  std::vector<Builder::Pending> subtrees;
  try {
    builder.Grow(nodes, {0, 0}, grain, triCount > grain ? &subtrees : nullptr);
    std::vector<std::vector<BvhNode>> grown(subtrees.size());
    Common::ParallelFor(subtrees.size(), [&](size_t i) {
      grown[i].push_back(nodes[subtrees[i].node]);
      builder.Grow(grown[i], {0, subtrees[i].depth}, 0, nullptr);
    });
    size_t total = nodes.size();
    for (const auto& g : grown) total += g.size() - 1;
    nodes.reserve(total);
    for (size_t i = 0; i < subtrees.size(); ++i) {
      // Local node k > 0 lands at offset + k - 1; the local root replaces its placeholder.
      const uint32_t offset = static_cast<uint32_t>(nodes.size());
      for (BvhNode& n : grown[i])
        if (n.count == 0) n.first = offset + n.first - 1;
      nodes[subtrees[i].node] = grown[i][0];
      nodes.insert(nodes.end(), grown[i].begin() + 1, grown[i].end());
      std::vector<BvhNode>().swap(grown[i]);
    }
  } catch (const Cancelled&) {
    return nullptr;
  }

  bvh->ids_.resize(triCount);
  for (size_t s = 0; s < triCount; ++s) bvh->ids_[s] = prims[s].id;
  return bvh;
}

Bounds MeshBvh::GetBounds() const {
  if (nodes_.empty() || ids_.empty()) return {};
  return Bounds::FromMinMax(nodes_[0].min, nodes_[0].max);
}

std::optional<TriangleHit> MeshBvh::Raycast(const Vec3& origin, const Vec3& direction,
                                            float maxDistance) const {
  if (ids_.empty()) return std::nullopt;
  const std::vector<Vec3>& positions = *positions_;
  const std::vector<uint32_t>& indices = *indices_;
  auto corners = [&](uint32_t id, Vec3& v0, Vec3& e1, Vec3& e2) {
    v0 = positions[indices[3 * id]];
    e1 = positions[indices[3 * id + 1]] - v0;
    e2 = positions[indices[3 * id + 2]] - v0;
  };
  const Vec3 inv = SafeInverse(direction);
  float best = maxDistance;
  uint32_t bestId = std::numeric_limits<uint32_t>::max();
  float bestU = 0, bestV = 0;

  auto enter = [&](const BvhNode& n, float& tnear) {
    Vec3 t0 = (n.min - origin) * inv;
    Vec3 t1 = (n.max - origin) * inv;
    Vec3 lo = glm::min(t0, t1), hi = glm::max(t0, t1);
    tnear = std::max(std::max(lo.x, lo.y), std::max(lo.z, 0.0f));
    float tfar = std::min(std::min(hi.x, hi.y), hi.z) * kSlabSlack;
    return tnear <= tfar && tnear <= best;
  };

  uint32_t stack[kStackSize];
  int top = 0;
  float tn;
  if (!enter(nodes_[0], tn)) return std::nullopt;
  stack[top++] = 0;
  while (top > 0) {
    const BvhNode& n = nodes_[stack[--top]];
    if (n.count > 0) {
      for (uint32_t s = n.first; s < n.first + n.count; ++s) {
        const uint32_t id = ids_[s];
        Vec3 v0, e1, e2;
        corners(id, v0, e1, e2);
        float t, u, v;
        if (IntersectTriangle(origin, direction, v0, e1, e2, best, t, u, v)) {
          if (t < best || id < bestId) {
            best = t;
            bestId = id;
            bestU = u;
            bestV = v;
          }
        }
      }
      continue;
    }
    float tl, tr;
    bool hl = enter(nodes_[n.first], tl);
    bool hr = enter(nodes_[n.first + 1], tr);
    if (hl && hr) {
      // Far child first on the stack so the near one is searched first.
      if (tl <= tr) {
        stack[top++] = n.first + 1;
        stack[top++] = n.first;
      } else {
        stack[top++] = n.first;
        stack[top++] = n.first + 1;
      }
    } else if (hl) {
      stack[top++] = n.first;
    } else if (hr) {
      stack[top++] = n.first + 1;
    }
  }
  if (bestId == std::numeric_limits<uint32_t>::max()) return std::nullopt;
  Vec3 v0, e1, e2;
  corners(bestId, v0, e1, e2);
  TriangleHit hit;
  hit.distance = best;
  hit.triangle = bestId;
  hit.u = bestU;
  hit.v = bestV;
  hit.normal = NormalizeOrZero(glm::cross(e1, e2), 0.0f);
  return hit;
}

size_t MeshBvh::OwnBytes() const {
  return nodes_.capacity() * sizeof(BvhNode) + ids_.capacity() * sizeof(uint32_t);
}

std::optional<TriangleHit> RaycastTrianglesBruteForce(std::span<const Vec3> positions,
                                                      std::span<const uint32_t> indices,
                                                      const Vec3& origin, const Vec3& direction,
                                                      float maxDistance) {
  std::optional<TriangleHit> result;
  float best = maxDistance;
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    const Vec3& a = positions[indices[t]];
    Vec3 e1 = positions[indices[t + 1]] - a, e2 = positions[indices[t + 2]] - a;
    float d, u, v;
    if (IntersectTriangle(origin, direction, a, e1, e2, best, d, u, v) && (!result || d < best)) {
      best = d;
      result = TriangleHit{d, static_cast<uint32_t>(t / 3), u, v,
                           NormalizeOrZero(glm::cross(e1, e2), 0.0f)};
    }
  }
  return result;
}

}  // namespace Orvanta::Engine
