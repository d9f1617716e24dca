/*
 * Turns JSON text into a value tree and back, and holds the non-template helpers that the codec
 * templates in the header call. Parse checks the size, then lets nlohmann's parser send its events
 * through BoundedSax, which forwards them to the library's tree builder. An event that returns
 * false ends the parse, and Parse throws a ParseError with the text BoundedSax stored.
 */
#include "core/record/json.h"

#include <charconv>
#include <cstdlib>

#include "core/text/text.h"

namespace Orvanta::Json {
namespace {

// Builds the document like nlohmann's own DOM parser, but stops at the depth bound
// before the nesting grows further, and keeps the input out of error messages.
class BoundedSax {
 public:
  explicit BoundedSax(Value& root) : dom_(root, false) {}

  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(Value::number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(Value::number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(Value::number_float_t v, const Value::string_t& s) {
    return dom_.number_float(v, s);
  }
  bool string(Value::string_t& v) { return dom_.string(v); }
  bool binary(Value::binary_t& v) { return dom_.binary(v); }
  // Enter runs first, so the builder never sees a container beyond the limit.
  bool start_object(std::size_t n) { return Enter() && dom_.start_object(n); }
  bool key(Value::string_t& v) { return dom_.key(v); }
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t n) { return Enter() && dom_.start_array(n); }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  // Only the byte position is kept from what the library reports.
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) {
    error_ = "invalid JSON at byte " + std::to_string(position);
    return false;
  }

  const std::string& ErrorText() const { return error_; }

 private:
  bool Enter() {
    // Level 64 is accepted and level 65 refused. The matching end events lower the count, so
    // siblings do not add up.
    if (++depth_ > kMaxDepth) {
      error_ = "JSON nested deeper than " + std::to_string(kMaxDepth) + " levels";
      return false;
    }
    return true;
  }

  nlohmann::detail::json_sax_dom_parser<Value> dom_;
  int depth_ = 0;
  std::string error_;
};

const char* KindName(const Value& json) {
  switch (json.type()) {
    case Value::value_t::null:
      return "null";
    case Value::value_t::boolean:
      return "boolean";
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
      return "integer";
    case Value::value_t::number_float:
      return "float";
    case Value::value_t::string:
      return "string";
    case Value::value_t::array:
      return "array";
    case Value::value_t::object:
      return "object";
    default:
      return "binary";
  }
}

}  // namespace

// The base class is built first, while both strings are still intact; only then are they moved
// into the members.
DecodeError::DecodeError(std::string path, std::string reason)
    : Error(path + ": " + reason), path_(std::move(path)), reason_(std::move(reason)) {}

Value Parse(std::string_view text) {
  if (text.size() > kMaxInputBytes) {
    throw ParseError("JSON text larger than " + std::to_string(kMaxInputBytes) + " bytes");
  }
  Value root;
  BoundedSax sax(root);
  // The library's strict mode is the default here, so text after the first complete value is an
  // error.
  const bool ok = Value::sax_parse(text.begin(), text.end(), &sax);
  if (!ok) {
    throw ParseError(sax.ErrorText().empty() ? "invalid JSON" : sax.ErrorText());
  }
  return root;
}

std::string Dump(const Value& value) {
  // -1 selects output without line breaks or indentation; the replace handler keeps invalid UTF-8
  // from throwing.
  return value.dump(-1, ' ', false, Value::error_handler_t::replace);
}

const Value* FindMember(const Value& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  const Value* folded = nullptr;
  for (auto it = object.begin(); it != object.end(); ++it) {
    const std::string& key = it.key();
    if (key.size() != name.size()) continue;
    // An exact match wins even after a folded one: in {"ID":1,"id":2}, "id" finds 2, while "Id"
    // finds 1, the first folded match.
    if (key == name) return &it.value();
    if (folded == nullptr && Text::EqualsIgnoreCase(key, name)) folded = &it.value();
  }
  return folded;
}

namespace detail {

// Reports the kind of the value and not its content.
void Mismatch(const Path& path, std::string_view expected, const Value& got) {
  throw DecodeError(path.Text(), "expected " + std::string(expected) + ", got " + KindName(got));
}

void Fail(const Path& path, std::string reason) {
  throw DecodeError(path.Text(), std::move(reason));
}

std::optional<DateTime> ParseDate(const Value& json) {
  // get_ref throws unless the value is a string, so the decoder checks that before calling.
  return DateTime::Parse(json.get_ref<const std::string&>());
}

double ShortestDouble(float value) {
  // The float's shortest decimal form read back as a double, so 0.1f is written 0.1
  // rather than 0.10000000149011612.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  double out = 0;
  std::from_chars(buffer, result.ptr, out);
  // Reading the double back must give the same float; fall back to the exact value.
  return static_cast<float>(out) == value ? out : static_cast<double>(value);
}

}  // namespace detail
}  // namespace Orvanta::Json
