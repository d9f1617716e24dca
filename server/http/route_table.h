#pragma once
// Every address the service answers, in one table that the router installs and that
// tests enumerate (so that a route nobody checks cannot slip in).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/http/api.h"

namespace Orvanta::Server {

enum class Method { Get, Post, Delete };
enum class Access { Public, User };

std::string_view MethodName(Method method);

struct Route {
  Method method;
  // Path with at most one "{name}" part, which matches one non-empty path segment and
  // reaches the handler decoded, as ApiRequest::PathValue().
  std::string path;
  Access access;
  std::function<Reply(ApiRequest&)> handler;
  // Raw routes answer bytes without the envelope; their failures use the HTTP status.
  bool raw = false;
};

class RouteTable {
 public:
  void Add(Route route);
  const std::vector<Route>& Routes() const { return routes_; }

  // Whether a request path matches the route's path; the value of its "{...}" part
  // ("" without one) when it does.
  static std::optional<std::string> Match(std::string_view routePath, std::string_view path);

 private:
  std::vector<Route> routes_;
};

}  // namespace Orvanta::Server
