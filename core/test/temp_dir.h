/*
 * Gives a test a scratch directory on disk that lives exactly as long as the object, so paths
 * taken from it must not be used afterwards.
 */
#pragma once
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Orvanta::Testing {

// A fresh directory, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "orvanta-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempDir() {
    // With an error code, a failed removal does not throw from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  // A file `name` in the directory holding `bytes`.
  std::filesystem::path Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::filesystem::path path = path_ / name;
    // The temporary stream closes at the end of this statement, before the path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace Orvanta::Testing
