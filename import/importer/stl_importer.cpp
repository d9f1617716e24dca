#include "import/importer/stl_importer.h"

#include <algorithm>
#include <array>

#include "import/import_error.h"
#include "import/stl/importer.h"

namespace Orvanta::Common {

ImportMeshResult StlImporter::Import() {
  CheckConfigCommonPartAndThrow();
  if (_config.MeshFileType != FileType::STL) throw ImportError("_config.MeshFileType is not STL");

  // Converted while welding: positions scaled by UnitRate, flagged axes negated (a factor
  // of -1 is exact), the winding reversed by reversing the whole index list.
  const CoordinateConverter& converter = _config.Converter;
  const std::array<int32_t, 3> index = converter.GetAxisOrderIndex();
  const bool flip[3] = {converter.NeedFlipX, converter.NeedFlipY, converter.NeedFlipZ};
  Stl::OutputFrame frame;
  for (int k = 0; k < 3; ++k) {
    frame.Axis[k] = index[static_cast<size_t>(k)];
    frame.PositionFactor[k] = flip[k] ? -converter.UnitRate : converter.UnitRate;
    frame.NormalFactor[k] = flip[k] ? -1.0f : 1.0f;
  }
  frame.ReverseIndices = converter.NeedFlipWindingOrder;
  std::vector<Stl::STLResult> meshes =
      Stl::Importer::Import(*_config.InputStream, true, Stl::IndexFormat::UInt32, frame);
  if (meshes.empty()) throw ImportError("The stl file is error");
  if (meshes.size() > 1) {
    throw ImportError("Stl has too many faces, not not support to separate the meshes");
  }
  Stl::STLResult& mesh = meshes.front();

  ImportMeshResult result;
  result.MeshName = _config.MeshName;
  result.MeshVertices = std::move(mesh.vertices);
  result.MeshNormals = std::move(mesh.normals);
  result.MeshTriangles = std::move(mesh.triangles);
  result.ObjectType = ObjectType::TRIMESH;
  result.TissueType = -1;
  result.ObjectVolume = 0;
  return result;
}

}  // namespace Orvanta::Common
