#include "server/storage/database.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <mutex>

namespace Orvanta::Server {
namespace {

constexpr const char* kSchema[] = {
    R"sql(CREATE TABLE IF NOT EXISTS users(
      id TEXT PRIMARY KEY,
      phone TEXT NOT NULL UNIQUE,
      name TEXT NOT NULL DEFAULT '',
      role TEXT NOT NULL DEFAULT '',
      departmentID TEXT NOT NULL DEFAULT '',
      logo TEXT NOT NULL DEFAULT '',
      age INTEGER NOT NULL DEFAULT 0,
      sex INTEGER NOT NULL DEFAULT 0,
      email TEXT NOT NULL DEFAULT '',
      companyName TEXT NOT NULL DEFAULT '',
      companyAddress TEXT NOT NULL DEFAULT '',
      loginCount INTEGER NOT NULL DEFAULT 0,
      createTime TEXT NOT NULL,
      passwordHash TEXT NOT NULL))sql",
    R"sql(CREATE TABLE IF NOT EXISTS sessions(
      tokenHash BLOB PRIMARY KEY,
      userId TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
      clientId TEXT NOT NULL,
      channel TEXT NOT NULL,
      softwareId TEXT NOT NULL,
      loginTime TEXT NOT NULL,
      createdAt INTEGER NOT NULL,
      expiresAt INTEGER NOT NULL))sql",
    "CREATE INDEX IF NOT EXISTS sessions_user ON sessions(userId)",
    R"sql(CREATE TABLE IF NOT EXISTS departments(
      id TEXT PRIMARY KEY,
      name TEXT NOT NULL,
      type TEXT NOT NULL,
      position INTEGER NOT NULL))sql",
    R"sql(CREATE TABLE IF NOT EXISTS studies(
      id INTEGER PRIMARY KEY,
      guid TEXT NOT NULL UNIQUE,
      ownerId TEXT NOT NULL,
      isDefault INTEGER NOT NULL DEFAULT 0,
      studyUID TEXT NOT NULL DEFAULT '',
      studyName TEXT NOT NULL DEFAULT '',
      patientUID TEXT NOT NULL DEFAULT '',
      patientName TEXT NOT NULL DEFAULT '',
      patientPinYin TEXT NOT NULL DEFAULT '',
      displayName TEXT NOT NULL DEFAULT '',
      patientBirthday TEXT NOT NULL DEFAULT '',
      patientSex INTEGER NOT NULL DEFAULT 0,
      checkDate TEXT NOT NULL DEFAULT '',
      createTime TEXT NOT NULL,
      createdAt INTEGER NOT NULL,
      height INTEGER NOT NULL DEFAULT 0,
      weight INTEGER NOT NULL DEFAULT 0,
      lesionInfo TEXT NOT NULL DEFAULT '',
      studyType INTEGER NOT NULL,
      surgeryType INTEGER NOT NULL DEFAULT 0,
      generateInfo TEXT NOT NULL DEFAULT '',
      coverImage TEXT NOT NULL DEFAULT '',
      sourceStudyId INTEGER))sql",
    "CREATE INDEX IF NOT EXISTS studies_owner ON studies(ownerId, studyType, createdAt)",
    R"sql(CREATE TABLE IF NOT EXISTS files(
      id TEXT PRIMARY KEY,
      studyGuid TEXT NOT NULL REFERENCES studies(guid) ON DELETE CASCADE,
      position INTEGER NOT NULL,
      displayName TEXT NOT NULL DEFAULT '',
      extension TEXT NOT NULL DEFAULT '',
      blob TEXT NOT NULL,
      uploadTime TEXT NOT NULL DEFAULT '',
      fileSize INTEGER NOT NULL DEFAULT 0,
      checksum TEXT NOT NULL DEFAULT '',
      groupType INTEGER NOT NULL DEFAULT 0,
      tissueType INTEGER NOT NULL DEFAULT 0,
      level INTEGER NOT NULL DEFAULT 0,
      color TEXT,
      volume REAL NOT NULL DEFAULT 0,
      prosthesisInfo TEXT,
      lesionInfo TEXT))sql",
    "CREATE INDEX IF NOT EXISTS files_study ON files(studyGuid, position)",
    "CREATE INDEX IF NOT EXISTS files_blob ON files(blob)",
    R"sql(CREATE TABLE IF NOT EXISTS tissue_changes(
      userId TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
      studyGuid TEXT NOT NULL REFERENCES studies(guid) ON DELETE CASCADE,
      body TEXT NOT NULL,
      PRIMARY KEY(userId, studyGuid)))sql",
    R"sql(CREATE TABLE IF NOT EXISTS overlays(
      userId TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
      studyGuid TEXT NOT NULL REFERENCES studies(guid) ON DELETE CASCADE,
      body TEXT NOT NULL,
      PRIMARY KEY(userId, studyGuid)))sql",
    R"sql(CREATE TABLE IF NOT EXISTS default_formulas(
      type TEXT NOT NULL,
      formula TEXT NOT NULL,
      position INTEGER NOT NULL,
      PRIMARY KEY(type, position)))sql",
    R"sql(CREATE TABLE IF NOT EXISTS formulas(
      id TEXT PRIMARY KEY,
      userId TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
      type TEXT NOT NULL,
      formula TEXT NOT NULL,
      isDefault INTEGER NOT NULL,
      seq INTEGER NOT NULL))sql",
    "CREATE INDEX IF NOT EXISTS formulas_user ON formulas(userId, type, seq)",
    R"sql(CREATE TABLE IF NOT EXISTS feedback(
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      userId TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
      reason TEXT NOT NULL,
      createTime TEXT NOT NULL))sql",
    R"sql(CREATE TABLE IF NOT EXISTS attempts(
      seq INTEGER PRIMARY KEY AUTOINCREMENT,
      scope TEXT NOT NULL,
      key TEXT NOT NULL,
      at INTEGER NOT NULL))sql",
    "CREATE INDEX IF NOT EXISTS attempts_key ON attempts(scope, key, at)",
    "CREATE INDEX IF NOT EXISTS attempts_at ON attempts(scope, at)",
    R"sql(CREATE TABLE IF NOT EXISTS sms_codes(
      phone TEXT PRIMARY KEY,
      keyedDigest BLOB NOT NULL,
      expiresAt INTEGER NOT NULL,
      wrongTries INTEGER NOT NULL))sql",
    R"sql(CREATE TABLE IF NOT EXISTS meta(
      key TEXT PRIMARY KEY,
      value TEXT NOT NULL))sql",
};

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
  CreateSchema(*all_.front()->db);
  for (size_t i = 1; i < connections; ++i) all_.push_back(std::make_unique<Connection>(Open(file)));
  for (auto& connection : all_) idle_.push_back(connection.get());
}

Database::~Database() = default;

void Database::CreateSchema(SQLite::Database& db) {
  SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
  for (const char* statement : kSchema) db.exec(statement);
  transaction.commit();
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
