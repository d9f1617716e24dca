/*
 * Keeps the process's one base address and builds endpoint addresses by appending paths to it;
 * SetHost affects only addresses built afterwards.
 */
#include "net/network_link.h"

#include <stdexcept>

#include "platform/url_policy.h"

namespace Orvanta::Define {
namespace {

std::string& HostValue() {
  static std::string host(NetworkLink::DefaultHost);
  return host;
}

}  // namespace

void NetworkLink::SetHost(std::string_view host) {
  const auto parts = Platform::ParseUrl(host);
  if (!parts || (parts->scheme != "https" && parts->scheme != "http") || parts->host.empty()) {
    throw std::invalid_argument("service address must be an absolute http(s) URL with a host");
  }
  if (host.find_first_of("?#") != std::string_view::npos) {
    throw std::invalid_argument("service address must not carry a query or fragment");
  }
  std::string value(host);
  // `back()` is valid here because a host was required above.
  if (value.back() != '/') value += '/';
  HostValue() = std::move(value);
}

const std::string& NetworkLink::Host() {
  return HostValue();
}

std::string NetworkLink::ImageHost() {
  const std::string& host = Host();
  const size_t authority = host.find("://") + 3;
  return host.substr(0, host.find('/', authority));
}

std::string NetworkLink::Address(std::string_view path) {
  return Host() + std::string(path);
}

}  // namespace Orvanta::Define
