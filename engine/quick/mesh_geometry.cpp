#include "engine/quick/mesh_geometry.h"

#include <QVector3D>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/parallel/parallel.h"
#include "engine/quick/material_state.h"
#include "engine/quick/uploaded_bytes.h"

namespace Orvanta::Engine::Quick {
namespace {

std::vector<Vec3> AreaWeightedNormals(const Mesh& mesh) {
  const auto& p = mesh.Positions();
  const auto& idx = mesh.Indices();
  std::vector<Vec3> n(p.size(), Vec3(0));
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    const uint32_t a = idx[t], b = idx[t + 1], c = idx[t + 2];
    const Vec3 face = glm::cross(p[b] - p[a], p[c] - p[a]);
    n[a] += face;
    n[b] += face;
    n[c] += face;
  }
  for (Vec3& v : n) v = NormalizeOrZero(v, 1e-20f);
  return n;
}

// A well-mixed key of a directed edge: in a closed, consistently wound mesh every edge
// (a, b) has its twin (b, a), so the keys of the edges and of their reversals sum equal.
uint64_t EdgeKey(uint32_t a, uint32_t b) {
  uint64_t x = (static_cast<uint64_t>(a) << 32) | b;
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

// Large meshes are converted in parallel, in ranges that depend on the size only, so the
// sums below come out the same for any thread count.
constexpr size_t kRanges = 64;
constexpr size_t kRangeAlign = 4096;

// Every vertex starts with its position; the normal and colour follow it.
constexpr int kPositionBytes = 12;

void Put(char*& out, const Vec3& v) {
  const float f[3] = {v.x, v.y, v.z};
  std::memcpy(out, f, sizeof f);
  out += sizeof f;
}

// A normal in one float: its octahedral coordinates, 12 bits each, as an integer below 2^24
// (exact in a float); -1 for a zero normal. tissue.vert and outline.vert unpack it.
float PackNormal(const Vec3& n) {
  const float sum = std::abs(n.x) + std::abs(n.y) + std::abs(n.z);
  if (!(sum > 0)) return -1.0f;
  float x = n.x / sum, y = n.y / sum;
  if (n.z < 0) {
    const float folded = (1 - std::abs(y)) * (x >= 0 ? 1.0f : -1.0f);
    y = (1 - std::abs(x)) * (y >= 0 ? 1.0f : -1.0f);
    x = folded;
  }
  const auto step = [](float c) {
    return static_cast<uint32_t>(std::lround((std::clamp(c, -1.0f, 1.0f) * 0.5f + 0.5f) * 4095));
  };
  return static_cast<float>(step(x) * 4096 + step(y));
}

bool AnyZero(const std::vector<Vec3>& normals) {
  std::atomic<bool> found{false};
  Common::ParallelRanges(normals.size(), kRanges, kRangeAlign, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end && !found.load(std::memory_order_relaxed); ++i)
      if (glm::dot(normals[i], normals[i]) < 1e-20f) found.store(true);
  });
  return found.load();
}

// Connected pieces of a mesh by shared vertices: a union-find that the ranges of triangles
// join in parallel. A root only ever moves to a smaller index, so no cycle can form.
class Pieces {
 public:
  explicit Pieces(size_t n) : parent_(new std::atomic<uint32_t>[n]) {
    Common::ParallelRanges(n, kRanges, kRangeAlign, [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i)
        parent_[i].store(static_cast<uint32_t>(i), std::memory_order_relaxed);
    });
  }

  uint32_t Find(uint32_t x) const {
    for (;;) {
      uint32_t p = parent_[x].load(std::memory_order_relaxed);
      if (p == x) return x;
      const uint32_t g = parent_[p].load(std::memory_order_relaxed);
      if (g != p) parent_[x].compare_exchange_weak(p, g, std::memory_order_relaxed);
      x = g;
    }
  }

  void Join(uint32_t a, uint32_t b) {
    for (;;) {
      a = Find(a);
      b = Find(b);
      if (a == b) return;
      if (a > b) std::swap(a, b);
      uint32_t expected = b;
      if (parent_[b].compare_exchange_weak(expected, a, std::memory_order_relaxed)) return;
    }
  }

 private:
  std::unique_ptr<std::atomic<uint32_t>[]> parent_;
};

// Whether every connected shell of a closed mesh encloses its volume with the same sign as
// the whole mesh (shells enclosing next to nothing aside). Then, seen from outside, only
// the faces on the whole's front side can show; a shell wound the other way would show only
// its back faces.
bool ShellsWindAlike(const std::vector<Vec3>& positions, const std::vector<uint32_t>& indices,
                     const Vec3& centre, double total) {
  const size_t triangles = indices.size() / 3;
  Pieces pieces(positions.size());
  Common::ParallelRanges(triangles, kRanges, kRangeAlign, [&](size_t begin, size_t end) {
    for (size_t t = 3 * begin; t < 3 * end; t += 3) {
      pieces.Join(indices[t], indices[t + 1]);
      pieces.Join(indices[t], indices[t + 2]);
    }
  });
  using Volumes = std::unordered_map<uint32_t, double>;
  const size_t ranges = std::clamp<size_t>(triangles / kRangeAlign, 1, kRanges);
  const size_t step = (triangles + ranges - 1) / ranges;
  std::vector<Volumes> volumes(ranges);
  Common::ParallelFor(ranges, [&](size_t r) {
    Volumes& mine = volumes[r];
    // Neighbouring triangles mostly belong to one shell: add up runs before looking it up.
    uint32_t run = UINT32_MAX;
    double sum = 0;
    const size_t end = std::min(triangles, (r + 1) * step);
    for (size_t tri = r * step; tri < end; ++tri) {
      const size_t t = 3 * tri;
      const uint32_t root = pieces.Find(indices[t]);
      if (root != run) {
        if (run != UINT32_MAX) mine[run] += sum;
        run = root;
        sum = 0;
      }
      const Vec3 a = positions[indices[t]] - centre, b = positions[indices[t + 1]] - centre,
                 c = positions[indices[t + 2]] - centre;
      sum += glm::dot(a, glm::cross(b, c));
    }
    if (run != UINT32_MAX) mine[run] += sum;
  });
  Volumes all = std::move(volumes[0]);
  for (size_t r = 1; r < ranges; ++r)
    for (const auto& [root, volume] : volumes[r]) all[root] += volume;
  const double negligible = 1e-6 * std::abs(total);
  for (const auto& [root, volume] : all)
    if (volume * (total >= 0 ? 1 : -1) < -negligible) return false;
  return true;
}

}  // namespace

MeshGeometry::MeshGeometry(QQuick3DObject* parent)
    : QQuick3DGeometry(parent), release_(std::make_unique<NodeBytesRelease>()) {}

MeshGeometry::~MeshGeometry() = default;

void MeshGeometry::Build(const Mesh& mesh, bool withUv) {
  const auto ahead = TakeAhead(mesh, withUv);
  Apply(ahead ? *ahead : *Compute(mesh, withUv));
  withUv_ = withUv;
  ownDropped_ = false;
  ++builds_;
  update();
}

QSSGRenderGraphObject* MeshGeometry::updateSpatialNode(QSSGRenderGraphObject* node) {
  if (ownDropped_ &&
      (!node || (!UploadedBytes::NodeHolds(node) && !UploadedBytes::Uploaded(*this, node)))) {
    // Qt lost the upload (a new scene graph, or a mesh it let go while nothing drew it):
    // the bytes again, from the mesh.
    if (const auto mesh = source_.lock()) Apply(*Compute(*mesh, withUv_));
    ownDropped_ = false;
  }
  node = QQuick3DGeometry::updateSpatialNode(node);
  if (node && !source_.expired() && UploadedBytes::Held(*this)) {
    // The node holds them now; it lets go of them once they are uploaded.
    UploadedBytes::DropOwn(*this);
    ownDropped_ = true;
    release_->Watch(*this, node);
  }
  return node;
}

struct MeshGeometry::Bytes {
  QByteArray vertexData, indexData;
  int stride = kPositionBytes, uvOffset = 0;
  bool withUv = false;
  Shape shape;
  QVector3D lo, hi;  // bounds in Qt's frame

  // Triangles carry their normal and colour packed in the three floats of the tangent
  // attribute; lines have no normals and keep their colours as four floats.
  bool Packed() const { return !shape.lines; }
};

namespace {
// Bytes made ahead for the first Build on a mesh (at its stamp then).
struct Ahead {
  std::weak_ptr<const Mesh> mesh;
  uint64_t stamp = 0;
  std::shared_ptr<const MeshGeometry::Bytes> bytes;
};
std::mutex g_aheadMutex;
std::vector<Ahead> g_ahead;
}  // namespace

void MeshGeometry::PrepareAhead(const std::shared_ptr<const Mesh>& mesh) {
  auto bytes = Compute(*mesh, false);
  std::lock_guard lock(g_aheadMutex);
  std::erase_if(g_ahead, [](const Ahead& a) { return a.mesh.expired(); });
  g_ahead.push_back({mesh, mesh->Stamp(), std::move(bytes)});
}

std::shared_ptr<const MeshGeometry::Bytes> MeshGeometry::TakeAhead(const Mesh& mesh, bool withUv) {
  std::lock_guard lock(g_aheadMutex);
  std::shared_ptr<const Bytes> found;
  std::erase_if(g_ahead, [&](const Ahead& a) {
    const auto held = a.mesh.lock();
    if (held.get() != &mesh) return !held;
    // Made for another state of the mesh, or without the coordinates asked for: of no use.
    if (a.stamp == mesh.Stamp() && !withUv) found = a.bytes;
    return true;
  });
  return found;
}

std::shared_ptr<const MeshGeometry::Bytes> MeshGeometry::Compute(const Mesh& mesh, bool withUv) {
  auto made = std::make_shared<Bytes>();
  Bytes& geo = *made;
  Shape& shape = geo.shape;
  const auto& positions = mesh.Positions();
  const auto& colors = mesh.Colors();
  const auto& indices = mesh.Indices();
  const size_t n = positions.size();
  shape.lines = mesh.GetTopology() == Topology::Lines;

  const bool packed = geo.Packed();
  std::vector<Vec3> computed;
  const std::vector<Vec3>* normals = &mesh.Normals();
  if (packed && normals->size() != n) {
    computed = AreaWeightedNormals(mesh);
    normals = &computed;
  } else if (packed && AnyZero(*normals)) {
    // Files may carry zero normals (STL facets often do): those vertices are shaded with
    // normals from the triangles; the engine's mesh keeps what the file said.
    computed = AreaWeightedNormals(mesh);
    for (size_t i = 0; i < n; ++i)
      if (glm::dot((*normals)[i], (*normals)[i]) >= 1e-20f) computed[i] = (*normals)[i];
    normals = &computed;
  }
  shape.hasColors = !colors.empty() && colors.size() == n;

  const Bounds& bounds = mesh.GetBounds();
  const Vec3 size = bounds.Size();
  // The two largest extents span the texture coordinates.
  std::array<int, 3> axes{0, 1, 2};
  std::sort(axes.begin(), axes.end(), [&](int a, int b) { return size[a] > size[b]; });
  const int ua = axes[0] < axes[1] ? axes[0] : axes[1];
  const int va = axes[0] < axes[1] ? axes[1] : axes[0];
  const Vec3 lo = bounds.Min();

  int& stride = geo.stride;
  // Triangle meshes: the packed normal, then the colour, two bytes in each of two floats
  // (tissue.vert unpacks them), each 65535 minus the bytes' value so that a mesh without
  // colours, zero there, unpacks to white. Lines keep four floats of colour.
  if (packed) {
    stride += 12;
  } else if (shape.hasColors) {
    stride += 16;
  }
  geo.uvOffset = stride;
  geo.withUv = withUv;
  if (withUv) stride += 8;

  geo.vertexData = QByteArray(static_cast<qsizetype>(n) * stride, Qt::Uninitialized);
  char* const base = geo.vertexData.data();
  Common::ParallelRanges(n, kRanges, kRangeAlign, [&](size_t begin, size_t end) {
    char* out = base + begin * static_cast<size_t>(stride);
    for (size_t i = begin; i < end; ++i) {
      Put(out, MirrorPoint(positions[i]));
      if (packed) {
        float f[3] = {PackNormal(MirrorPoint((*normals)[i])), 0, 0};
        if (shape.hasColors) {
          const Color32& c = colors[i];
          f[1] = static_cast<float>(65535 - (c.r << 8 | c.g));
          f[2] = static_cast<float>(65535 - (c.b << 8 | c.a));
        }
        std::memcpy(out, f, sizeof f);
        out += sizeof f;
      } else if (shape.hasColors) {
        const Color32& c = colors[i];
        const float f[4] = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
        std::memcpy(out, f, sizeof f);
        out += sizeof f;
      }
      if (withUv) {
        const Vec3& p = positions[i];
        const float f[2] = {size[ua] > 0 ? (p[ua] - lo[ua]) / size[ua] : 0.0f,
                            size[va] > 0 ? (p[va] - lo[va]) / size[va] : 0.0f};
        std::memcpy(out, f, sizeof f);
        out += sizeof f;
      }
    }
  });

  geo.indexData =
      QByteArray(static_cast<qsizetype>(indices.size() * sizeof(uint32_t)), Qt::Uninitialized);
  auto* index = reinterpret_cast<uint32_t*>(geo.indexData.data());
  double volume = 0, agreement = 0;
  uint64_t edgeBalance = 0;
  if (shape.lines) {
    std::memcpy(index, indices.data(), indices.size() * sizeof(uint32_t));
  } else {
    const Vec3 c = bounds.center;
    struct Sums {
      double volume = 0, agreement = 0;
      uint64_t edgeBalance = 0;
    };
    const size_t triangles = indices.size() / 3;
    const size_t ranges = std::clamp<size_t>(triangles / kRangeAlign, 1, kRanges);
    const size_t step = (triangles + ranges - 1) / ranges;
    std::vector<Sums> sums(ranges);
    Common::ParallelFor(ranges, [&](size_t r) {
      Sums& sum = sums[r];
      const size_t end = std::min(triangles, (r + 1) * step);
      for (size_t tri = r * step; tri < end; ++tri) {
        const size_t t = 3 * tri;
        const uint32_t a = indices[t], b = indices[t + 1], e = indices[t + 2];
        // Mirroring z turns the winding over; swapping two corners turns it back.
        index[t] = a;
        index[t + 1] = e;
        index[t + 2] = b;
        const Vec3 pa = positions[a] - c, pb = positions[b] - c, pd = positions[e] - c;
        const Vec3 face = glm::cross(pb - pa, pd - pa);
        sum.volume += glm::dot(pa, glm::cross(pb, pd));
        sum.agreement += glm::dot((*normals)[a] + (*normals)[b] + (*normals)[e], face);
        sum.edgeBalance += EdgeKey(a, b) + EdgeKey(b, e) + EdgeKey(e, a);
        sum.edgeBalance -= EdgeKey(b, a) + EdgeKey(e, b) + EdgeKey(a, e);
      }
    });
    for (const Sums& sum : sums) {
      volume += sum.volume;
      agreement += sum.agreement;
      edgeBalance += sum.edgeBalance;
    }
  }
  shape.closed = !shape.lines && indices.size() >= 12 && edgeBalance == 0;
  shape.frontOutward = volume >= 0;
  shape.shellsAgree = shape.closed && ShellsWindAlike(positions, indices, bounds.center, volume);
  shape.normalsOutward = (agreement >= 0) == shape.frontOutward;

  const Vec3 hi = bounds.Max();
  geo.lo = QVector3D(lo.x, lo.y, -hi.z);
  geo.hi = QVector3D(hi.x, hi.y, -lo.z);
  return made;
}

void MeshGeometry::Apply(const Bytes& b) {
  shape_ = b.shape;
  clear();
  setVertexData(b.vertexData);
  setIndexData(b.indexData);
  setStride(b.stride);
  setPrimitiveType(b.shape.lines ? PrimitiveType::Lines : PrimitiveType::Triangles);
  setBounds(b.lo, b.hi);
  addAttribute(Attribute::PositionSemantic, 0, Attribute::F32Type);
  if (b.Packed())
    addAttribute(Attribute::TangentSemantic, kPositionBytes, Attribute::F32Type);
  else if (b.shape.hasColors)
    addAttribute(Attribute::ColorSemantic, kPositionBytes, Attribute::F32Type);
  if (b.withUv) addAttribute(Attribute::TexCoord0Semantic, b.uvOffset, Attribute::F32Type);
  addAttribute(Attribute::IndexSemantic, 0, Attribute::U32Type);
}

}  // namespace Orvanta::Engine::Quick
