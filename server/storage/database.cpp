#include "server/storage/database.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <mutex>

namespace Orvanta::Server {
namespace {

std::unique_ptr<SQLite::Database> Open(const std::filesystem::path& file) {
  auto db = std::make_unique<SQLite::Database>(
      file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX, 10000);
  db->exec("PRAGMA journal_mode=WAL");
  db->exec("PRAGMA synchronous=NORMAL");
  db->exec("PRAGMA foreign_keys=ON");
  return db;
}

}  // namespace

// The idle prepared statements of one connection, by SQL text. Only the thread that
// holds the connection's lease touches it.
class StatementCache {
 public:
  explicit StatementCache(SQLite::Database& db) : db_(db) {}

  SQLite::Database& Db() const { return db_; }

  std::unique_ptr<SQLite::Statement> Take(const std::string& sql) {
    const auto it = idle_.find(sql);
    if (it == idle_.end() || it->second.empty())
      return std::make_unique<SQLite::Statement>(db_, sql);
    std::unique_ptr<SQLite::Statement> statement = std::move(it->second.back());
    it->second.pop_back();
    return statement;
  }

  void Give(const std::string& sql, std::unique_ptr<SQLite::Statement> statement) {
    // The service's SQL texts are a fixed set; the cap only guards against a mistake.
    if (idle_.size() >= kMaxTexts && idle_.find(sql) == idle_.end()) return;
    auto& list = idle_[sql];
    if (list.size() < kMaxPerText) list.push_back(std::move(statement));
  }

 private:
  static constexpr size_t kMaxTexts = 512;
  static constexpr size_t kMaxPerText = 4;
  SQLite::Database& db_;
  std::unordered_map<std::string, std::vector<std::unique_ptr<SQLite::Statement>>> idle_;
};

namespace {
// The cache of the connection the calling thread holds, if any.
thread_local StatementCache* tCurrent = nullptr;
}  // namespace

struct Database::Connection {
  explicit Connection(std::unique_ptr<SQLite::Database> d) : db(std::move(d)), cache(*db) {}
  std::unique_ptr<SQLite::Database> db;
  StatementCache cache;  // declared after db: statements are finalised before it closes
};

Prepared::Prepared(SQLite::Database& db, const std::string& sql) {
  if (tCurrent != nullptr && &tCurrent->Db() == &db) {
    cache_ = tCurrent;
    sql_ = sql;
    statement_ = cache_->Take(sql_);
  } else {
    statement_ = std::make_unique<SQLite::Statement>(db, sql);
  }
}

Prepared::~Prepared() {
  if (cache_ == nullptr) return;
  try {
    statement_->reset();
    statement_->clearBindings();
  } catch (const SQLite::Exception&) {
    return;  // a statement that cannot be reset is not reused
  }
  cache_->Give(sql_, std::move(statement_));
}

Database::Database(const std::filesystem::path& file, size_t connections) {
  // SQLite's memory statistics take one process-wide lock on every allocation, which
  // concurrent readers then queue on. Only possible before SQLite starts.
  static std::once_flag quiet;
  std::call_once(quiet, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
  if (connections == 0) connections = 1;
  all_.push_back(std::make_unique<Connection>(Open(file)));
  ::chmod(file.c_str(), 0600);
  UpgradeSqliteSchema(*all_.front()->db);
  for (size_t i = 1; i < connections; ++i) all_.push_back(std::make_unique<Connection>(Open(file)));
  for (auto& connection : all_) idle_.push_back(connection.get());
}

Database::~Database() = default;

namespace {
class SqliteSchemaLink final : public SchemaLink {
 public:
  explicit SqliteSchemaLink(SQLite::Database& db) : db_(db) {}
  SqlDialect Dialect() const override { return SqlDialect::Sqlite; }
  void InTransaction(const std::function<void()>& fn) override {
    // IMMEDIATE takes the file's write lock up front, as every writer does.
    SQLite::Transaction transaction(db_, SQLite::TransactionBehavior::IMMEDIATE);
    fn();
    transaction.commit();
  }
  void Exec(const std::string& sql) override { db_.exec(sql); }
  std::optional<int64_t> QueryInt(const std::string& sql) override {
    SQLite::Statement q(db_, sql);
    if (!q.executeStep()) return std::nullopt;
    return q.getColumn(0).getInt64();
  }

 private:
  SQLite::Database& db_;
};
}  // namespace

void UpgradeSqliteSchema(SQLite::Database& db, std::span<const SchemaStep> steps) {
  SqliteSchemaLink link(db);
  UpgradeSchema(link, steps);
}

Database::Lease::Lease(Database& o) : owner(o), outer(tCurrent) {
  {
    std::unique_lock lock(owner.mutex_);
    owner.available_.wait(lock, [&] { return !owner.idle_.empty(); });
    connection = owner.idle_.back();
    owner.idle_.pop_back();
  }
  db = connection->db.get();
  tCurrent = &connection->cache;
}

Database::Lease::~Lease() {
  tCurrent = outer;
  {
    std::lock_guard lock(owner.mutex_);
    owner.idle_.push_back(connection);
  }
  owner.available_.notify_one();
}

}  // namespace Orvanta::Server
