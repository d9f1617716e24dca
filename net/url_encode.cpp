/*
 * Turns arbitrary bytes into text that fits a query, a path segment or a form body. UrlEncode and
 * FormComponent each walk the value byte by byte with their own set of kept characters and share
 * the escaping step. The functions that take member lists add the separators themselves, after
 * encoding, so a separator inside a value is always escaped.
 */
#include "net/url_encode.h"

namespace Orvanta::Common {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool IsAlnum(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Writes the high four bits, then the low four: 0xE8 gives 14 and 8, so "%E8". The unsigned type
// keeps the table index within 0 to 15.
void AppendEscaped(std::string& out, unsigned char c) {
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 0x0f];
}

std::string FormComponent(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (const char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsAlnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      AppendEscaped(out, c);
    }
  }
  return out;
}

}  // namespace

std::string UrlEncode(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (const char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += ch;
    } else {
      AppendEscaped(out, c);
    }
  }
  return out;
}

std::string UrlEncodePathSegment(std::string_view value) {
  // Catches dots of any number; "a.b" falls through to UrlEncode, which keeps its dot.
  if (!value.empty() && value.find_first_not_of('.') == std::string_view::npos) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) out += "%2E";
    return out;
  }
  return UrlEncode(value);
}

std::string QueryString(const QueryMembers& members) {
  std::string out;
  for (const auto& [name, value] : members) {
    // Empty output marks the first member. Even an empty name and value leave "=" behind, so later
    // members get '&'.
    out += out.empty() ? '?' : '&';
    out += UrlEncode(name);
    out += '=';
    out += UrlEncode(value);
  }
  return out;
}

std::string AppendPathSegment(std::string_view base, std::string_view value) {
  return std::string(base) + UrlEncodePathSegment(value);
}

std::string FormEncode(const QueryMembers& members) {
  std::string out;
  for (const auto& [name, value] : members) {
    if (!out.empty()) out += '&';
    out += FormComponent(name);
    out += '=';
    out += FormComponent(value);
  }
  return out;
}

}  // namespace Orvanta::Common
