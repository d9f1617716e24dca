#pragma once
// Runs one fuzz input through the importer factory; only the importers' own typed errors
// are expected, anything else escapes and is reported as a crash.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "import/import_error.h"
#include "import/importer/importer_factory.h"
#include "import/memory_stream.h"

namespace Orvanta::Common::Fuzz {

inline void ImportBytes(std::span<const uint8_t> bytes, FileType type) {
  static const auto material = std::make_shared<int>(0);
  try {
    auto importer = ImporterFactory::CreateImporter(
        ImporterConfig(std::make_shared<MemoryStream>(bytes), type, material));
    const ImportMeshResult result = importer->Import();
    // Every index of an accepted mesh names a vertex.
    if (result.MeshTriangles) {
      const size_t n = result.MeshVertices ? result.MeshVertices->size() : 0;
      for (int32_t i : *result.MeshTriangles) {
        if (i < 0 || static_cast<size_t>(i) >= n) __builtin_trap();
      }
    }
  } catch (const ImportError&) {
  }
}

}  // namespace Orvanta::Common::Fuzz
