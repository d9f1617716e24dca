/*
 * Base of the importers: it owns the configuration of one import and leaves the reading to the
 * derived Import.
 */
#pragma once
#include <memory>

#include "import/importer/importer_config.h"

namespace Orvanta::Common {

class ImporterBase {
 public:
  explicit ImporterBase(ImporterConfig config) : _config(std::move(config)) {}
  // Virtual because CreateImporter returns derived importers through a unique_ptr to this base.
  virtual ~ImporterBase() = default;
  ImporterBase(const ImporterBase&) = delete;
  ImporterBase& operator=(const ImporterBase&) = delete;

  virtual ImportMeshResult Import();
  // ArgumentNullError naming "_config.InputStream", else "_config.MaterialDefault".
  void CheckConfigCommonPartAndThrow() const;
  const ImporterConfig& Config() const { return _config; }

 protected:
  ImporterConfig _config;
};

}  // namespace Orvanta::Common
