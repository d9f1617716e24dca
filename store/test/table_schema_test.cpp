/*
 * Pins the SQL text derived from a record's visit list and checks that faulty lists are refused.
 * SchemaOf turns a record type into a table description, and the statement builders turn that into
 * strings which are compared in full, so a change of quoting, order or column type fails here.
 */
#include "store/table_schema.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "store/test/fixture_records.h"

namespace Orvanta::Utilities {
namespace {

// A second primary key must be refused: UpdateSql, for one, ends in a WHERE on a single key
// column.
struct TwoKeys {
  static constexpr std::string_view TypeName = "TwoKeys";
  int a = 0, b = 0;
  template <class V>
  void visit(V& v) {
    v("a", a, Field::PrimaryKey);
    v("b", b, Field::PrimaryKey);
  }
};

// This name closes the quoted identifier and continues with SQL of its own, so it must be rejected
// before a statement is built.
struct BadColumnName {
  static constexpr std::string_view TypeName = "BadColumnName";
  int a = 0;
  template <class V>
  void visit(V& v) {
    v("a\" TEXT); DROP TABLE x; --", a);
  }
};

struct UnmarkedList {
  static constexpr std::string_view TypeName = "UnmarkedList";
  int a = 0;
  std::vector<int> items;
  template <class V>
  void visit(V& v) {
    v("a", a);
    v("items", items);
  }
};

TEST(TableSchemaTest, TableFollowsTheFieldListAndItsMarkers) {
  const auto& table = SchemaOf<Testing::TissueFileInfo>();
  EXPECT_EQ(CreateTableSql(table),
            "CREATE TABLE IF NOT EXISTS \"TissueFileInfo\" (\"id\" TEXT PRIMARY KEY NOT NULL, "
            "\"arStudyGUID\" TEXT UNIQUE, \"patientName\" TEXT, \"patientBirthday\" TEXT, "
            "\"checkDate\" TEXT, \"height\" INTEGER)");
  // The key appears only in the WHERE clause, so its value is bound last, after the five others.
  EXPECT_EQ(UpdateSql(table),
            "UPDATE \"TissueFileInfo\" SET \"arStudyGUID\" = ?, \"patientName\" = ?, "
            "\"patientBirthday\" = ?, \"checkDate\" = ?, \"height\" = ? WHERE \"id\" = ?");
  EXPECT_EQ(InsertSql(SchemaOf<Testing::TissueFileDescriptor>(), Conflict::Replace),
            "INSERT OR REPLACE INTO \"TissueFileDescriptor\" (\"id\", \"displayName\", "
            "\"arStudyGUID\", \"groupType\", \"volume\") VALUES (?, ?, ?, ?, ?)");
  // Optional and plain fields give the same column type, and only the key gets NOT NULL.
  EXPECT_EQ(CreateTableSql(SchemaOf<Testing::AllKinds>()),
            "CREATE TABLE IF NOT EXISTS \"AllKinds\" (\"key\" INTEGER PRIMARY KEY NOT NULL, "
            "\"flag\" INTEGER, \"small\" INTEGER, \"big\" INTEGER, \"real\" REAL, \"single\" REAL, "
            "\"text\" TEXT, \"maybeText\" TEXT, \"maybeNumber\" INTEGER, \"when\" TEXT, "
            "\"maybeWhen\" TEXT, \"bytes\" BLOB)");
}

TEST(TableSchemaTest, NamesMustBePlainIdentifiers) {
  // Names cannot be bound as parameters and end up in the SQL text itself, hence the narrow set of
  // accepted characters.
  for (const char* bad : {"", "1a", "a b", "a\"b", "a;b", "a-b", "表"}) {
    EXPECT_THROW(QuoteIdentifier(bad), std::logic_error) << bad;
  }
  EXPECT_EQ(QuoteIdentifier("_a1"), "\"_a1\"");
  EXPECT_THROW(SchemaOf<BadColumnName>(), std::logic_error);
  EXPECT_THROW(SchemaOf<TwoKeys>(), std::logic_error);
  EXPECT_THROW(SchemaOf<UnmarkedList>(), std::logic_error);
}

}  // namespace
}  // namespace Orvanta::Utilities
