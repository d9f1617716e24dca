/*
 * Hands back two directory strings held in memory; Set replaces both together, and later calls
 * return the new ones.
 */
#pragma once
// Directories chosen by the test (usually a temporary directory).
#include <string>

#include "platform/app_files.h"

namespace Orvanta::Platform {

class FakeAppFiles final : public AppFiles {
 public:
  // Both directories are empty strings until Set is called.
  FakeAppFiles() = default;
  FakeAppFiles(std::string data, std::string cache)
      : data_(std::move(data)), cache_(std::move(cache)) {}
  std::string DataDirectory() const override { return data_; }
  std::string CacheDirectory() const override { return cache_; }
  void Set(std::string data, std::string cache) {
    data_ = std::move(data);
    cache_ = std::move(cache);
  }

 private:
  std::string data_;
  std::string cache_;
};

}  // namespace Orvanta::Platform
