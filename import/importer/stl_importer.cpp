/*
 * Reads the configured STL stream into one ImportMeshResult. The shared configuration check and
 * the file type test run first; the STL reader then calls back to convert points and normals while
 * it writes, and its single mesh is moved into the result.
 */
#include "import/importer/stl_importer.h"

#include "core/parallel/parallel.h"
#include "import/import_error.h"
#include "import/stl/importer.h"

namespace Orvanta::Common {

ImportMeshResult StlImporter::Import() {
  CheckConfigCommonPartAndThrow();
  if (_config.MeshFileType != FileType::STL) throw ImportError("_config.MeshFileType is not STL");

  const PointConversion positions(_config.Converter, true);
  const PointConversion directions(_config.Converter, false);
  // Converted and reversed while the reader writes the mesh, on the import threads.
  Stl::Importer::Finish finish;
  // The lambda refers to the two local conversions, so finish must not be used after this method
  // returns.
  finish.points = [&](Vector3* vertices, Vector3* normals, size_t n) {
    positions.InPlace(reinterpret_cast<float*>(vertices), n);
    directions.InPlace(reinterpret_cast<float*>(normals), n);
  };
  finish.reverseWinding = _config.Converter.NeedFlipWindingOrder;
  std::vector<Stl::STLResult> meshes = Stl::Importer::Import(
      *_config.InputStream, true, Stl::IndexFormat::UInt32, ParallelThreads(), finish);
  if (meshes.empty()) throw ImportError("The stl file is error");
  // The result has room for one mesh, so a file the reader split is refused rather than imported
  // in part.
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
