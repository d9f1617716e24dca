#pragma once
// Records: plain structs that list their fields once, in order, through a member
//
//   template <class V> void visit(V& v) {
//     v("id", id, Field::PrimaryKey);
//     v("arStudyGUID", arStudyGUID, Field::Unique);
//     v("modelFileInfoList", modelFileInfoList, Field::NotStored);
//   }
//
// Every consumer (JSON codec, SQLite mapper, tests) is a visitor: an object callable as
// `v(std::string_view name, T& field, Field markers)`; records may leave out the third
// argument, so a visitor gives it the default Field::None. The name is the JSON member
// name and the column name. Visitors that only read call visit through ConstVisit.
//
// Field types a record may use: bool, integer and floating types, std::string,
// Orvanta::DateTime, std::optional<T>, std::vector<T>, nested records and raw JSON
// (Orvanta::Json::Value). A record may name itself for tables and messages with
// `static constexpr std::string_view TypeName = "...";`.
//
// Create records value-initialised (`ModelInfo info{};`): g++ 12 at -O2 may report
// -Wmaybe-uninitialized when a string is assigned to an empty std::optional member of
// a default-initialised record with many members.
#include <concepts>
#include <string_view>
#include <type_traits>

namespace Orvanta {

// Markers a field carries in its visit entry; combine with |.
enum class Field : unsigned {
  None = 0,
  PrimaryKey = 1u << 0,  // primary key column of the record's table
  Unique = 1u << 1,      // UNIQUE column
  NotStored = 1u << 2,   // no column in the record's table
  NoJson = 1u << 3,      // neither read from nor written to JSON
};

constexpr Field operator|(Field a, Field b) {
  return static_cast<Field>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool Has(Field markers, Field marker) {
  return (static_cast<unsigned>(markers) & static_cast<unsigned>(marker)) != 0;
}

namespace detail {
struct ProbeVisitor {
  template <class T>
  void operator()(std::string_view, T&, Field = Field::None);
};
}  // namespace detail

template <class T>
concept IsRecord = std::is_class_v<T> && requires(T& record, detail::ProbeVisitor& v) {
  record.visit(v);
};

// Runs a read-only visitor over a const record. visit is written once, non-const, for
// both directions; the visitors passed here never write through the references.
template <IsRecord T, class V>
void ConstVisit(const T& record, V& visitor) {
  const_cast<T&>(record).visit(visitor);
}

// The record's TypeName when it declares one, else `fallback`.
template <class T>
constexpr std::string_view RecordTypeName(std::string_view fallback = "record") {
  if constexpr (requires { T::TypeName; }) {
    return T::TypeName;
  } else {
    return fallback;
  }
}

}  // namespace Orvanta
