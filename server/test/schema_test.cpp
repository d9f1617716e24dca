// The schema brought up to date at start-up, on the SQLite file and (with
// ORVANTA_TEST_POSTGRES) on PostgreSQL: old databases keep their rows, steps apply once
// and whole, and a database of a newer service is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <pqxx/pqxx>
#include <random>
#include <thread>

#include "server/storage/pg_storage.h"
#include "server/storage/schema.h"
#include "server/storage/sqlite_storage.h"
#include "server/test/legacy_schema.h"
#include "server/test/server_fixture.h"

namespace Orvanta::Server::Testing {
namespace {

// An empty url_ means SQLite; the helpers branch on it through Pg(), so one set of tests covers
// both databases. Exec and Count open a connection of their own and close it on return, so they
// see only committed state and hold no lock while a storage is in use.
class SchemaUpgrade : public ::testing::Test {
 protected:
  void SetUp() override {
    url_ = TestDatabaseUrl();
    // On PostgreSQL dir_ stays empty, which is how TearDown knows there is no directory to remove.
    // The process id and the random number keep test programs running side by side out of each
    // other's files.
    if (Pg()) return;
    std::random_device random;
    dir_ = std::filesystem::temp_directory_path() /
           ("orvanta-schema-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  bool Pg() const { return !url_.empty(); }
  SqlDialect Dialect() const { return Pg() ? SqlDialect::Postgres : SqlDialect::Sqlite; }
  std::filesystem::path File() const { return dir_ / "orvanta-server.db"; }

  // Constructing either storage brings the schema up to date, so a test can call Open() for that
  // effect alone and drop the result.
  std::unique_ptr<Storage> Open() {
    if (Pg()) return std::make_unique<PgStorage>(url_, 2);
    return std::make_unique<SqliteStorage>(File(), 2);
  }

  // Statements in one transaction on a connection of the test's own.
  void Exec(const std::vector<std::string>& statements) {
    if (Pg()) {
      pqxx::connection c(url_);
      pqxx::work tx(c);
      // If a statement throws, commit is not reached and the destructor of the transaction rolls
      // everything back, here and in the SQLite branch.
      for (const std::string& s : statements) tx.exec(s);
      tx.commit();
    } else {
      SQLite::Database db(File(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
      SQLite::Transaction tx(db);
      for (const std::string& s : statements) db.exec(s);
      tx.commit();
    }
  }

  int64_t Count(const std::string& sql) {
    if (Pg()) {
      pqxx::connection c(url_);
      pqxx::nontransaction tx(c);
      return tx.exec(sql)[0][0].as<int64_t>();
    }
    // Read-only, so a query on a database that was never created throws instead of leaving an
    // empty file behind.
    SQLite::Database db(File(), SQLite::OPEN_READONLY);
    SQLite::Statement q(db, sql);
    q.executeStep();
    return q.getColumn(0).getInt64();
  }
  int64_t Version() { return Count("SELECT version FROM schema_version"); }

  void Upgrade(std::span<const SchemaStep> steps) {
    if (Pg()) return UpgradePgSchema(url_, steps);
    // The last argument is the busy timeout in milliseconds. When several threads upgrade one
    // file, a connection that finds it locked retries for up to ten seconds instead of failing at
    // once.
    SQLite::Database db(File(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, 10000);
    UpgradeSqliteSchema(db, steps);
  }

  // Two bytes as a literal of the dialect.
  std::string Bytes12() const { return Pg() ? "'\\x0102'::bytea" : "X'0102'"; }

  std::string url_;
  std::filesystem::path dir_;
};

// Builds the old tables by hand, with no schema_version, and puts exactly one row in each of the
// eight, so a lost or doubled row shows as a count other than 1.
TEST_F(SchemaUpgrade, DatabaseFromBeforeTheVersionTableKeepsEveryRow) {
  std::vector<std::string> legacy;
  for (const char* statement : LegacyTables(Dialect())) legacy.emplace_back(statement);
  legacy.insert(
      legacy.end(),
      {"INSERT INTO users(id, phone, name, createTime, passwordHash) VALUES('u1', "
       "'13900000001', '王医生', '2026-01-02 03:04:05', 'hash')",
       "INSERT INTO sessions(tokenHash, userId, clientId, channel, softwareId, loginTime, "
       "createdAt, expiresAt) VALUES(" +
           Bytes12() + ", 'u1', 'c', '0', 'Orvanta', '2026-01-02 03:04:05', 1, 4000000000000000)",
       "INSERT INTO studies(id, guid, ownerId, patientName, createTime, createdAt, studyType) "
       "VALUES(7, 'g7', 'u1', '张三', '2026-01-02 03:04:05', 5, 2)",
       "INSERT INTO files(id, studyGuid, position, blob, volume) VALUES('f1', 'g7', 0, 'abc', "
       "1.5)",
       "INSERT INTO feedback(userId, reason, createTime) VALUES('u1', 'first', '2026-01-02 "
       "03:04:05')",
       "INSERT INTO attempts(scope, key, at) VALUES('login', '13900000001', 9)",
       "INSERT INTO sms_codes(phone, keyedDigest, expiresAt, wrongTries) VALUES('13900000001', " +
           Bytes12() + ", 4000000000000000, 1)",
       "INSERT INTO meta(key, value) VALUES('demo', '1')"});
  Exec(legacy);
  const char* const tables[] = {"users",    "sessions", "studies",   "files",
                                "feedback", "attempts", "sms_codes", "meta"};

  for (int start = 0; start < 2; ++start) {  // the second start finds nothing to do
    std::unique_ptr<Storage> storage = Open();
    EXPECT_EQ(Version(), LatestSchemaVersion());
    for (const char* table : tables)
      EXPECT_EQ(Count(std::string("SELECT count(*) FROM ") + table), 1) << table;
    // A failing ASSERT in this lambda leaves only the lambda, and the rest of the test still runs.
    storage->Read([&](StorageSession& s) {
      ASSERT_TRUE(s.UserById("u1").has_value());
      EXPECT_EQ(s.UserById("u1")->info.name, "王医生");
      // {1, 2} are the two bytes that Bytes12() wrote as tokenHash, and the row's expiresAt of
      // 4000000000000000 lies far above the 100 passed here.
      EXPECT_EQ(s.SessionUser({1, 2}, 100).value_or(""), "u1") << "still signed in";
      ASSERT_EQ(s.Studies("u1", {}).size(), 1u);
      EXPECT_EQ(s.Files("g7").size(), 1u);
      ASSERT_TRUE(s.SmsCodeOf("13900000001").has_value());
      EXPECT_EQ(s.SmsCodeOf("13900000001")->wrongTries, 1);
      EXPECT_TRUE(s.Seeded("demo"));
    });
    if (start == 0) {
      // New rows after the old ones: the keys keep counting.
      storage->Write(
          [&](StorageSession& s) { s.AddFeedback("u1", "second", "2026-01-03 00:00:00"); });
      // Removing the old row brings feedback back to one row, so the count of 1 also holds in the
      // second round.
      Exec({"DELETE FROM feedback WHERE reason = 'first'"});
    }
  }
  // The old row took the first key of an empty table. An id above 1 shows that the upgrade carried
  // the counter on and did not begin again at 1.
  EXPECT_EQ(Count("SELECT count(*) FROM feedback WHERE reason = 'second' AND id > 1"), 1);
}

TEST_F(SchemaUpgrade, DatabaseOfANewerServiceIsRefusedAndLeftAlone) {
  // Creates a current schema and closes the storage before the version is changed from outside.
  Open().reset();
  // One above the latest is the smallest version that must be refused.
  Exec({"UPDATE schema_version SET version = " + std::to_string(LatestSchemaVersion() + 1)});
  try {
    Open();
    FAIL() << "started on a newer database";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("newer than this orvanta-server knows"), std::string::npos)
        << e.what();
  }
  // Still one above the latest: the refused start did not write its own version over the newer
  // one.
  EXPECT_EQ(Version(), LatestSchemaVersion() + 1);
}

TEST_F(SchemaUpgrade, MissingStepsApplyOnceInOrderAndAFailedStepLeavesNoTrace) {
  // Step 3 is built to break halfway: its first insert is valid, its second names a table that
  // does not exist.
  const std::vector<SchemaStep> steps = {
      {1, {"CREATE TABLE t(a INTEGER NOT NULL)"}},
      {2, {"ALTER TABLE t ADD COLUMN b TEXT", "INSERT INTO t(a, b) VALUES(1, 'x')"}},
      {3, {"INSERT INTO t(a, b) VALUES(2, 'y')", "INSERT INTO no_such_table VALUES(1)"}},
  };
  // A shorter span plays the part of an older program that knows fewer steps.
  Upgrade(std::span(steps).first(1));
  EXPECT_EQ(Version(), 1);
  Upgrade(std::span(steps).first(2));
  // Running step 2 again would throw on the column b that already exists.
  Upgrade(std::span(steps).first(2));  // applied already: nothing runs twice
  EXPECT_EQ(Version(), 2);
  EXPECT_EQ(Count("SELECT count(*) FROM t WHERE b = 'x'"), 1);

  EXPECT_ANY_THROW(Upgrade(steps));
  EXPECT_EQ(Version(), 2) << "the failed step is not recorded";
  // Only (1, 'x') may remain. A count of 2 would mean that (2, 'y') outlived the failure of its
  // step.
  EXPECT_EQ(Count("SELECT count(*) FROM t"), 1) << "nor is any of its statements kept";
}

TEST_F(SchemaUpgrade, NodesStartingTogetherApplyEachStepOnce) {
  // Neither statement may run twice: the table exists after the first, and the row would
  // be counted twice.
  const std::vector<SchemaStep> steps = {
      {1, {"CREATE TABLE t(a INTEGER NOT NULL)"}},
      {2, {"INSERT INTO t(a) VALUES(1)"}},
  };
  // One slot per thread, so the threads need no lock. The exception is stored because one that
  // escapes a thread's function would end the whole test program.
  std::exception_ptr failed[4];
  std::vector<std::thread> nodes;
  // f refers to the array element itself, so the reference captured by the lambda stays valid
  // after this round of the loop.
  for (auto& f : failed)
    nodes.emplace_back([&] {
      try {
        Upgrade(steps);
      } catch (...) {
        f = std::current_exception();
      }
    });
  // The slots may be read only after every thread has been joined.
  for (std::thread& t : nodes) t.join();
  for (const auto& f : failed) EXPECT_FALSE(f);
  EXPECT_EQ(Count("SELECT count(*) FROM t"), 1);
  EXPECT_EQ(Version(), 2);
}

}  // namespace
}  // namespace Orvanta::Server::Testing
