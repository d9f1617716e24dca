#pragma once
#include <string>

namespace Orvanta::Platform {

class AppFiles {
 public:
  virtual ~AppFiles() = default;
  // Absolute paths of existing directories, without a trailing separator; empty when
  // the directory cannot be created.
  virtual std::string DataDirectory() const = 0;   // persistent app data (model cache, database)
  virtual std::string CacheDirectory() const = 0;  // may be cleared by the system
};

}  // namespace Orvanta::Platform
