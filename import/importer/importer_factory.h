#pragma once
#include <memory>

#include "import/importer/importer_base.h"

namespace Orvanta::Common {

class ImporterFactory {
 public:
  // STL: StlImporter; PLY: PlyImporter (which parses the header here); else ImportError
  // "The file type is not supported now".
  static std::unique_ptr<ImporterBase> CreateImporter(ImporterConfig config);
};

}  // namespace Orvanta::Common
