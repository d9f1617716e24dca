#pragma once
// JSON codec of records (core/record/record.h), on nlohmann ordered_json.
//
// Reading (Parse / FromJson / Decode):
// - the text must be at most kMaxInputBytes long and nest arrays/objects at most
//   kMaxDepth levels; otherwise, and on a syntax error, ParseError;
// - a record is read from an object; each field takes the member whose name equals the
//   field name, else the first member equal to it without regard to ASCII case;
//   unknown members are ignored, absent members leave the field as it was (a fresh
//   record: nullopt, 0, false, empty, DateTime::Min());
// - null leaves a field at its default too (nullopt for optionals; a plain field keeps
//   its value), in objects and in arrays;
// - types are strict: integers take JSON integers (or floats with an integral value) in
//   the field's range, floats take any number, strings take strings, bools take bools;
//   numbers written as strings are refused. Dates take "yyyy-MM-dd HH:mm:ss" or
//   ISO 8601 text (DateTime::Parse); an empty date text counts as null;
// - any mismatch throws DecodeError carrying the member path ("$.studyList[2].id").
//
// Writing (Encode / ToJson): members in field order; nullopt (and null raw JSON) is
// written as null or left out, as the caller asks, at every level; dates are written
// "yyyy-MM-dd HH:mm:ss"; non-finite floats become null; invalid UTF-8 in strings is
// replaced by U+FFFD. Fields marked Field::NoJson are skipped both ways.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/record/date_time.h"
#include "core/record/record.h"

namespace Orvanta::Json {

using Value = nlohmann::ordered_json;

inline constexpr size_t kMaxInputBytes = size_t{64} << 20;
inline constexpr int kMaxDepth = 64;

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Text that is not JSON, too large or too deep.
class ParseError : public Error {
 public:
  using Error::Error;
};

// JSON that does not fit the target type. what() is "<path>: <reason>".
class DecodeError : public Error {
 public:
  DecodeError(std::string path, std::string reason);
  const std::string& Path() const { return path_; }
  const std::string& Reason() const { return reason_; }

 private:
  std::string path_;
  std::string reason_;
};

enum class Nulls { Omit, Write };

// Parses with the size and depth bounds above.
Value Parse(std::string_view text);
// Compact UTF-8 text (no ASCII escaping of other characters).
std::string Dump(const Value& value);

// Case-insensitive member lookup as the decoder does it; null when absent.
const Value* FindMember(const Value& object, std::string_view name);

template <class T>
void DecodeInto(const Value& json, T& target);
template <class T>
T Decode(const Value& json);
template <class T>
T FromJson(std::string_view text);

template <class T>
Value Encode(const T& value, Nulls nulls = Nulls::Omit);
template <class T>
std::string ToJson(const T& value, Nulls nulls = Nulls::Omit);

// ---------------------------------------------------------------------------------
namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
inline constexpr bool kIsInteger =
    std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
    !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t> &&
    !std::is_same_v<T, wchar_t>;

template <class T>
inline constexpr bool kIsRaw = std::is_same_v<T, Value> || std::is_same_v<T, nlohmann::json>;

// Member path of the value being decoded, grown and shrunk as the decoder descends.
class Path {
 public:
  Path() : text_("$") {}
  size_t Mark() const { return text_.size(); }
  void Reset(size_t mark) { text_.resize(mark); }
  void Member(std::string_view name) {
    text_ += '.';
    text_ += name;
  }
  void Index(size_t index) {
    text_ += '[';
    text_ += std::to_string(index);
    text_ += ']';
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

[[noreturn]] void Mismatch(const Path& path, std::string_view expected, const Value& got);
[[noreturn]] void Fail(const Path& path, std::string reason);
std::optional<DateTime> ParseDate(const Value& json);
double ShortestDouble(float value);

template <class T>
void DecodeValue(const Value& json, T& target, Path& path);

template <class T>
T DecodeFresh(const Value& json, Path& path) {
  T value{};
  DecodeValue(json, value, path);
  return value;
}

class RecordDecoder {
 public:
  RecordDecoder(const Value& object, Path& path) : object_(object), path_(path) {}

  template <class T>
  void operator()(std::string_view name, T& field, Field markers = Field::None) {
    if (Has(markers, Field::NoJson)) return;
    const Value* member = FindMember(object_, name);
    if (member == nullptr) return;
    const size_t mark = path_.Mark();
    path_.Member(name);
    DecodeValue(*member, field, path_);
    path_.Reset(mark);
  }

 private:
  const Value& object_;
  Path& path_;
};

template <class T>
void DecodeInteger(const Value& json, T& target, const Path& path) {
  using Limits = std::numeric_limits<T>;
  const char* expected = std::is_signed_v<T> ? "integer" : "non-negative integer";
  if (json.is_number_unsigned()) {
    const auto v = json.get<uint64_t>();
    if (v > static_cast<uint64_t>(Limits::max())) Fail(path, "integer out of range");
    target = static_cast<T>(v);
  } else if (json.is_number_integer()) {
    const auto v = json.get<int64_t>();
    if constexpr (std::is_signed_v<T>) {
      if (v < static_cast<int64_t>(Limits::min()) || v > static_cast<int64_t>(Limits::max())) {
        Fail(path, "integer out of range");
      }
    } else {
      if (v < 0 || static_cast<uint64_t>(v) > static_cast<uint64_t>(Limits::max())) {
        Fail(path, "integer out of range");
      }
    }
    target = static_cast<T>(v);
  } else if (json.is_number_float()) {
    const double v = json.get<double>();
    if (!std::isfinite(v) || v != std::trunc(v)) Mismatch(path, expected, json);
    // Both bounds as doubles: min is exact, max + 1 is a power of two and exact too.
    const double lo = static_cast<double>(Limits::min());
    const double hiExclusive = static_cast<double>(Limits::max() / 2 + 1) * 2.0;
    if (v < lo || v >= hiExclusive) Fail(path, "integer out of range");
    target = static_cast<T>(v);
  } else {
    Mismatch(path, expected, json);
  }
}

template <class T>
void DecodeValue(const Value& json, T& target, Path& path) {
  if constexpr (IsOptional<T>::value) {
    if (json.is_null() || (std::is_same_v<typename T::value_type, DateTime> && json.is_string() &&
                           json.get_ref<const std::string&>().empty())) {
      target.reset();
    } else {
      target = DecodeFresh<typename T::value_type>(json, path);
    }
  } else if constexpr (kIsRaw<T>) {
    target = json;
  } else if (json.is_null()) {
    // null means "not given": the field keeps its value.
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!json.is_boolean()) Mismatch(path, "boolean", json);
    target = json.get<bool>();
  } else if constexpr (kIsInteger<T>) {
    DecodeInteger(json, target, path);
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!json.is_number()) Mismatch(path, "number", json);
    const double v = json.get<double>();
    if constexpr (std::is_same_v<T, float>) {
      if (std::isfinite(v) && std::fabs(v) > double{std::numeric_limits<float>::max()}) {
        Fail(path, "number out of range");
      }
    }
    target = static_cast<T>(v);
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!json.is_string()) Mismatch(path, "string", json);
    target = json.get_ref<const std::string&>();
  } else if constexpr (std::is_same_v<T, DateTime>) {
    if (!json.is_string()) Mismatch(path, "date-time text", json);
    if (json.get_ref<const std::string&>().empty()) return;
    const auto date = ParseDate(json);
    if (!date) Fail(path, "invalid date-time (expected yyyy-MM-dd HH:mm:ss or ISO 8601)");
    target = *date;
  } else if constexpr (IsVector<T>::value) {
    if (!json.is_array()) Mismatch(path, "array", json);
    T items;
    items.reserve(json.size());
    const size_t mark = path.Mark();
    for (size_t i = 0; i < json.size(); ++i) {
      path.Index(i);
      items.push_back(DecodeFresh<typename T::value_type>(json[i], path));
      path.Reset(mark);
    }
    target = std::move(items);
  } else if constexpr (IsRecord<T>) {
    if (!json.is_object()) Mismatch(path, "object", json);
    RecordDecoder decoder(json, path);
    target.visit(decoder);
  } else {
    static_assert(sizeof(T) == 0, "field type not supported by the JSON codec");
  }
}

template <class T>
Value EncodeValue(const T& value, Nulls nulls);

// True when the value is written as null (and so may be left out).
template <class T>
bool IsNullValue(const T& value) {
  if constexpr (IsOptional<T>::value) {
    return !value.has_value();
  } else if constexpr (kIsRaw<T>) {
    return value.is_null();
  } else {
    return false;
  }
}

class RecordEncoder {
 public:
  RecordEncoder(Value& object, Nulls nulls) : object_(object), nulls_(nulls) {}

  template <class T>
  void operator()(std::string_view name, T& field, Field markers = Field::None) {
    if (Has(markers, Field::NoJson)) return;
    if (nulls_ == Nulls::Omit && IsNullValue(field)) return;
    object_[std::string(name)] = EncodeValue(static_cast<const T&>(field), nulls_);
  }

 private:
  Value& object_;
  Nulls nulls_;
};

template <class T>
Value EncodeValue(const T& value, Nulls nulls) {
  if constexpr (IsOptional<T>::value) {
    return value ? EncodeValue(*value, nulls) : Value(nullptr);
  } else if constexpr (std::is_same_v<T, Value>) {
    return value;
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    return Value::parse(value.dump());
  } else if constexpr (std::is_same_v<T, bool> || kIsInteger<T> || std::is_same_v<T, std::string>) {
    return Value(value);
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(value)) return Value(nullptr);
    if constexpr (std::is_same_v<T, float>) {
      return Value(ShortestDouble(value));
    } else {
      return Value(static_cast<double>(value));
    }
  } else if constexpr (std::is_same_v<T, DateTime>) {
    return Value(value.ToString());
  } else if constexpr (IsVector<T>::value) {
    Value array = Value::array();
    for (const auto& item : value) array.push_back(EncodeValue(item, nulls));
    return array;
  } else if constexpr (IsRecord<T>) {
    Value object = Value::object();
    RecordEncoder encoder(object, nulls);
    ConstVisit(value, encoder);
    return object;
  } else {
    static_assert(sizeof(T) == 0, "field type not supported by the JSON codec");
  }
}

}  // namespace detail

template <class T>
void DecodeInto(const Value& json, T& target) {
  detail::Path path;
  detail::DecodeValue(json, target, path);
}

template <class T>
T Decode(const Value& json) {
  T value{};
  DecodeInto(json, value);
  return value;
}

template <class T>
T FromJson(std::string_view text) {
  return Decode<T>(Parse(text));
}

template <class T>
Value Encode(const T& value, Nulls nulls) {
  return detail::EncodeValue(value, nulls);
}

template <class T>
std::string ToJson(const T& value, Nulls nulls) {
  return Dump(Encode(value, nulls));
}

}  // namespace Orvanta::Json
