/*
 * Turns an STL stream into meshes. Import tells binary from text and wraps the facets in a view
 * with size() and indexing, so that the templates below serve both forms. Build then picks a path:
 * Hard gives each facet its own three vertices, SmoothSingle welds equal positions into one mesh,
 * and SmoothSplit welds into several when the index format might not reach all corners. FinishMesh
 * comes last on the paths built here, while the chunked weld is handed `finish` itself.
 */
#include "import/stl/importer.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "core/parallel/parallel.h"
#include "import/import_error.h"
#include "import/large_array.h"
#include "import/stl/position_table.h"
#include "import/stl/weld.h"
#include "import/stl/weld_chunked.h"
#include "import/stl/weld_keys.h"

namespace Orvanta::Common::Stl {

using namespace Detail;

namespace {

// Welding without a mesh split: one pass, normals summed in place.
template <class Facets>
STLResult SmoothSingle(const Facets& facets, size_t threads, const Importer::Finish& finish) {
  const size_t count = facets.size();
  // Files the chunked weld refuses (rare) take the single pass: welding them by hash
  // partitions gained at most 1.4 x on six threads.
  if (threads > 1 && count >= Importer::ParallelWeldFacets) {
    // An empty result is a refusal, not an error: the single pass below then starts from the
    // untouched facets.
    if (std::optional<STLResult> mesh = SmoothChunked(facets, threads, finish)) {
      return std::move(*mesh);
    }
  }
  STLResult mesh;
  // A closed surface has about half as many vertices as facets.
  const size_t expected = std::min(count / 2 + count / 16 + 16, 3 * count);
  // For 1000 facets the guess is 500 + 62 + 16 = 578 vertices. For 4 facets it would be 18, so the
  // cap of three per facet brings it to 12.
  ReserveLarge(mesh.vertices, expected);
  ReserveLarge(mesh.normals, expected);
  // The index count is known exactly, three per facet, so the array gets its full size now and
  // Weld writes through a raw pointer.
  mesh.triangles = MakeLarge<IndexArray>(3 * count);
  PositionTable table(expected);
  // Up to a few MB the table stays in the caches and loading ahead only costs time.
  int32_t* const tri = mesh.triangles.data();
  if (table.Bytes() > (size_t{4} << 20)) {
    Weld<true>(facets, 0, count, table, mesh.vertices, mesh.normals, tri);
  } else {
    Weld<false>(facets, 0, count, table, mesh.vertices, mesh.normals, tri);
  }
  // The normals are sums until the last facet is welded, so they can be scaled to unit length only
  // here.
  NormalizeAll(mesh.normals);
  FinishMesh(mesh, finish, threads);
  return mesh;
}

// The general form: normals summed over the whole file, meshes closed at the limit.
template <class Facets>
std::vector<STLResult> SmoothSplit(const Facets& facets, size_t limit) {
  // Works in two passes. The first sums normals per position over the whole file and notes in
  // cornerSum which sum each corner uses; the second fills the meshes. A position that falls into
  // two meshes thus gets the same normal in both, and the split leaves no shading seam.
  const size_t count = facets.size();
  std::vector<Vector3> sums;
  PositionTable sumTable(std::min<size_t>(count, 1 << 20));
  std::vector<uint32_t> cornerSum(3 * count);
  for (size_t f = 0; f < count; ++f) {
    const Importer::Facet facet = facets[f];
    const Vector3* corners[3] = {&facet.a, &facet.b, &facet.c};
    for (int k = 0; k < 3; ++k) {
      bool inserted;
      // The id offered for a new position is the current length of `sums`, so the push_back must
      // follow each insertion or ids and indices drift apart.
      const uint32_t id = sumTable.FindOrInsert(*corners[k], KeyHash(*corners[k]),
                                                static_cast<uint32_t>(sums.size()), inserted);
      if (inserted) {
        sums.push_back(facet.normal);
      } else {
        sums[id] = Add(sums[id], facet.normal);
      }
      cornerSum[3 * f + static_cast<size_t>(k)] = id;
    }
  }

  std::vector<STLResult> meshes;
  STLResult mesh;
  PositionTable table(std::min<size_t>(limit, 1 << 16));
  for (size_t f = 0; f < count; ++f) {
    // A facet may add three vertices, so room for all three is required beforehand and no facet
    // straddles two meshes. At a limit of 65535, a mesh with 65532 vertices still takes one, and a
    // mesh with 65533 is closed.
    if (mesh.vertices.size() + 3 > limit) {
      meshes.push_back(std::move(mesh));
      mesh = STLResult();
      // Ids count from 0 in each mesh, so positions of the closed mesh must be forgotten.
      table.Reset(std::min<size_t>(limit, 1 << 16));
    }
    const Importer::Facet facet = facets[f];
    const Vector3* corners[3] = {&facet.a, &facet.b, &facet.c};
    for (int k = 0; k < 3; ++k) {
      bool inserted;
      const uint32_t id = table.FindOrInsert(*corners[k], KeyHash(*corners[k]),
                                             static_cast<uint32_t>(mesh.vertices.size()), inserted);
      if (inserted) {
        mesh.vertices.push_back(*corners[k]);
        // Scales a copy; the sum stays as it is for later meshes that contain the position.
        mesh.normals.push_back(Normalized(sums[cornerSum[3 * f + static_cast<size_t>(k)]]));
      }
      mesh.triangles.push_back(static_cast<int32_t>(id));
    }
  }
  if (!mesh.vertices.empty()) meshes.push_back(std::move(mesh));
  return meshes;
}

// No corners are shared, so the indices simply count up. Five facets at perMesh 2 give meshes of
// 2, 2 and 1, and no facets give no mesh. perMesh must be above zero, or the loop would not
// advance.
template <class Facets>
std::vector<STLResult> Hard(const Facets& facets, size_t perMesh) {
  std::vector<STLResult> meshes;
  for (size_t first = 0; first < facets.size(); first += perMesh) {
    const size_t n = std::min(perMesh, facets.size() - first);
    STLResult mesh;
    mesh.vertices.reserve(3 * n);
    mesh.normals.reserve(3 * n);
    mesh.triangles.reserve(3 * n);
    for (size_t f = first; f < first + n; ++f) {
      const Importer::Facet facet = facets[f];
      for (const Vector3& corner : {facet.a, facet.b, facet.c}) {
        mesh.triangles.push_back(static_cast<int32_t>(mesh.vertices.size()));
        mesh.vertices.push_back(corner);
        mesh.normals.push_back(facet.normal);
      }
    }
    meshes.push_back(std::move(mesh));
  }
  return meshes;
}

template <class Facets>
std::vector<STLResult> Build(const Facets& facets, bool smooth, IndexFormat indexFormat,
                             size_t threads, const Importer::Finish& finish) {
  // The single weld is chosen by the worst case, in which no corner is shared: with 16-bit indices
  // 21845 facets make 65535 corners and still fit, while 21846 go to SmoothSplit.
  const size_t limit = indexFormat == IndexFormat::UInt32 ? 2147483646u : 65535u;
  if (smooth && facets.size() != 0 && 3 * facets.size() <= limit) {
    std::vector<STLResult> meshes;  // a braced list would copy the mesh
    meshes.push_back(SmoothSingle(facets, threads, finish));
    return meshes;
  }
  std::vector<STLResult> meshes;
  if (!smooth) {
    meshes = Hard(facets, static_cast<size_t>(indexFormat == IndexFormat::UInt32
                                                  ? Importer::MaxFacetsPerMesh32
                                                  : Importer::MaxFacetsPerMesh16));
  } else if (facets.size() != 0) {
    meshes = SmoothSplit(facets, limit);
  }
  // SmoothSingle has its own finishing step, which is why that branch returned earlier: its mesh
  // must not be finished twice.
  for (STLResult& mesh : meshes) FinishMesh(mesh, finish, threads);
  return meshes;
}

}  // namespace

// Equal values must hash equally, so KeyHash here and SameKey in operator== have to change
// together.
uint32_t StlVector3::GetHashCode() const {
  return KeyHash(Vector3{x, y, z});
}

bool operator==(const StlVector3& a, const StlVector3& b) {
  return SameKey(Vector3{a.x, a.y, a.z}, Vector3{b.x, b.y, b.z});
}

// Input under 130 bytes counts as text. A zero byte in the header settles for binary even if it
// begins with "solid", because that word alone does not prove text.
bool Importer::IsBinary(const MemoryStream& stream) {
  const std::span<const uint8_t> bytes = stream.Rest();
  if (bytes.size() < 130) return false;
  for (size_t i = 0; i < kHeaderBytes; ++i) {
    if (bytes[i] == 0) return true;
  }
  return std::memcmp(bytes.data(), "solid", 5) != 0;
}

std::vector<STLResult> Importer::Import(MemoryStream& stream, bool smooth,
                                        IndexFormat indexFormat) {
  return Import(stream, smooth, indexFormat, ParallelThreads());
}

std::vector<STLResult> Importer::Import(MemoryStream& stream, bool smooth, IndexFormat indexFormat,
                                        size_t threads) {
  return Import(stream, smooth, indexFormat, threads, Finish{});
}

std::vector<STLResult> Importer::Import(MemoryStream& stream, bool smooth, IndexFormat indexFormat,
                                        size_t threads, const Finish& finish) {
  // A request for zero threads runs as one.
  threads = std::max<size_t>(threads, 1);
  if (IsBinary(stream)) {
    const std::span<const uint8_t> bytes = stream.Rest();
    uint32_t count;
    // Copied because the count may lie at an unaligned address. The size test then multiplies in
    // 64 bits, as a large count times the facet size would wrap in 32. Extra bytes after the last
    // facet are accepted.
    std::memcpy(&count, bytes.data() + kHeaderBytes, 4);
    // The facet count must fit in the bytes that follow before anything is allocated.
    if (static_cast<uint64_t>(count) * kFacetBytes > bytes.size() - kHeaderBytes - 4) {
      throw TruncatedDataError("The stl file is error");
    }
    return Build(BinaryFacets{bytes.data() + kHeaderBytes + 4, count}, smooth, indexFormat, threads,
                 finish);
  }
  const std::vector<Facet> facets = ReadAsciiFacets(stream);
  return Build(FacetList{facets}, smooth, indexFormat, threads, finish);
}

}  // namespace Orvanta::Common::Stl
