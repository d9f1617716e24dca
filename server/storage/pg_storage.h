#pragma once
// The PostgreSQL backend (libpqxx): the same schema and operations as the SQLite one,
// for several service nodes on one database. Writes take one transaction-wide advisory
// lock, so that they run one after another as SQLite's do (a count checked and a row
// added stay together), across every node.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "server/storage/schema.h"
#include "server/storage/storage.h"

namespace Orvanta::Server {

class PgStorage : public Storage {
 public:
  // Connects (throws std::runtime_error when it cannot) and creates or upgrades the schema.
  PgStorage(const std::string& url, size_t connections);
  ~PgStorage() override;

  std::string Snapshot() override;

 protected:
  void Work(bool write, const std::function<void(StorageSession&)>& work) override;

 private:
  struct Link;  // one connection to the server
  std::unique_ptr<Link> Take();
  void Give(std::unique_ptr<Link> link);

  std::string url_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<std::unique_ptr<Link>> idle_;
};

// Brings the database's schema up to `steps` on a connection of its own (tests).
void UpgradePgSchema(const std::string& url, std::span<const SchemaStep> steps);

// Whether a --database setting names a PostgreSQL database.
bool IsPostgresUrl(const std::string& url);

}  // namespace Orvanta::Server
