#pragma once
// The model files of the demo studies: tissue PLY files with the tissue elements the
// app reads (vertex, face, g_type, g_volume, g_color, g_tissue_type), needle and fibre
// PLY files, and STL files.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "import/ply/ply_types.h"
#include "server/demo/mesh.h"

namespace Orvanta::Server::Demo {

// ObjectType values of the files.
enum class Kind : uint8_t {
  TriMesh = 0,
  Needle = 1,
  Fiber = 2,
  Tumor = 3,
  Face = 4,
  Prosthesis = 5
};

struct TissueTags {
  Kind kind = Kind::TriMesh;
  float volumeCm3 = 0;
  std::optional<Rgba> globalColor;
  uint8_t tissueType = 0;
};

using Bytes = std::vector<uint8_t>;

Bytes TissuePly(const Mesh& mesh, const TissueTags& tags, Common::PlyFormat format);
// Needles as vertex pairs (entry, target), one colour per vertex.
Bytes NeedlePly(const std::vector<std::pair<Vec3, Vec3>>& needles, const Rgba& color,
                Common::PlyFormat format);
// Polylines, each followed by a marker vertex at the origin with alpha 0; colours show
// the local direction.
Bytes FiberPly(const std::vector<std::vector<Vec3>>& lines, const TissueTags& tags,
               Common::PlyFormat format);
Bytes StlBinary(const Mesh& mesh, const std::string& name);
Bytes StlAscii(const Mesh& mesh, const std::string& name);

}  // namespace Orvanta::Server::Demo
