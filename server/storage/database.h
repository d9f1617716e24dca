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
#include <vector>

namespace Orvanta::Server {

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
  struct Lease {
    explicit Lease(Database& owner);
    ~Lease();
    Database& owner;
    SQLite::Database* db;
  };

  void CreateSchema(SQLite::Database& db);

  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<std::unique_ptr<SQLite::Database>> all_;
  std::vector<SQLite::Database*> idle_;
};

}  // namespace Orvanta::Server
