#pragma once
// The service's HTTP/1.1 transport: event-driven (a pool of threads waits on every
// connection at once and runs a request's handler once the request is complete, so a
// connection that sends nothing or trickles holds no thread), with a deadline for the
// TLS handshake, for the whole request head and for the body, bodies of every transfer
// coding bounded while they are read, and connections capped per client address.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "server/http/http_message.h"

namespace Orvanta::Server {

struct HttpLimits {
  size_t maxBodyBytes = size_t{1} << 20;
  size_t maxHeaderBytes = 16 * 1024;
  std::chrono::milliseconds handshakeTimeout{10000};
  std::chrono::milliseconds headTimeout{10000};  // from the first byte wait to the blank line
  std::chrono::milliseconds bodyTimeout{30000};  // the whole body
  std::chrono::milliseconds keepAliveTimeout{
      5000};                                      // the next request's head, on a kept connection
  std::chrono::milliseconds writeTimeout{30000};  // each piece of an answer
  size_t keepAliveMaxCount = 1000;
  size_t connectionsPerAddress = 128;
  size_t maxConnections = 4096;
  size_t threads = 16;
};

struct TlsIdentity {
  std::filesystem::path certificateChain, privateKey;
};

class HttpListener {
 public:
  // `handle` answers a complete request (on a handler thread); `failure` gives the body
  // of the transport's own error answers (400, 404, 413, 431, 500).
  HttpListener(HttpLimits limits, std::optional<TlsIdentity> tls,
               std::function<HttpResponse(HttpRequest&)> handle,
               std::function<HttpResponse(int status)> failure);
  ~HttpListener();
  HttpListener(const HttpListener&) = delete;
  HttpListener& operator=(const HttpListener&) = delete;

  // Binds and listens; port 0 picks a free one. Returns the port. Throws
  // std::runtime_error when the address cannot be used.
  int Bind(const std::string& host, int port);
  void Start();
  // Stops accepting, ends every connection and joins the threads. Idempotent.
  void Stop();

  size_t OpenConnections() const;

  struct Impl;  // the connections' shared state, known to the listener's source only

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace Orvanta::Server
