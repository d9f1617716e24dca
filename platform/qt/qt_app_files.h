#pragma once
// Directories under QStandardPaths: AppDataLocation for data, CacheLocation for the
// cache. Created on first use.
#include "platform/app_files.h"

namespace Orvanta::Platform {

class QtAppFiles final : public AppFiles {
 public:
  std::string DataDirectory() const override;
  std::string CacheDirectory() const override;
};

}  // namespace Orvanta::Platform
