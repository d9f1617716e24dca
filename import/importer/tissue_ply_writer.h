#pragma once
// Writes a tissue model as PLY with the elements and properties the tissue importer reads:
// vertex (x, y, z; nx, ny, nz; red, green, blue, alpha), face (list uchar int
// vertex_indices), g_type (uchar type), g_volume (float volume), g_color (uchar red,
// green, blue, alpha) and g_tissue_type (uchar TissueType).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <vector>

#include "import/importer/importer_types.h"
#include "import/mesh_types.h"
#include "import/ply/ply_file.h"

namespace Orvanta::Common {

// Coordinates in the file's frame (millimetres); the importer converts them on reading.
struct TissuePlyModel {
  std::vector<Vector3> Positions;
  std::vector<Vector3> Normals;    // empty, or one per position
  std::vector<Color32> Colors;     // empty, or one per position
  std::vector<int32_t> Triangles;  // three position indices per face
  std::optional<Common::ObjectType> ObjectType;
  std::optional<float> Volume;
  std::optional<Color32> GlobalColor;
  std::optional<uint8_t> TissueType;
};

class TissuePlyWriter {
 public:
  // The PLY file of the model; std::invalid_argument for inconsistent arrays or indices.
  static PlyFile Build(const TissuePlyModel& model);
  static void Write(const TissuePlyModel& model, std::ostream& output, PlyFormat format);
  static std::vector<uint8_t> ToBytes(const TissuePlyModel& model, PlyFormat format);
  // Written whole or not at all (temporary file renamed over the target).
  static void WriteFile(const TissuePlyModel& model, const std::filesystem::path& path,
                        PlyFormat format);
};

}  // namespace Orvanta::Common
