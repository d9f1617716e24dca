/*
 * Keeps routes in the order they were added and matches request paths against their patterns. Add
 * rejects an opening brace without its closing one, which lets Match cut the pattern at the braces
 * without checking again.
 */
#include "server/http/route_table.h"

#include <stdexcept>

namespace Orvanta::Server {

std::string_view MethodName(Method method) {
  switch (method) {
    case Method::Get:
      return "GET";
    case Method::Post:
      return "POST";
    case Method::Delete:
      return "DELETE";
  }
  return "?";
}

void RouteTable::Add(Route route) {
  const size_t open = route.path.find('{');
  const size_t close = route.path.find('}');
  if (open != std::string::npos && (close == std::string::npos || close < open ||
                                    route.path.find('{', open + 1) != std::string::npos))
    throw std::logic_error("bad route path: " + route.path);
  // Paths are compared as text: one path may appear once per method, and "/a/{x}" and "/a/{y}"
  // count as different.
  for (const Route& existing : routes_)
    if (existing.method == route.method && existing.path == route.path)
      throw std::logic_error("route registered twice: " + route.path);
  routes_.push_back(std::move(route));
}

std::optional<std::string> RouteTable::Match(std::string_view routePath, std::string_view path) {
  const size_t open = routePath.find('{');
  if (open == std::string_view::npos)
    return routePath == path ? std::optional<std::string>("") : std::nullopt;
  const size_t close = routePath.find('}', open);
  const std::string_view prefix = routePath.substr(0, open);
  const std::string_view suffix = routePath.substr(close + 1);
  // The path must be longer than prefix and suffix together, so the value is never empty and the
  // two cannot overlap: for "/a/{x}/b" they take 3 + 2 characters, so "/a//b" (5) fails and
  // "/a/7/b" gives "7".
  if (path.size() <= prefix.size() + suffix.size() || path.substr(0, prefix.size()) != prefix ||
      path.substr(path.size() - suffix.size()) != suffix)
    return std::nullopt;
  const std::string_view value =
      path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
  if (value.find('/') != std::string_view::npos) return std::nullopt;
  return std::string(value);
}

}  // namespace Orvanta::Server
