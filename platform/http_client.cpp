/*
 * Gives HTTP methods and error kinds their text names, and finds a header's value by name.
 */
#include "platform/http_client.h"

#include <algorithm>
#include <cctype>

namespace Orvanta::Platform {
namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // The size test comes first, because this form of std::equal reads as many characters from b as
  // a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::string_view ToString(HttpMethod method) {
  switch (method) {
    case HttpMethod::Get:
      return "GET";
    case HttpMethod::Post:
      return "POST";
    case HttpMethod::Delete:
      return "DELETE";
  }
  // Reached only by a value outside the enumerators.
  return "GET";
}

std::string_view ToString(HttpErrorKind kind) {
  switch (kind) {
    case HttpErrorKind::None:
      return "none";
    case HttpErrorKind::Transport:
      return "transport";
    case HttpErrorKind::Tls:
      return "tls";
    case HttpErrorKind::Cancelled:
      return "cancelled";
    case HttpErrorKind::Refused:
      return "refused";
  }
  return "none";
}

const std::string* FindHeader(const HttpHeaders& headers, std::string_view name) {
  // When a name is repeated the first entry wins; the returned pointer refers into the caller's
  // list and lasts no longer than that entry.
  for (const auto& header : headers) {
    if (EqualsIgnoreCase(header.name, name)) return &header.value;
  }
  return nullptr;
}

}  // namespace Orvanta::Platform
