#pragma once
// The embedded backend: one SQLite file (WAL) behind the pool of `Database`.
#include <filesystem>
#include <string>

#include "server/storage/database.h"
#include "server/storage/storage.h"

namespace Orvanta::Server {

class SqliteStorage : public Storage {
 public:
  SqliteStorage(const std::filesystem::path& file, size_t connections);

  std::string Snapshot() override;
  // The pool itself, for what only this backend has (tests that tamper with rows).
  Database& Pool() { return database_; }

 protected:
  void Work(bool write, const std::function<void(StorageSession&)>& work) override;

 private:
  Database database_;
};

}  // namespace Orvanta::Server
