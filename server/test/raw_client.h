#pragma once
// A client that behaves as an attacker may: plain TCP or TLS from a chosen loopback
// address, bytes sent when the test says so, reads bounded by a deadline.
#include <openssl/ssl.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Orvanta::Server::Testing {

struct RawResponse {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

class RawClient {
 public:
  // Connects to 127.0.0.1:port from `source` (any 127.x.y.z address). Check Connected().
  explicit RawClient(int port, const std::string& source = "127.0.0.1");
  ~RawClient();
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool Connected() const { return fd_ >= 0; }
  // TLS trusting `ca`; `tls12Ciphers` and `maxVersion` narrow what is offered.
  bool Handshake(const std::filesystem::path& ca, const char* tls12Ciphers = nullptr,
                 int maxVersion = 0);
  bool Send(std::string_view bytes);
  // True when the peer ends the connection (end of stream or reset) within `timeout`;
  // whatever arrives before is dropped.
  bool ClosedWithin(std::chrono::milliseconds timeout);
  std::optional<RawResponse> ReadResponse(std::chrono::milliseconds timeout);

  // "METHOD target HTTP/1.1" with Host and the given extra header lines (each ending
  // in \r\n), then the body.
  static std::string Request(const std::string& method, const std::string& target,
                             const std::string& headers = "", const std::string& body = "");

 private:
  // > 0 bytes read, 0 closed, -1 nothing within the deadline.
  long ReadSome(char* out, size_t size, std::chrono::steady_clock::time_point deadline);

  int fd_ = -1;
  SSL_CTX* ctx_ = nullptr;
  SSL* ssl_ = nullptr;
  std::string pending_;
};

}  // namespace Orvanta::Server::Testing
