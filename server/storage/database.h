#pragma once
// The service's one SQLite database (WAL mode) behind a small pool of connections:
// readers run side by side, writers take the write lock up front (BEGIN IMMEDIATE) so
// that concurrent writers wait instead of failing. SQL only ever takes bound
// parameters.
#include <SQLiteCpp/SQLiteCpp.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/storage/schema.h"

namespace Orvanta::Server {

class StatementCache;

// A statement of a fixed SQL text. On a connection of the pool it is prepared once and
// reused (parsing costs more than most of the service's queries); it comes back reset
// and with its bindings cleared. Elsewhere it is prepared for this use only.
class Prepared {
 public:
  Prepared(SQLite::Database& db, const std::string& sql);
  ~Prepared();
  Prepared(const Prepared&) = delete;
  Prepared& operator=(const Prepared&) = delete;

  SQLite::Statement& operator*() { return *statement_; }
  SQLite::Statement* operator->() { return statement_.get(); }

 private:
  StatementCache* cache_ = nullptr;
  std::string sql_;
  std::unique_ptr<SQLite::Statement> statement_;
};

// Brings the file's schema up to `steps` (the service's own by default).
void UpgradeSqliteSchema(SQLite::Database& db, std::span<const SchemaStep> steps = SchemaSteps());

class Database {
 public:
  explicit Database(const std::filesystem::path& file, size_t connections = 8);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs fn(SQLite::Database&) on a pooled connection.
  template <class F>
  auto Read(F&& fn) {
    Lease lease(*this);
    return fn(*lease.db);
  }

  // Runs fn(SQLite::Database&) inside one immediate transaction, committed when fn
  // returns and rolled back when it throws.
  template <class F>
  auto Write(F&& fn) {
    Lease lease(*this);
    SQLite::Transaction transaction(*lease.db, SQLite::TransactionBehavior::IMMEDIATE);
    if constexpr (std::is_void_v<decltype(fn(*lease.db))>) {
      fn(*lease.db);
      transaction.commit();
    } else {
      auto result = fn(*lease.db);
      transaction.commit();
      return result;
    }
  }

 private:
  struct Connection;
  // Holds one connection for the calling thread; its statements are the ones that
  // Prepared reuses while the lease lasts.
  struct Lease {
    explicit Lease(Database& owner);
    ~Lease();
    Database& owner;
    Connection* connection;
    SQLite::Database* db;
    StatementCache* outer;
  };

  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<std::unique_ptr<Connection>> all_;
  std::vector<Connection*> idle_;
};

}  // namespace Orvanta::Server
