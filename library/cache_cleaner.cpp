/*
 * Measures a directory tree and empties it except for the database files directly inside. Both
 * operations use the error_code forms of std::filesystem, so a failure that ends a walk is logged
 * and returned as nullopt or false. Whatever Clear removed before a failure stays removed.
 */
#include "library/cache_cleaner.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "core/log/log.h"
#include "store/arab.h"

namespace Orvanta::Library {
namespace fs = std::filesystem;
namespace {

void LogFailure(const std::error_code& error) {
  Log::Debug("获取文件大小失败" + error.message());
}

}  // namespace

// SQLite keeps recent commits in the "-wal" file, so deleting it while keeping the database could
// lose data.
bool CacheCleaner::IsDatabaseFile(const std::string& fileName) {
  const std::string db(Utilities::Arab::DatabaseName);
  return fileName == db || fileName == db + "-wal" || fileName == db + "-shm";
}

std::optional<uint64_t> CacheCleaner::DataSize(const std::string& directory) {
  std::error_code error;
  uint64_t total = 0;
  fs::recursive_directory_iterator it(directory, fs::directory_options::none, error);
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (!it->is_regular_file(error) || error) continue;
    const uintmax_t size = it->file_size(error);
    if (error) break;
    total += size;
  }
  if (error) {
    LogFailure(error);
    return std::nullopt;
  }
  return total;
}

bool CacheCleaner::Clear(const std::string& directory) {
  std::error_code error;
  // Listed first, removed after: removing while iterating may skip entries.
  std::vector<fs::directory_entry> entries;
  fs::directory_iterator it(directory, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) entries.push_back(*it);
  for (const fs::directory_entry& entry : entries) {
    // Catches a failed listing, so nothing is deleted then, and a failed removal from the previous
    // round before the next call overwrites the error.
    if (error) break;
    // A link is removed itself, never followed.
    const bool isDirectory = !entry.is_symlink(error) && entry.is_directory(error);
    if (error) break;
    // The name check applies to non-directories only; a subdirectory goes with everything in it.
    if (isDirectory)
      fs::remove_all(entry.path(), error);
    else if (!IsDatabaseFile(entry.path().filename().string()))
      fs::remove(entry.path(), error);
  }
  if (error) {
    LogFailure(error);
    return false;
  }
  return true;
}

}  // namespace Orvanta::Library
