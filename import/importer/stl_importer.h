#pragma once
// Imports an STL file (binary or ASCII) as one welded, smooth-shaded mesh.
#include "import/importer/importer_base.h"

namespace Orvanta::Common {

class StlImporter : public ImporterBase {
 public:
  explicit StlImporter(ImporterConfig config) : ImporterBase(std::move(config)) {}
  ImportMeshResult Import() override;
};

}  // namespace Orvanta::Common
