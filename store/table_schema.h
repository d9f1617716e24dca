#pragma once
// The SQLite table of a record type, derived from the record's field list (visit), and
// the SQL text built from it. Table and column names come only from record
// definitions and are checked to be plain identifiers; values always travel as bound
// parameters.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/record/date_time.h"
#include "core/record/record.h"

namespace Orvanta::Utilities {

enum class ColumnType { Integer, Real, Text, Blob };

struct ColumnInfo {
  std::string name;
  ColumnType type = ColumnType::Text;
  bool primaryKey = false;
  bool unique = false;
};

struct TableSchema {
  std::string name;
  std::vector<ColumnInfo> columns;  // stored fields, in field order
  // Index into `columns`, or npos when the record has no primary key.
  size_t primaryKey = npos;
  static constexpr size_t npos = static_cast<size_t>(-1);

  bool HasPrimaryKey() const { return primaryKey != npos; }
};

enum class Conflict { Abort, Replace };

// Throws std::logic_error unless `name` is [A-Za-z_][A-Za-z0-9_]*; returns it quoted.
std::string QuoteIdentifier(std::string_view name);

std::string CreateTableSql(const TableSchema& table);
std::string AddColumnSql(const TableSchema& table, const ColumnInfo& column);
// Columns in schema order, one "?" each.
std::string InsertSql(const TableSchema& table, Conflict conflict);
// SET every non-key column in schema order, then WHERE key = ?; needs a primary key.
std::string UpdateSql(const TableSchema& table);
// The stored columns in schema order. `where` (with "?" placeholders) goes last, after
// " WHERE ", and may be empty; Exists reads only the first row.
std::string SelectSql(const TableSchema& table, std::string_view where);
std::string ExistsSql(const TableSchema& table, std::string_view where);
std::string CountSql(const TableSchema& table, std::string_view where);
std::string DeleteSql(const TableSchema& table, std::string_view where);

// How one field type maps to a column. Supported: bool, integers, floating types,
// std::string, DateTime (stored as text), byte vectors (BLOB), and std::optional of
// these (NULL for nullopt).
template <class F>
struct ColumnTraits;

template <class F>
concept StorableField = requires {
  ColumnTraits<F>::kType;
};

template <class F>
requires(std::is_same_v<F, bool> || std::is_integral_v<F>) struct ColumnTraits<F> {
  static constexpr ColumnType kType = ColumnType::Integer;
};
template <class F>
requires std::is_floating_point_v<F>
struct ColumnTraits<F> {
  static constexpr ColumnType kType = ColumnType::Real;
};
template <>
struct ColumnTraits<std::string> {
  static constexpr ColumnType kType = ColumnType::Text;
};
template <>
struct ColumnTraits<DateTime> {
  static constexpr ColumnType kType = ColumnType::Text;
};
template <>
struct ColumnTraits<std::vector<uint8_t>> {
  static constexpr ColumnType kType = ColumnType::Blob;
};
template <class F>
requires StorableField<F>
struct ColumnTraits<std::optional<F>> {
  static constexpr ColumnType kType = ColumnTraits<F>::kType;
};

namespace detail {

class SchemaBuilder {
 public:
  explicit SchemaBuilder(TableSchema& table) : table_(table) {}

  template <class F>
  void operator()(std::string_view name, F&, Field markers = Field::None) {
    if (Has(markers, Field::NotStored)) return;
    if constexpr (StorableField<F>) {
      Add(name, ColumnTraits<F>::kType, markers);
    } else {
      NoColumnType(name);
    }
  }

 private:
  void Add(std::string_view name, ColumnType type, Field markers);
  [[noreturn]] void NoColumnType(std::string_view name);
  TableSchema& table_;
};

}  // namespace detail

// Records used as tables name themselves: static constexpr std::string_view TypeName.
template <class T>
concept TableRecord = IsRecord<T> && requires {
  { T::TypeName } -> std::convertible_to<std::string_view>;
};

// Built once per type; throws std::logic_error for a record with more than one primary
// key, duplicate column names (without regard to case), no stored field, or a stored
// field of a type without a column (lists and nested records must be Field::NotStored).
template <TableRecord T>
const TableSchema& SchemaOf() {
  static const TableSchema schema = [] {
    TableSchema table;
    table.name = std::string(T::TypeName);
    QuoteIdentifier(table.name);
    T probe{};
    detail::SchemaBuilder builder(table);
    probe.visit(builder);
    if (table.columns.empty()) {
      throw std::logic_error("record " + table.name + " has no stored field");
    }
    return table;
  }();
  return schema;
}

}  // namespace Orvanta::Utilities
