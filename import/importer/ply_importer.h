#pragma once
// Imports a tissue PLY file: vertices, normals, colours, faces and the tissue elements
// "g_type", "g_volume", "g_color" and "g_tissue_type".
#include <array>
#include <map>
#include <memory>
#include <string>

#include "import/importer/importer_base.h"
#include "import/ply/ply_file.h"

namespace Orvanta::Common {

// Names under which the importer keeps its requested groups.
namespace PlyDataKey {
inline constexpr const char* DataType = "DataType";
inline constexpr const char* Volume = "Volume";
inline constexpr const char* Vertices = "Vertices";
inline constexpr const char* Normals = "Normals";
inline constexpr const char* Faces = "Faces";
inline constexpr const char* Colors = "Colors";
inline constexpr const char* GlobalColor = "GlobalColor";
inline constexpr const char* TissueType = "TissueType";
}  // namespace PlyDataKey

class PlyImporter : public ImporterBase {
 public:
  // Parses the header of the configuration's stream (a malformed header throws here).
  explicit PlyImporter(ImporterConfig config);
  ImportMeshResult Import() override;

  // The parsed file: format and elements, for callers that report them.
  PlyFile& File() { return _plyFile; }

 private:
  // Each group the importer reads, or null where the file lacks it.
  void RequestGroups();

  PlyFile _plyFile;
  std::array<int32_t, 3> _axisOrderIndex;
  std::map<std::string, std::shared_ptr<PlyData>> _dictPlyData;
};

}  // namespace Orvanta::Common
