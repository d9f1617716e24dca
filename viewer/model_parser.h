#pragma once
// Model file bytes to displayable objects: the importer by file type, the descriptor's
// tissue data and the user's saved edit on the result, then one record per object.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/material.h"
#include "import/importer/importer_config.h"
#include "net/records/tissue_file_info.h"
#include "viewer/mesh_data.h"

namespace Orvanta::Common {

// A model file that could not be turned into objects, named by its tissue.
class MeshLoadError : public std::runtime_error {
 public:
  MeshLoadError(std::string tissue, const std::string& reason);
  const std::string& Tissue() const { return tissue_; }
  const std::string& Reason() const { return reason_; }

 private:
  std::string tissue_, reason_;
};

// True when the list exists and has exactly four entries.
bool IsRGBAList(const std::optional<std::vector<int32_t>>& colorList);

class ModelParser {
 public:
  explicit ModelParser(std::shared_ptr<Engine::Material> material);

  // Imports the descriptor's fileData (PLY when the extension is ".PLY" in any case, STL
  // otherwise). Throws MeshLoadError for any import error.
  ImportMeshResult LoadMeshData(const DOs::TissueFileDescriptor& fileDescriptor) const;
  // One record per object; the result's arrays are moved into the records. Throws
  // MeshLoadError for an odd needle vertex count.
  std::vector<MeshData> ParseMeshData(ImportMeshResult& meshResult) const;

  const std::shared_ptr<Engine::Material>& material() const { return material_; }

 private:
  std::vector<MeshData> ParseTriMesh(ImportMeshResult& r) const;
  std::vector<MeshData> ParsePunctureNeedle(ImportMeshResult& r) const;
  std::vector<MeshData> ParseFiber(ImportMeshResult& r) const;
  std::vector<MeshData> ParseFace(ImportMeshResult& r) const;

  std::shared_ptr<Engine::Material> material_;
};

}  // namespace Orvanta::Common
