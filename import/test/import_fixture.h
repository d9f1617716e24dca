/*
 * Builds inputs for importer tests: paths under the fixture directory named by
 * ORVANTA_IMPORT_FIXTURES, and configurations over a stream or over bytes wrapped in one.
 */
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "import/importer/importer_config.h"
#include "import/memory_stream.h"

namespace Orvanta::Common::Testing {

inline std::filesystem::path FixturePath(const std::string& name) {
  return std::filesystem::path(ORVANTA_IMPORT_FIXTURES) / name;
}

// The int just makes the pointer non-null; its value carries no meaning.
inline std::shared_ptr<const void> Material() {
  return std::make_shared<int>(1);
}

inline ImporterConfig Config(std::shared_ptr<MemoryStream> stream, FileType type) {
  return ImporterConfig(std::move(stream), type, Material());
}

inline ImporterConfig Config(const std::vector<uint8_t>& bytes, FileType type) {
  return Config(std::make_shared<MemoryStream>(bytes), type);
}

}  // namespace Orvanta::Common::Testing
