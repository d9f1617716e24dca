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
  // Large meshes are converted and reversed in one round of ranges on the import threads:
  // range k converts its share of the vertices and normals and swaps its share of the
  // index pairs (the first half with the mirrored second half).
  std::vector<int32_t>& tri = mesh.triangles;
  const size_t points = mesh.vertices.size(), n = tri.size();
  const bool reverse = _config.Converter.NeedFlipWindingOrder;
  const size_t pairs = reverse ? n / 2 : 0;
  const size_t ranges =
      std::max<size_t>(1, std::min(2 * ParallelThreads(), std::max(points, pairs) / 16384));
  ParallelFor(ranges, [&](size_t k) {
    const auto share = [&](size_t total) {
      return std::pair{total * k / ranges, total * (k + 1) / ranges};
    };
    const auto [p0, p1] = share(points);
    positions.InPlace(reinterpret_cast<float*>(mesh.vertices.data() + p0), p1 - p0);
    directions.InPlace(reinterpret_cast<float*>(mesh.normals.data() + p0), p1 - p0);
    const auto [i0, i1] = share(pairs);
    for (size_t i = i0; i < i1; ++i) std::swap(tri[i], tri[n - 1 - i]);
  });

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
