/*
 * Holds the argument check that importers share and the factory that picks an importer by file
 * type.
 */
#include "import/importer/importer_base.h"

#include "import/import_error.h"
#include "import/importer/importer_factory.h"
#include "import/importer/ply_importer.h"
#include "import/importer/stl_importer.h"

namespace Orvanta::Common {

// Runs only when a derived class does not override it.
ImportMeshResult ImporterBase::Import() {
  throw ImportError("Should be implemented in base class of ImporterBase");
}

void ImporterBase::CheckConfigCommonPartAndThrow() const {
  if (!_config.InputStream) throw ArgumentNullError("_config.InputStream");
  if (!_config.MaterialDefault) throw ArgumentNullError("_config.MaterialDefault");
}

std::unique_ptr<ImporterBase> ImporterFactory::CreateImporter(ImporterConfig config) {
  switch (config.MeshFileType) {
    case FileType::STL:
      return std::make_unique<StlImporter>(std::move(config));
    case FileType::PLY:
      // Construction already parses the header, so a malformed file can throw here, before Import
      // is called.
      return std::make_unique<PlyImporter>(std::move(config));
    default:
      // UNKNOW, the default of ImporterConfig, ends here too.
      throw ImportError("The file type is not supported now");
  }
}

}  // namespace Orvanta::Common
