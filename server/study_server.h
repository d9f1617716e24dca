#pragma once
// orvanta-server: the stand-in study service. Owns the data directory's database and
// files, its TLS identity, and the HTTPS listener with every route of the API.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "server/http/route_table.h"
#include "server/server_context.h"
#include "server/tls/certificate_authority.h"

namespace Orvanta::Server {

class HttpListener;
struct HttpRequest;
struct HttpResponse;

class StudyServer {
 public:
  explicit StudyServer(ServerSettings settings);
  ~StudyServer();
  StudyServer(const StudyServer&) = delete;
  StudyServer& operator=(const StudyServer&) = delete;

  // Binds the listening socket and serves on background threads. Throws
  // std::runtime_error when the address cannot be used.
  void Start();
  void Stop();

  int Port() const { return port_; }
  const std::string& BaseUrl() const { return context_->baseUrl; }
  // Empty when serving plain HTTP.
  const std::filesystem::path& CaCertificate() const { return tls_.caCertificate; }
  const RouteTable& Routes() const { return routes_; }
  ServerContext& Context() { return *context_; }
  // Connections open now (accepted and not yet ended).
  size_t OpenConnections() const;

  static bool IsLoopback(const std::string& host);

 private:
  HttpResponse Answer(HttpRequest& request);

  std::unique_ptr<ServerContext> context_;
  RouteTable routes_;
  TlsFiles tls_;
  std::unique_ptr<HttpListener> http_;
  int port_ = 0;
};

}  // namespace Orvanta::Server
