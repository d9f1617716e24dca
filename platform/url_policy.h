#pragma once
// Address rules shared by the browser and the HTTP client: what may be handed to the
// system browser, and which hosts count as loopback (the only ones reachable over
// plain http).
#include <optional>
#include <string>
#include <string_view>

namespace Orvanta::Platform {

struct UrlParts {
  std::string scheme;  // lower case
  std::string host;    // lower case, IPv6 without brackets
  std::string port;    // empty when not given
};

// Splits an absolute URL with an authority ("scheme://host..."). Refuses blanks,
// control characters and backslashes anywhere, which browsers and clients read
// differently.
std::optional<UrlParts> ParseUrl(std::string_view url);

// http or https with a host.
bool IsBrowsableUrl(std::string_view url);

// "localhost", 127.0.0.0/8, ::1 and ::ffff:127.x.y.z, brackets allowed around IPv6.
bool IsLoopbackHost(std::string_view host);

}  // namespace Orvanta::Platform
