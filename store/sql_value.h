/*
 * Carries values between records and SQLite statements in both directions. On the way in,
 * StoredValues visits a record and ArgCollector turns its stored fields into a list of SqlArg in
 * column order, ready to bind by position. On the way out, RecordFromRow visits a fresh record
 * while RowDecoder counts columns and ReadColumn converts and range-checks one value at a time.
 * Both directions skip the same fields, so positions agree with the column lists built from the
 * schema; a change to the skip rule must be made on both sides and in SchemaBuilder.
 */
#pragma once
// Values bound to "?" placeholders, and the conversions between record fields and
// columns.
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/record/date_time.h"
#include "store/table_schema.h"

namespace SQLite {
class Statement;
}

namespace Orvanta::Utilities {

using Blob = std::vector<uint8_t>;

// Date-times are stored as "yyyy-MM-dd HH:mm:ss", with ".ffffff" when there is a
// fraction, so that they read back exactly.
std::string DateTimeToColumnText(const DateTime& value);

class SqlArg {
 public:
  using Value = std::variant<std::nullptr_t, int64_t, double, std::string, Blob>;

  SqlArg() : value_(nullptr) {}
  SqlArg(std::nullptr_t) : value_(nullptr) {}
  SqlArg(bool v) : value_(int64_t{v ? 1 : 0}) {}
  // One template takes the other integer types, because separate int64_t and double overloads
  // would make a plain int ambiguous.
  template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
      SqlArg(I v)
      : value_(ToInt64(v)) {}
  template <class D>
  requires std::is_floating_point_v<D> SqlArg(D v) : value_(static_cast<double>(v)) {}
  // Without this overload a string literal would pick the bool constructor, since pointer to bool
  // is a standard conversion and string_view needs a user-defined one.
  SqlArg(const char* v) : value_(std::string(v)) {}
  SqlArg(std::string_view v) : value_(std::string(v)) {}
  SqlArg(std::string v) : value_(std::move(v)) {}
  SqlArg(const DateTime& v) : value_(DateTimeToColumnText(v)) {}
  SqlArg(Blob v) : value_(std::move(v)) {}
  template <class X>
  SqlArg(const std::optional<X>& v) : SqlArg() {
    if (v) *this = SqlArg(*v);
  }

  const Value& Get() const { return value_; }
  // Compares the held type as well as the value, so SqlArg(1) and SqlArg(1.0) differ.
  bool operator==(const SqlArg&) const = default;

 private:
  template <class I>
  static int64_t ToInt64(I v) {
    if constexpr (std::is_unsigned_v<I> && sizeof(I) >= sizeof(int64_t)) {
      // For uint64_t, 9223372036854775807 still fits; one more throws instead of wrapping to a
      // negative number.
      if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        throw std::out_of_range("integer too large for an SQLite column");
      }
    }
    return static_cast<int64_t>(v);
  }

  Value value_;
};

using SqlArgs = std::vector<SqlArg>;

// One result row; valid only inside the row callback that received it.
class Row {
 public:
  explicit Row(const SQLite::Statement& statement) : statement_(statement) {}
  int ColumnCount() const;
  bool IsNull(int column) const;
  int64_t Int64(int column) const;
  double Double(int column) const;
  std::string Text(int column) const;
  Blob Bytes(int column) const;

 private:
  const SQLite::Statement& statement_;
};

namespace detail {

[[noreturn]] void BadColumn(std::string_view table, std::string_view column,
                            std::string_view reason);

// The record's stored fields in column order. Fields without a column type never get
// this far: SchemaOf refuses records that do not mark them NotStored.
class ArgCollector {
 public:
  explicit ArgCollector(SqlArgs& out) : out_(out) {}
  template <class F>
  void operator()(std::string_view, F& field, Field markers = Field::None) {
    if constexpr (StorableField<F>) {
      if (!Has(markers, Field::NotStored)) out_.emplace_back(static_cast<const F&>(field));
    }
  }

 private:
  SqlArgs& out_;
};

template <class F>
struct IsOptional : std::false_type {};
template <class F>
struct IsOptional<std::optional<F>> : std::true_type {};

template <class F>
void ReadColumn(const Row& row, int index, F& field, std::string_view table,
                std::string_view name) {
  if constexpr (IsOptional<F>::value) {
    if (row.IsNull(index)) {
      field.reset();
    } else {
      // Read into a temporary, so that a throw from the inner call leaves the field as it was. An
      // empty date-time text gives a present, default value here, not nullopt.
      typename F::value_type value{};
      ReadColumn(row, index, value, table, name);
      field = std::move(value);
    }
    return;
  } else {
    // NULL in a plain field leaves the record's default.
    if (row.IsNull(index)) return;
    if constexpr (std::is_same_v<F, bool>) {
      field = row.Int64(index) != 0;
    } else if constexpr (std::is_integral_v<F>) {
      const int64_t v = row.Int64(index);
      bool inRange = true;
      if constexpr (std::is_signed_v<F>) {
        inRange = v >= std::numeric_limits<F>::min() && v <= std::numeric_limits<F>::max();
      } else {
        // The sign is tested first, because -1 cast to uint64_t would become the largest value and
        // pass for a uint64_t field.
        inRange = v >= 0 && static_cast<uint64_t>(v) <= std::numeric_limits<F>::max();
      }
      // For a uint16_t field 65535 is accepted, while 65536 and -1 end here.
      if (!inRange) BadColumn(table, name, "integer out of range");
      field = static_cast<F>(v);
    } else if constexpr (std::is_floating_point_v<F>) {
      field = static_cast<F>(row.Double(index));
    } else if constexpr (std::is_same_v<F, std::string>) {
      field = row.Text(index);
    } else if constexpr (std::is_same_v<F, DateTime>) {
      const std::string text = row.Text(index);
      if (text.empty()) return;
      const auto value = DateTime::Parse(text);
      if (!value) BadColumn(table, name, "invalid date-time text \"" + text + "\"");
      field = *value;
    } else if constexpr (std::is_same_v<F, Blob>) {
      field = row.Bytes(index);
    }
  }
}

class RowDecoder {
 public:
  RowDecoder(const Row& row, std::string_view table) : row_(row), table_(table) {}
  template <class F>
  void operator()(std::string_view name, F& field, Field markers = Field::None) {
    if constexpr (StorableField<F>) {
      // The index moves on for stored fields alone: with A, a NotStored B and C, C reads column 1.
      if (!Has(markers, Field::NotStored)) ReadColumn(row_, index_++, field, table_, name);
    }
  }

 private:
  const Row& row_;
  std::string_view table_;
  int index_ = 0;
};

}  // namespace detail

// The order suits InsertSql as it is. UpdateSql expects the key's value last, after the others.
template <TableRecord T>
SqlArgs StoredValues(const T& record) {
  SqlArgs args;
  detail::ArgCollector collector(args);
  ConstVisit(record, collector);
  return args;
}

// Reads a row selected with SelectSql (stored columns in schema order).
template <TableRecord T>
T RecordFromRow(const Row& row) {
  T record{};
  detail::RowDecoder decoder(row, T::TypeName);
  record.visit(decoder);
  return record;
}

}  // namespace Orvanta::Utilities
