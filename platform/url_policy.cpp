/*
 * Takes URLs apart by hand and judges the parts. ParseUrl works over views of the input and gives
 * nullopt at the first broken rule; IsBrowsableUrl builds on it, while IsLoopbackHost takes a bare
 * host, such as the one ParseUrl returns. No state is kept between calls.
 */
#include "platform/url_policy.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace Orvanta::Platform {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool IsSchemeChar(char c, bool first) {
  // The ctype functions expect the value of an unsigned char; passing a negative char would be
  // undefined.
  const auto u = static_cast<unsigned char>(c);
  if (std::isalpha(u)) return true;
  return !first && (std::isdigit(u) || c == '+' || c == '-' || c == '.');
}

}  // namespace

std::optional<UrlParts> ParseUrl(std::string_view url) {
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F || c == '\\') return std::nullopt;
  }
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  for (size_t i = 0; i < colon; ++i) {
    if (!IsSchemeChar(url[i], i == 0)) return std::nullopt;
  }
  // Once "//" has matched, colon + 3 is at most the length, so the next substr cannot throw.
  if (url.substr(colon + 1, 2) != "//") return std::nullopt;
  std::string_view authority = url.substr(colon + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority = authority.substr(at + 1);
  }

  UrlParts parts;
  parts.scheme = Lower(url.substr(0, colon));
  std::string_view host;
  std::string_view rest;
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(1, close - 1);
    rest = authority.substr(close + 1);
    // For "[::1]:9" the host is "::1" and rest is ":9"; other text after the bracket is refused.
    if (!rest.empty() && rest.front() != ':') return std::nullopt;
  } else {
    const size_t portColon = authority.find(':');
    host = authority.substr(0, portColon);
    rest = portColon == std::string_view::npos ? std::string_view{} : authority.substr(portColon);
  }
  if (!rest.empty()) {
    rest.remove_prefix(1);  // the ':'
    // "host:" passes with an empty port. An IPv6 address without brackets fails here: "::1" leaves
    // ":1", which is not all digits.
    if (!std::all_of(rest.begin(), rest.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
      return std::nullopt;
    }
    parts.port = std::string(rest);
  }
  // An empty host is not refused here; IsBrowsableUrl checks for it.
  parts.host = Lower(host);
  return parts;
}

bool IsBrowsableUrl(std::string_view url) {
  const auto parts = ParseUrl(url);
  return parts && (parts->scheme == "http" || parts->scheme == "https") && !parts->host.empty();
}

bool IsLoopbackHost(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  if (host.empty() || host.size() > 64) return false;
  const std::string text = Lower(host);
  if (text == "localhost") return true;

  std::array<unsigned char, 16> address{};
  if (inet_pton(AF_INET, text.c_str(), address.data()) == 1) return address[0] == 127;
  if (inet_pton(AF_INET6, text.c_str(), address.data()) == 1) {
    static constexpr std::array<unsigned char, 16> kLoopback{0, 0, 0, 0, 0, 0, 0, 0,
                                                             0, 0, 0, 0, 0, 0, 0, 1};
    static constexpr std::array<unsigned char, 12> kMappedPrefix{0, 0, 0, 0, 0,    0,
                                                                 0, 0, 0, 0, 0xFF, 0xFF};
    if (address == kLoopback) return true;
    return std::memcmp(address.data(), kMappedPrefix.data(), kMappedPrefix.size()) == 0 &&
           address[12] == 127;
  }
  return false;
}

}  // namespace Orvanta::Platform
