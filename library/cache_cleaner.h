#pragma once
// The clear-cache action of the user's page: the size of everything below the app's
// data directory, and its removal except the local database.
#include <cstdint>
#include <optional>
#include <string>

namespace Orvanta::Library {

class CacheCleaner {
 public:
  // The database files kept, by file name: "Orvanta.db" and its "-wal" and "-shm".
  static bool IsDatabaseFile(const std::string& fileName);

  // Bytes of all files below `directory`, recursively. A file-system error stops the
  // walk: the diagnostic line "获取文件大小失败" + the error text, and nullopt.
  static std::optional<uint64_t> DataSize(const std::string& directory);

  // Deletes every subdirectory of `directory` with its content and every file directly
  // in it but the database files. A file-system error stops the walk as above; returns
  // false then.
  static bool Clear(const std::string& directory);
};

}  // namespace Orvanta::Library
