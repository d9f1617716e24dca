// The pooled connections' reuse of prepared statements.
#include "server/storage/database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace Orvanta::Server {
namespace {

// Checks that a prepared statement carries no bindings, cursor position or rows over from an
// earlier use of the same SQL text. Each test starts with a new SQLite file holding keys 1 to 3,
// and passes lambdas to Write and Read that build Prepared objects on the connection they are
// given. SetUp creates the directory before the database, and TearDown destroys the database
// before deleting its directory.
class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("orvanta-db-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run may have left under the same name; CREATE TABLE would fail on an
    // existing t.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    database_.emplace(dir_ / "test.db", 2);
    database_->Write([](SQLite::Database& db) {
      db.exec("CREATE TABLE t(k INTEGER PRIMARY KEY, v TEXT)");
      db.exec("INSERT INTO t VALUES(1, 'one'), (2, 'two'), (3, 'three')");
    });
  }
  void TearDown() override {
    database_.reset();
    std::filesystem::remove_all(dir_);
  }

  std::filesystem::path dir_;
  std::optional<Database> database_;
};

constexpr const char* kAtLeast = "SELECT v FROM t WHERE k >= ? ORDER BY k";

TEST_F(DatabaseTest, ReusedStatementStartsAfreshWithoutOldBindings) {
  database_->Read([](SQLite::Database& db) {
    {
      Prepared q(db, kAtLeast);
      q->bind(1, 2);
      ASSERT_TRUE(q->executeStep());
      EXPECT_EQ(q->getColumn(0).getString(), "two");
      // Left in the middle of its rows.
    }
    Prepared again(db, kAtLeast);
    // The old binding (2) is gone: NULL matches no row.
    EXPECT_FALSE(again->executeStep());
    // SQLite refuses to bind to a statement that has been stepped until it is reset.
    again->reset();
    again->bind(1, 1);
    ASSERT_TRUE(again->executeStep());
    EXPECT_EQ(again->getColumn(0).getString(), "one");
  });
}

TEST_F(DatabaseTest, SameTextInUseTwiceGivesTwoStatements) {
  database_->Read([](SQLite::Database& db) {
    Prepared outer(db, kAtLeast);
    outer->bind(1, 1);
    int rows = 0;
    while (outer->executeStep()) {
      // The outer statement is still between rows here, so sharing it would lose its place and
      // spoil the count of 3.
      Prepared inner(db, kAtLeast);
      inner->bind(1, 3);
      ASSERT_TRUE(inner->executeStep());
      EXPECT_EQ(inner->getColumn(0).getString(), "three");
      ++rows;
    }
    EXPECT_EQ(rows, 3);
  });
}

TEST_F(DatabaseTest, StatementsOfAFailedWriteLeaveNothingBehind) {
  EXPECT_THROW(database_->Write([](SQLite::Database& db) {
    Prepared insert(db, "INSERT INTO t VALUES(?, ?)");
    insert->bind(1, 4);
    insert->bind(2, "four");
    insert->exec();
    throw std::runtime_error("rolled back");
  }),
               std::runtime_error);
  // The same statement, reused after the rollback, neither replays the old row nor
  // keeps a transaction open: a later write commits.
  database_->Write([](SQLite::Database& db) {
    Prepared insert(db, "INSERT INTO t VALUES(?, ?)");
    insert->bind(1, 5);
    insert->bind(2, "five");
    insert->exec();
  });
  const int count = database_->Read([](SQLite::Database& db) {
    Prepared q(db, "SELECT count(*) FROM t WHERE k >= 4");
    q->executeStep();
    return q->getColumn(0).getInt();
  });
  // Only row 5 counts: 2 would mean row 4 survived, 0 that the later write was lost.
  EXPECT_EQ(count, 1);
}

}  // namespace
}  // namespace Orvanta::Server
