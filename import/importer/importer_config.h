#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "import/importer/coordinate_converter.h"
#include "import/importer/importer_types.h"
#include "import/memory_stream.h"
#include "import/mesh_types.h"

namespace Orvanta::Common {

// The input of one import.
struct ImporterConfig {
  ImporterConfig() = default;
  // The material is the display material mesh assembly will use; importers only require
  // that it is present.
  ImporterConfig(std::shared_ptr<MemoryStream> inputStream, FileType meshFileType,
                 std::shared_ptr<const void> materialDefault)
      : InputStream(std::move(inputStream)),
        MeshFileType(meshFileType),
        MaterialDefault(std::move(materialDefault)) {}

  std::shared_ptr<MemoryStream> InputStream;
  FileType MeshFileType = FileType::UNKNOW;
  std::shared_ptr<const void> MaterialDefault;
  std::string MeshName = "Unknow";
  CoordinateConverter Converter = CoordinateConverter::CreateDefaultConverter();
  std::string ID;
  static inline std::string NeedleHandleSuffix = "-handler";
};

// The output of one import; absent arrays are std::nullopt.
struct ImportMeshResult {
  std::optional<std::string> TissueID;
  std::optional<std::string> MeshName;
  std::optional<std::string> MeshModifiedName;
  std::optional<Vector3Array> MeshVertices;
  std::optional<Vector3Array> MeshNormals;
  std::optional<IndexArray> MeshTriangles;  // three vertex indices per triangle
  std::optional<Color32Array> MeshColors;
  std::optional<Color> MeshGlobalColor;
  Common::ObjectType ObjectType = Common::ObjectType::TRIMESH;
  float ObjectVolume = 0;
  int32_t TissueType = -1;
  int32_t level = 0;
};

}  // namespace Orvanta::Common
