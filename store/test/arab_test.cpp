/*
 * Exercises an Arab store against real SQLite files in temporary directories. The fixture opens
 * and closes the store, and reopening it shows what reached the file and what was held in memory.
 * Some tests go around the store with a raw connection, to prepare an older table, drop one or
 * plant bad values, and then check how the store reacts. StatementLog watches a connection where
 * the SQL that was run matters, not just the result.
 */
#include "store/arab.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "store/test/fixture_records.h"

namespace Orvanta::Utilities {
namespace {

using Testing::AllKinds;
using Testing::ARLiverVolumeFormulaModel;
using Testing::Descriptor;
using ::testing::ElementsAre;
using Testing::Formula;
using ::testing::HasSubstr;
using Testing::Study;
using Testing::TempDir;
using Testing::TissueFileDescriptor;
using Testing::TissueFileInfo;

namespace fs = std::filesystem;

// Every statement the connection runs, as written (placeholders unexpanded).
class StatementLog {
 public:
  // SQLite keeps one trace callback per connection and is given the address of this object, so the
  // log must not be moved and must be destroyed before the connection closes.
  explicit StatementLog(SQLite::Database& db) : db_(db.getHandle()) {
    sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &StatementLog::OnTrace, this);
  }
  ~StatementLog() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
  const std::vector<std::string>& Lines() const { return lines_; }
  bool AnyStartsWith(std::string_view prefix) const {
    for (const auto& line : lines_) {
      if (line.starts_with(prefix)) return true;
    }
    return false;
  }

 private:
  static int OnTrace(unsigned, void* self, void* stmt, void*) {
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
    static_cast<StatementLog*>(self)->lines_.emplace_back(sql ? sql : "");
    return 0;
  }
  sqlite3* db_;
  std::vector<std::string> lines_;
};

class ArabTest : public ::testing::Test {
 protected:
  Arab& Open() {
    // The new store is built before the old one is released, so call Close first when a test needs
    // the old one gone.
    arab_ = std::make_unique<Arab>(ArabOptions{dir_.Path().string(), {}});
    return *arab_;
  }
  void Close() { arab_.reset(); }
  std::string DbPath() const { return dir_.Path().string() + "/Orvanta.db"; }

  // Declared before arab_, and so destroyed after it: the store is closed while the directory
  // object still exists.
  TempDir dir_;
  std::unique_ptr<Arab> arab_;
};

TEST_F(ArabTest, FirstStartCreatesTheFileInWalModeAndASecondStartReopensIt) {
  ASSERT_FALSE(fs::exists(DbPath()));
  Arab& first = Open();
  EXPECT_EQ(first.Path(), DbPath());
  EXPECT_TRUE(fs::exists(DbPath()));
  EXPECT_EQ(first.Connection().execAndGet("PRAGMA journal_mode").getString(), "wal");
  // Tables are noted on first use, not at opening; the insert below adds the one name.
  EXPECT_TRUE(first.TableMap().empty());
  ASSERT_EQ(first.Insert(Study("s1", "g1")), 1);
  EXPECT_EQ(first.TableMap(), (std::set<std::string>{"TissueFileInfo"}));
  Close();

  Arab& second = Open();
  // The table is in the file already, but the set of known tables starts empty with a new store.
  EXPECT_TRUE(second.TableMap().empty());
  const auto rows = second.Query<TissueFileInfo>().ToList();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], Study("s1", "g1"));
  EXPECT_EQ(second.Connection().execAndGet("PRAGMA journal_mode").getString(), "wal");
}

TEST_F(ArabTest, PackagedDatabaseIsCopiedOnlyWhenNoneExists) {
  TempDir package;
  const std::string packaged = package.Path().string() + "/Orvanta.db";
  {
    Arab source(ArabOptions{package.Path().string(), {}});
    source.Insert(Formula("f1", "u1", "SLV", "身高*2", 1));
  }
  // Leave only the main file: a packaged database is one file.
  {
    SQLite::Database db(packaged, SQLite::OPEN_READWRITE);
    // Leaving WAL mode moves the log's content into the main file and removes the side files, so
    // copying one file is enough.
    db.exec("PRAGMA journal_mode=DELETE");
  }
  {
    Arab arab(ArabOptions{dir_.Path().string(), packaged});
    EXPECT_THAT(arab.Query<ARLiverVolumeFormulaModel>().ToList(),
                ElementsAre(Formula("f1", "u1", "SLV", "身高*2", 1)));
    // Emptying the copy makes a second copying visible: the packaged row would come back and the
    // last count would be 1, not 0.
    arab.DeleteAll<ARLiverVolumeFormulaModel>();
  }
  EXPECT_FALSE(fs::exists(DbPath() + ".tmp"));
  // A second start keeps its own file.
  Arab again(ArabOptions{dir_.Path().string(), packaged});
  EXPECT_EQ(again.Query<ARLiverVolumeFormulaModel>().Count(), 0);
}

TEST_F(ArabTest, MissingPackagedDatabaseStartsEmpty) {
  Arab arab(ArabOptions{dir_.Path().string(), dir_.Path().string() + "/nowhere/Orvanta.db"});
  EXPECT_TRUE(fs::exists(DbPath()));
  EXPECT_EQ(arab.Query<TissueFileInfo>().Count(), 0);
}

TEST_F(ArabTest, EveryColumnKindRoundTripsAndNotStoredFieldsStayDefault) {
  Arab& arab = Open();
  AllKinds full{};
  full.key = 7;
  full.flag = true;
  full.small = 65535;
  // Near the lower end of int64_t and far outside 32 bits, so a narrowing step on the way would
  // show.
  full.big = -9'000'000'000'000'000'000;
  full.real = 0.1;
  // 0.1f widened to double and narrowed again gives the same float, so an exact comparison is
  // right.
  full.single = 0.1f;
  // Quotes, a semicolon and a comment mark would break the statement if the text were pasted into
  // it instead of bound.
  full.text = "肝脏 \"quoted\" 'single' ; DROP TABLE AllKinds; --";
  // An empty string must come back as present; the second record covers the absent case, which is
  // stored as NULL.
  full.maybeText = "";
  full.maybeNumber = -3;
  full.when = *DateTime::FromParts(2024, 2, 29, 23, 59, 58, 123456);
  full.maybeWhen = *DateTime::FromParts(1, 1, 1);
  // Zero bytes inside and at the end show that the length is kept and the data is not cut like a C
  // string.
  full.bytes = {0, 1, 0xff, 0};
  AllKinds empty{};
  empty.key = 8;

  EXPECT_EQ(arab.InsertAll(std::vector<AllKinds>{full, empty}), 2);
  Close();
  Arab& reopened = Open();
  const auto rows = reopened.Query<AllKinds>("key IN (?, ?)", {7, 8});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], full);
  EXPECT_EQ(rows[1], empty);
  EXPECT_FALSE(rows[1].maybeText.has_value());
  EXPECT_FALSE(rows[1].maybeWhen.has_value());

  // Dates are text columns, not tick counts.
  EXPECT_EQ(
      reopened.Connection()
          .execAndGet("SELECT \"when\" || '|' || typeof(\"when\") FROM AllKinds WHERE key = 7")
          .getString(),
      "2024-02-29 23:59:58.123456|text");

  TissueFileDescriptor d = Descriptor("d1", "肝脏");
  // This field and fileData have no column, as the list of names below confirms, so the values set
  // here must not come back.
  d.lesionInfo = "{\"LD\":1}";
  d.fileData = {1, 2, 3};
  reopened.Insert(d);
  const auto stored = reopened.Query<TissueFileDescriptor>("id=?", {"d1"});
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0], Descriptor("d1", "肝脏"));
  SQLite::Statement columns(reopened.Connection(), "PRAGMA table_info(TissueFileDescriptor)");
  std::vector<std::string> names;
  while (columns.executeStep()) names.push_back(columns.getColumn(1).getString());
  EXPECT_THAT(names, ElementsAre("id", "displayName", "arStudyGUID", "groupType", "volume"));
}

TEST_F(ArabTest, InsertAllReplacesRowsWithTheSameKey) {
  Arab& arab = Open();
  ASSERT_EQ(arab.InsertAll(std::vector{Descriptor("a", "肝脏"), Descriptor("b", "门静脉")}), 2);
  // The result counts records written, 3, not rows left, 2, because the two with key "a" fall on
  // one row.
  EXPECT_EQ(arab.InsertAll(std::vector{Descriptor("a", "肝脏2", 3), Descriptor("b", "门静脉2"),
                                       Descriptor("a", "肝脏3", 4)}),
            3);
  // The condition goes after WHERE, so ordering needs a true term in front of it.
  const auto rows = arab.Query<TissueFileDescriptor>("1=1 ORDER BY id", {});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], Descriptor("a", "肝脏3", 4));  // the last of equal keys wins
  EXPECT_EQ(rows[1], Descriptor("b", "门静脉2"));
  EXPECT_EQ(arab.InsertAll(std::vector<TissueFileDescriptor>{}), 0);
}

TEST_F(ArabTest, InsertFailsOnADuplicateUniqueValueOrKey) {
  Arab& arab = Open();
  ASSERT_EQ(arab.Insert(Study("s1", "g1")), 1);
  try {
    arab.Insert(Study("s2", "g1"));
    FAIL() << "expected a unique-constraint error";
  } catch (const SQLite::Exception& e) {
    EXPECT_THAT(e.what(), HasSubstr("UNIQUE constraint failed: TissueFileInfo.arStudyGUID"));
  }
  EXPECT_THROW(arab.Insert(Study("s1", "g2")), SQLite::Exception);
  TissueFileInfo noKey = Study("", "g3");
  // An absent id binds NULL, which the key column refuses because it is created NOT NULL.
  noKey.id.reset();
  EXPECT_THROW(arab.Insert(noKey), SQLite::Exception);
  EXPECT_EQ(arab.Query<TissueFileInfo>().Count(), 1);
}

TEST_F(ArabTest, DeleteOfAnAbsentRowReturnsZeroWithoutRunningADelete) {
  Arab& arab = Open();
  arab.Insert(Formula("f1", "u1", "SLV", "a"));
  // Attached after the insert, so that the log holds just what the deletes run.
  StatementLog log(arab.Connection());
  EXPECT_EQ(arab.Delete<ARLiverVolumeFormulaModel>("id=?", {"nope"}), 0);
  EXPECT_FALSE(log.AnyStartsWith("DELETE")) << ::testing::PrintToString(log.Lines());
  EXPECT_EQ(arab.Delete<ARLiverVolumeFormulaModel>("id=?", {"f1"}), 1);
  EXPECT_TRUE(log.AnyStartsWith("DELETE"));
  EXPECT_EQ(arab.Query<ARLiverVolumeFormulaModel>().Count(), 0);
}

TEST_F(ArabTest, DeleteOnAFreshDatabaseCreatesTheTableAndDeletesNothing) {
  Arab& arab = Open();
  EXPECT_EQ(arab.DeleteAll<TissueFileInfo>(), 0);
  EXPECT_EQ(arab.DeleteAll<TissueFileDescriptor>(), 0);
  EXPECT_EQ(arab.Delete<ARLiverVolumeFormulaModel>("id=?", {"x"}), 0);
  arab.InsertAll(std::vector{Descriptor("a", "1"), Descriptor("b", "2")});
  EXPECT_EQ(arab.DeleteAll<TissueFileDescriptor>(), 2);
}

TEST_F(ArabTest, UpdateChangesTheRowWithTheKeyAndUpdateAllIsAllOrNothing) {
  Arab& arab = Open();
  arab.InsertAll(std::vector{Study("s1", "g1"), Study("s2", "g2")});
  TissueFileInfo changed = Study("s1", "g1");
  changed.patientName = "李四";
  changed.height = 180;
  EXPECT_EQ(arab.Update(changed), 1);
  EXPECT_EQ(arab.Update(Study("absent", "g9")), 0);
  EXPECT_EQ(arab.Query<TissueFileInfo>("id=?", {"s1"}).at(0), changed);

  TissueFileInfo first = Study("s1", "g1");
  first.height = 1;
  TissueFileInfo clash = Study("s2", "g1");  // g1 belongs to s1
  // The first record is valid and the second breaks the unique column, so s1 must still have
  // height 180 afterwards, not 1.
  EXPECT_THROW(arab.UpdateAll(std::vector{first, clash}), SQLite::Exception);
  EXPECT_EQ(arab.Query<TissueFileInfo>("id=?", {"s1"}).at(0), changed);

  TissueFileInfo second = Study("s2", "g2");
  second.height = 2;
  EXPECT_EQ(arab.UpdateAll(std::vector{first, second}), 2);
  EXPECT_EQ(arab.Query<TissueFileInfo>("id=?", {"s2"}).at(0).height, 2);
}

TEST_F(ArabTest, QueryBindsValuesAndRefusesMalformedConditions) {
  Arab& arab = Open();
  arab.InsertAll(std::vector{Formula("1", "u1", "RLV/BW", "RLV/体重"),
                             Formula("2", "u1", "SLV", "x"), Formula("3", "u2", "RLV/BW", "y"),
                             Formula("4", "u1", "RLV/BW", "z", 1)});
  const auto mine = arab.Query<ARLiverVolumeFormulaModel>("userId=? and type=?", {"u1", "RLV/BW"});
  ASSERT_EQ(mine.size(), 2u);
  EXPECT_EQ(*mine[0].id, "1");
  EXPECT_EQ(*mine[1].id, "4");

  // A value is only ever a value.
  EXPECT_TRUE(arab.Query<ARLiverVolumeFormulaModel>("userId=?", {"u1' OR '1'='1"}).empty());
  // Bound as one text value, "1 OR 1=1" is compared with the ids and equals none of them.
  EXPECT_EQ(arab.Delete<ARLiverVolumeFormulaModel>("id=?", {"1 OR 1=1"}), 0);
  EXPECT_EQ(arab.Query<ARLiverVolumeFormulaModel>().Count(), 4);

  EXPECT_THROW(arab.Query<ARLiverVolumeFormulaModel>("userId=? and type=?", {"u1"}),
               std::invalid_argument);
  // Too many values are refused like too few: here there is no placeholder for the one value.
  EXPECT_THROW(arab.Query<ARLiverVolumeFormulaModel>("userId='u1'", {"u1"}), std::invalid_argument);
  // The counts match here, so the error comes from SQLite when it meets the unknown column.
  EXPECT_THROW(arab.Query<ARLiverVolumeFormulaModel>("no_such_column=?", {1}), SQLite::Exception);
  // A second statement after the condition is refused, not silently dropped or run.
  EXPECT_THROW(arab.Delete<ARLiverVolumeFormulaModel>("1=1; DROP TABLE TissueFileInfo", {}),
               std::invalid_argument);
  EXPECT_THROW(arab.Execute("SELECT 1; DROP TABLE ARLiverVolumeFormulaModel", {}),
               std::invalid_argument);
  EXPECT_EQ(arab.Query<ARLiverVolumeFormulaModel>().Count(), 4);

  const auto query = arab.Query<ARLiverVolumeFormulaModel>().Where("userId=?", {"u1"});
  EXPECT_EQ(query.Count(), 3);
  EXPECT_EQ(query.Where("isDefault=?", {1}).ToList(),
            std::vector{Formula("4", "u1", "RLV/BW", "z", 1)});
}

// An older table gains the columns of fields added since; rows already there read back
// with those fields at their defaults.
TEST_F(ArabTest, AnExistingTableIsKeptAndGainsNewColumns) {
  {
    // Made with plain SQLiteCpp, so the store first meets the table with just two columns.
    SQLite::Database db(DbPath(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE TissueFileInfo (id TEXT PRIMARY KEY NOT NULL, arStudyGUID TEXT UNIQUE)");
    db.exec("INSERT INTO TissueFileInfo VALUES ('old', 'g-old')");
  }
  Arab& arab = Open();
  // The missing columns must be there by now; otherwise this insert would name columns the table
  // lacks and fail.
  arab.Insert(Study("new", "g-new"));
  const auto rows = arab.Query<TissueFileInfo>("1=1 ORDER BY id", {});
  ASSERT_EQ(rows.size(), 2u);
  TissueFileInfo old{};
  old.id = "old";
  old.arStudyGUID = "g-old";
  EXPECT_EQ(rows[0], Study("new", "g-new"));
  EXPECT_EQ(rows[1], old);
}

TEST_F(ArabTest, ClearTableMakesTheNextUseEnsureTheTableAgain) {
  Arab& arab = Open();
  arab.Insert(Study("s1", "g1"));
  // Dropped behind the store's back, so its set of known tables is now out of date.
  arab.Connection().exec("DROP TABLE TissueFileInfo");
  EXPECT_THROW(arab.Insert(Study("s1", "g1")), SQLite::Exception);  // still thought present
  arab.ClearTable();
  EXPECT_TRUE(arab.TableMap().empty());
  EXPECT_EQ(arab.Insert(Study("s1", "g1")), 1);
}

TEST_F(ArabTest, UnreadableStoredValuesAreReportedWithTheirColumn) {
  Arab& arab = Open();
  arab.Insert(Study("s1", "g1"));
  // SQLite does not check the text against a date format, so the update succeeds and the error
  // appears on reading, where DateTime::Parse rejects "yesterday".
  arab.Connection().exec("UPDATE TissueFileInfo SET checkDate = 'yesterday', height = 1e12");
  try {
    arab.Query<TissueFileInfo>().ToList();
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    EXPECT_THAT(e.what(), HasSubstr("TissueFileInfo.checkDate"));
  }
}

// The default store is shared by the whole process, so this test needs a process in which nothing
// has configured it yet.
TEST(ArabDefaultTest, IsConfiguredOnceAndOpenedOnFirstUse) {
  EXPECT_THROW(Arab::Default(), std::logic_error);
  TempDir dir;
  Arab::Configure(ArabOptions{dir.Path().string(), {}});
  EXPECT_FALSE(fs::exists(dir.Path().string() + "/Orvanta.db"));
  Arab& arab = Arab::Default();
  EXPECT_EQ(&arab, &Arab::Default());
  EXPECT_TRUE(fs::exists(dir.Path().string() + "/Orvanta.db"));
  EXPECT_THROW(Arab::Configure(ArabOptions{dir.Path().string(), {}}), std::logic_error);
}

}  // namespace
}  // namespace Orvanta::Utilities
