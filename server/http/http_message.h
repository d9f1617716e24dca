#pragma once
// A request as the HTTP layer hands it to the service and the answer it writes back:
// plain values, so that routes do not depend on the transport underneath.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Orvanta::Server {

struct HttpRequest {
  std::string method;  // as sent, e.g. "GET"
  std::string path;    // percent-decoded, without the query
  // Query members, and the members of a form body (x-www-form-urlencoded), decoded.
  std::multimap<std::string, std::string> params;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string clientAddress;  // the peer's IP address as text

  // The first header of this name (without regard to case), "" when absent.
  std::string Header(std::string_view name) const;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "application/json; charset=utf-8";
  std::string cacheControl = "no-store";
  std::string body;
  // Raw bytes of this file instead of the body; a `Range` of the request applies.
  std::optional<std::filesystem::path> file;
};

// %XX decoding; `plusIsSpace` for query and form text.
std::string DecodePercent(std::string_view text, bool plusIsSpace);
// "a=1&b=x%20y" into its members (a member without '=' has an empty value).
void ParseQuery(std::string_view text, std::multimap<std::string, std::string>& out);

}  // namespace Orvanta::Server
