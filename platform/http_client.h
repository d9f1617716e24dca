#pragma once
// HTTP(S) client of the platform. One request, one completion, delivered later on the
// calling thread. The request layer (net/) builds on this; it never sees the toolkit.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/rx/subscription.h"

namespace Orvanta::Platform {

enum class HttpMethod { Get, Post, Delete };
std::string_view ToString(HttpMethod method);

struct HttpHeader {
  std::string name;
  std::string value;
  bool operator==(const HttpHeader&) const = default;
};
using HttpHeaders = std::vector<HttpHeader>;

// Header names compare without regard to case; nullptr when absent.
const std::string* FindHeader(const HttpHeaders& headers, std::string_view name);

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;
  HttpHeaders headers;
  // Raw bytes. Empty sends no body.
  std::string body;
};

struct HttpResponse {
  int status = 0;  // 0 when no HTTP status was received
  std::string reason;
  HttpHeaders headers;
  std::string body;  // raw bytes
};

enum class HttpErrorKind {
  None,       // a response arrived (any status, also 4xx and 5xx)
  Transport,  // connection, DNS, transfer or protocol failure
  Tls,        // handshake or certificate verification failed; nothing was sent
  Cancelled,  // ended by the system (not by the caller, whose cancel delivers nothing)
  Refused,    // not sent: the address or a redirect breaks the client's rules
};
std::string_view ToString(HttpErrorKind kind);

struct HttpError {
  HttpErrorKind kind = HttpErrorKind::None;
  std::string message;
};

struct HttpResult {
  HttpError error;
  // As far as it arrived; a status and headers may come with a Transport error.
  HttpResponse response;
  bool Ok() const { return error.kind == HttpErrorKind::None; }
};

// Bytes transferred so far and the total, -1 when the total is not known.
using HttpProgress = std::function<void(int64_t done, int64_t total)>;

struct HttpHandlers {
  std::function<void(HttpResult)> complete{};
  HttpProgress download{};  // optional
  HttpProgress upload{};    // optional
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;

  // Starts the request. `complete` runs exactly once, on the calling thread and never
  // inside Send. Ending the returned subscription aborts the request; after that no
  // handler runs.
  virtual Rx::Subscription Send(HttpRequest request, HttpHandlers handlers) = 0;
};

}  // namespace Orvanta::Platform
