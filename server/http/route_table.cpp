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
  for (const Route& existing : routes_)
    if (existing.method == route.method && existing.path == route.path)
      throw std::logic_error("route registered twice: " + route.path);
  routes_.push_back(std::move(route));
}

std::string RouteTable::Pattern(const std::string& path) {
  std::string out;
  bool captured = false;
  for (size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (c == '{') {
      const size_t close = path.find('}', i);
      if (close == std::string::npos || captured) throw std::logic_error("bad route path: " + path);
      out += "([^/]+)";
      captured = true;
      i = close;
    } else if (std::string_view(".^$|()[]*+?\\").find(c) != std::string_view::npos) {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace Orvanta::Server
