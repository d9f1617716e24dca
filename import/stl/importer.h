#pragma once
// The STL reader: binary or ASCII facets turned into indexed meshes.
#include <cstdint>
#include <vector>

#include "import/memory_stream.h"
#include "import/mesh_types.h"

namespace Orvanta::Common::Stl {

enum class IndexFormat { UInt16, UInt32 };

struct STLResult {
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;  // one per vertex
  std::vector<int32_t> triangles;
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

// Where results go: the file's k-th coordinate becomes component Axis[k], then each
// component is multiplied by its factor (a negative factor flips the axis); indices may
// be reversed as a whole. Applied while welding, so no pass over the results is needed.
struct OutputFrame {
  int32_t Axis[3] = {0, 1, 2};
  float PositionFactor[3] = {1, 1, 1};
  float NormalFactor[3] = {1, 1, 1};
  bool ReverseIndices = false;

  // Identity frames leave every bit as read (a factor of 1 would quieten signalling NaNs).
  bool IsIdentity() const {
    for (int k = 0; k < 3; ++k) {
      if (Axis[k] != k || PositionFactor[k] != 1.0f || NormalFactor[k] != 1.0f) return false;
    }
    return !ReverseIndices;
  }
  Vector3 Position(const Vector3& v) const { return Apply(v, PositionFactor); }
  Vector3 Normal(const Vector3& v) const { return Apply(v, NormalFactor); }

 private:
  Vector3 Apply(const Vector3& v, const float factor[3]) const {
    float o[3];
    o[Axis[0]] = v.x;
    o[Axis[1]] = v.y;
    o[Axis[2]] = v.z;
    return {o[0] * factor[0], o[1] * factor[1], o[2] * factor[2]};
  }
};

class Importer {
 public:
  struct Facet {
    Vector3 normal, a, b, c;
  };

  static constexpr int32_t MaxFacetsPerMesh16 = 21845;
  static constexpr int32_t MaxFacetsPerMesh32 = 715827882;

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
  static std::vector<STLResult> Import(MemoryStream& stream, bool smooth, IndexFormat indexFormat);
  // The same, with every result put in `frame`.
  static std::vector<STLResult> Import(MemoryStream& stream, bool smooth, IndexFormat indexFormat,
                                       const OutputFrame& frame);

  // Leaves the stream where it was.
  static bool IsBinary(const MemoryStream& stream);
  // All facets of the file, for the ASCII form (binary facets are read in place).
  static std::vector<Facet> ReadAsciiFacets(const MemoryStream& stream);
};

}  // namespace Orvanta::Common::Stl
