#include "import/importer/stl_importer.h"

#include <algorithm>
#include <utility>

#include "import/import_error.h"
#include "import/parallel.h"
#include "import/stl/importer.h"

namespace Orvanta::Common {

ImportMeshResult StlImporter::Import() {
  CheckConfigCommonPartAndThrow();
  if (_config.MeshFileType != FileType::STL) throw ImportError("_config.MeshFileType is not STL");

  std::vector<Stl::STLResult> meshes =
      Stl::Importer::Import(*_config.InputStream, true, Stl::IndexFormat::UInt32);
  if (meshes.empty()) throw ImportError("The stl file is error");
  if (meshes.size() > 1) {
    throw ImportError("Stl has too many faces, not not support to separate the meshes");
  }
  Stl::STLResult& mesh = meshes.front();
  const PointConversion positions(_config.Converter, true);
  const PointConversion directions(_config.Converter, false);
  // Large meshes are converted and reversed in ranges on the import threads.
  constexpr size_t kRange = 16384;
  const size_t parts = 2 * ParallelThreads();
  const auto convert = [parts](const PointConversion& conversion, std::vector<Vector3>& points) {
    ParallelRanges(points.size(), parts, kRange, [&](size_t begin, size_t end) {
      conversion.InPlace(reinterpret_cast<float*>(points.data() + begin), end - begin);
    });
  };
  convert(positions, mesh.vertices);
  convert(directions, mesh.normals);
  if (_config.Converter.NeedFlipWindingOrder) {
    // Swaps the first half with the mirrored second half.
    std::vector<int32_t>& tri = mesh.triangles;
    const size_t n = tri.size();
    ParallelRanges(n / 2, parts, kRange, [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) std::swap(tri[i], tri[n - 1 - i]);
    });
  }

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
