/*
 * Builds SQL text from a TableSchema and checks the schema's columns while they are being
 * collected. SchemaBuilder::Add receives stored fields in visiting order and appends a column for
 * each, so that order becomes the order of names and placeholders in the statements. Names go
 * through QuoteIdentifier both when a column is added and when a statement is built, while a
 * caller's condition is pasted in as it stands and must carry its values as placeholders. Mistakes
 * in a record definition surface as std::logic_error.
 */
#include "store/table_schema.h"

#include "core/text/text.h"

namespace Orvanta::Utilities {
namespace {

bool IsIdentifierStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsIdentifierChar(char c) {
  return IsIdentifierStart(c) || (c >= '0' && c <= '9');
}

std::string_view TypeName(ColumnType type) {
  switch (type) {
    case ColumnType::Integer:
      return "INTEGER";
    case ColumnType::Real:
      return "REAL";
    case ColumnType::Text:
      return "TEXT";
    case ColumnType::Blob:
      return "BLOB";
  }
  // Reached just for a value outside the enumerators; the switch has no default, so a compiler can
  // warn when a new type is not handled.
  return "TEXT";
}

std::string ColumnList(const TableSchema& table) {
  std::string out;
  for (const auto& column : table.columns) {
    if (!out.empty()) out += ", ";
    out += QuoteIdentifier(column.name);
  }
  return out;
}

// Nothing follows the caller's condition, so it may end in ORDER BY or LIMIT.
std::string WhereClause(std::string_view where) {
  if (where.empty()) return {};
  return " WHERE " + std::string(where);
}

}  // namespace

std::string QuoteIdentifier(std::string_view name) {
  // The empty test comes first because front() on an empty view is undefined. "a1" passes, "1a"
  // does not.
  bool ok = !name.empty() && IsIdentifierStart(name.front());
  for (char c : name) ok = ok && IsIdentifierChar(c);
  if (!ok) throw std::logic_error("not a plain SQL identifier: \"" + std::string(name) + "\"");
  // Nothing needs escaping, as a quote character cannot pass the check; the quotes let keywords
  // such as "when" serve as column names.
  return "\"" + std::string(name) + "\"";
}

std::string CreateTableSql(const TableSchema& table) {
  std::string sql = "CREATE TABLE IF NOT EXISTS " + QuoteIdentifier(table.name) + " (";
  for (size_t i = 0; i < table.columns.size(); ++i) {
    const auto& column = table.columns[i];
    if (i > 0) sql += ", ";
    sql += QuoteIdentifier(column.name);
    sql += ' ';
    sql += TypeName(column.type);
    // SQLite lets NULL into a non-integer primary key unless told otherwise.
    if (column.primaryKey) sql += " PRIMARY KEY NOT NULL";
    if (column.unique) sql += " UNIQUE";
  }
  return sql + ")";
}

std::string AddColumnSql(const TableSchema& table, const ColumnInfo& column) {
  // ALTER TABLE cannot add PRIMARY KEY or UNIQUE columns; the plain column is kept.
  return "ALTER TABLE " + QuoteIdentifier(table.name) + " ADD COLUMN " +
         QuoteIdentifier(column.name) + " " + std::string(TypeName(column.type));
}

std::string InsertSql(const TableSchema& table, Conflict conflict) {
  std::string sql = conflict == Conflict::Replace ? "INSERT OR REPLACE INTO " : "INSERT INTO ";
  sql += QuoteIdentifier(table.name) + " (" + ColumnList(table) + ") VALUES (";
  for (size_t i = 0; i < table.columns.size(); ++i) sql += i == 0 ? "?" : ", ?";
  return sql + ")";
}

std::string UpdateSql(const TableSchema& table) {
  if (!table.HasPrimaryKey()) {
    throw std::logic_error("record " + table.name + " has no primary key to update by");
  }
  std::string sets;
  for (size_t i = 0; i < table.columns.size(); ++i) {
    // The key is left out of SET and bound last: id (key), a, b gives SET "a" = ?, "b" = ? WHERE
    // "id" = ?.
    if (i == table.primaryKey) continue;
    if (!sets.empty()) sets += ", ";
    sets += QuoteIdentifier(table.columns[i].name) + " = ?";
  }
  // A table of only its key has nothing to change; updating the key to itself keeps the
  // row count meaningful.
  if (sets.empty()) sets = QuoteIdentifier(table.columns[table.primaryKey].name) + " = ?";
  return "UPDATE " + QuoteIdentifier(table.name) + " SET " + sets + " WHERE " +
         QuoteIdentifier(table.columns[table.primaryKey].name) + " = ?";
}

std::string SelectSql(const TableSchema& table, std::string_view where) {
  return "SELECT " + ColumnList(table) + " FROM " + QuoteIdentifier(table.name) +
         WhereClause(where);
}

std::string ExistsSql(const TableSchema& table, std::string_view where) {
  return "SELECT 1 FROM " + QuoteIdentifier(table.name) + WhereClause(where);
}

std::string CountSql(const TableSchema& table, std::string_view where) {
  // COUNT gives a single result row, so a LIMIT at the end of the condition limits that row, not
  // the rows counted.
  return "SELECT COUNT(*) FROM " + QuoteIdentifier(table.name) + WhereClause(where);
}

std::string DeleteSql(const TableSchema& table, std::string_view where) {
  // An empty condition deletes all rows of the table.
  return "DELETE FROM " + QuoteIdentifier(table.name) + WhereClause(where);
}

namespace detail {

void SchemaBuilder::Add(std::string_view name, ColumnType type, Field markers) {
  // Called for its check alone; the quoted result is dropped.
  QuoteIdentifier(name);
  for (const auto& column : table_.columns) {
    // SQLite matches column names without regard to case, so "id" and "ID" could not stand in one
    // table.
    if (Text::EqualsIgnoreCase(column.name, name)) {
      throw std::logic_error("record " + table_.name + " lists column " + std::string(name) +
                             " twice");
    }
  }
  ColumnInfo column{std::string(name), type, Has(markers, Field::PrimaryKey),
                    Has(markers, Field::Unique)};
  if (column.primaryKey) {
    if (table_.HasPrimaryKey()) {
      throw std::logic_error("record " + table_.name + " has more than one primary key");
    }
    // Taken before push_back, so the size is the index the new column is about to get: 2 for the
    // third.
    table_.primaryKey = table_.columns.size();
  }
  table_.columns.push_back(std::move(column));
}

void SchemaBuilder::NoColumnType(std::string_view name) {
  throw std::logic_error("record " + table_.name + ": field " + std::string(name) +
                         " has no column type; mark it Field::NotStored");
}

}  // namespace detail
}  // namespace Orvanta::Utilities
