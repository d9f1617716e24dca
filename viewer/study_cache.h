#pragma once
// The device cache of model files: one directory per study under the persistent data
// directory, named by the study GUID, holding one file per descriptor, named by its id.
// Files are whole or absent: each is written to a temporary name beside it, flushed and
// renamed into place, so a crash never leaves a half file under a descriptor's name.
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/buffer/byte_buffer.h"
#include "net/records/tissue_file_info.h"

namespace Orvanta::Common {

// A GUID or file id from the service that cannot serve as a directory or file name.
class BadNameError : public std::runtime_error {
 public:
  explicit BadNameError(const std::string& name);
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

// A cached file that is missing or cannot be read.
class CacheReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class StudyCache {
 public:
  explicit StudyCache(std::filesystem::path dataDirectory);

  // Throws BadNameError unless the study GUID and every descriptor id are plain names
  // (one entry inside a directory: no separator, no dot segment, no control character,
  // at most 255 bytes).
  static void CheckNames(const DOs::TissueFileInfo& info);

  std::filesystem::path Directory(const std::string& guid) const;
  // True when the study's directory holds a file for every id (existence is the only
  // test).
  bool Contains(const std::string& guid, const std::vector<std::string>& ids) const;
  // Deletes the study's directory with everything in it and creates it empty.
  void Recreate(const std::string& guid) const;
  // Deletes the study's directory (after a failed batch).
  void Remove(const std::string& guid) const;

  // Temporary file, flush, rename over `dir / name`. Throws std::system_error.
  static void WriteWhole(const std::filesystem::path& dir, const std::string& name,
                         std::span<const uint8_t> bytes);
  // Opens the file for reading only and maps or reads it (ByteBuffer::FromFile: no copy,
  // no zero fill); throws CacheReadError when it is missing, not a regular file, cannot be
  // read, or changes size while it is read.
  static ByteBuffer ReadWhole(const std::filesystem::path& file);

 private:
  std::filesystem::path root_;
};

}  // namespace Orvanta::Common
