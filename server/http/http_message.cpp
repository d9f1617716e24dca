/*
 * Turns percent-encoded text and query or form strings into plain values, and looks up headers by
 * name. ParseQuery splits on the separators first and decodes each key and value afterwards, so an
 * encoded & or = stays part of its value.
 */
#include "server/http/http_message.h"

#include "core/text/text.h"

namespace Orvanta::Server {

std::string HttpRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (Text::EqualsIgnoreCase(key, name)) return value;
  return {};
}

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string DecodePercent(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Two characters must follow the percent sign; a cut-off or non-hex escape is kept as written,
    // so "%4" stays "%4" while "%41" gives 4 * 16 + 1 = 65, 'A'.
    if (c == '%' && i + 2 < text.size()) {
      const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(plusIsSpace && c == '+' ? ' ' : c);
  }
  return out;
}

void ParseQuery(std::string_view text, std::multimap<std::string, std::string>& out) {
  while (!text.empty()) {
    const size_t amp = text.find('&');
    const std::string_view part = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
    if (part.empty()) continue;
    // Only the first '=' separates: "a=b=c" gives key "a" with value "b=c".
    const size_t eq = part.find('=');
    const std::string_view key = part.substr(0, eq);
    const std::string_view value =
        eq == std::string_view::npos ? std::string_view() : part.substr(eq + 1);
    out.emplace(DecodePercent(key, true), DecodePercent(value, true));
  }
}

}  // namespace Orvanta::Server
