#pragma once
// The STL reader: binary or ASCII facets turned into indexed meshes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "import/memory_stream.h"
#include "import/mesh_types.h"

namespace Orvanta::Common::Stl {

enum class IndexFormat { UInt16, UInt32 };

struct STLResult {
  Vector3Array vertices;
  Vector3Array normals;  // one per vertex
  IndexArray triangles;
};

// A position used as a dictionary key: equal within a relative tolerance, hashed by the
// bit patterns of the coordinates scaled by k_Resolution.
struct StlVector3 {
  static constexpr float k_Resolution = 10000.0f;
  float x = 0, y = 0, z = 0;

  StlVector3() = default;
  StlVector3(float px, float py, float pz) : x(px), y(py), z(pz) {}
  explicit StlVector3(const Vector3& v) : x(v.x), y(v.y), z(v.z) {}

  uint32_t GetHashCode() const;
  friend bool operator==(const StlVector3& a, const StlVector3& b);
};

class Importer {
 public:
  struct Facet {
    Vector3 normal, a, b, c;
  };

  // Work on the finished meshes, which the reader does while it writes them where the
  // welding allows (saving a pass over the results): `points` converts vertices and
  // normals in place, on disjoint ranges and possibly from several threads at once;
  // `reverseWinding` reverses each mesh's index array.
  struct Finish {
    std::function<void(Vector3* vertices, Vector3* normals, size_t n)> points;
    bool reverseWinding = false;
  };

  static constexpr int32_t MaxFacetsPerMesh16 = 21845;
  static constexpr int32_t MaxFacetsPerMesh32 = 715827882;
  // Smooth single meshes of at least this many facets are welded by several threads.
  static constexpr size_t ParallelWeldFacets = 16384;

  enum LineState {
    EMPTY = 0,
    SOLID = 1,
    FACET = 2,
    OUTER = 3,
    VERTEX = 4,
    ENDLOOP = 5,
    ENDFACET = 6,
    ENDSOLID = 7
  };

  // Reads from the stream's position to its end. smooth: shared vertices with averaged
  // normals; otherwise one vertex per corner with the facet normal.
  // Large files are welded by ParallelThreads() threads.
  static std::vector<STLResult> Import(MemoryStream& stream, bool smooth, IndexFormat indexFormat);
  // The same with the welding split for `threads` threads (1: the single pass); the
  // result does not depend on it.
  static std::vector<STLResult> Import(MemoryStream& stream, bool smooth, IndexFormat indexFormat,
                                       size_t threads);
  // The same, the meshes finished as `finish` asks.
  static std::vector<STLResult> Import(MemoryStream& stream, bool smooth, IndexFormat indexFormat,
                                       size_t threads, const Finish& finish);

  // Leaves the stream where it was.
  static bool IsBinary(const MemoryStream& stream);
  // All facets of the file, for the ASCII form (binary facets are read in place).
  static std::vector<Facet> ReadAsciiFacets(const MemoryStream& stream);
};

}  // namespace Orvanta::Common::Stl
