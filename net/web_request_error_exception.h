#pragma once
// The error that ends a request stream of ObservableWebRequest when the request failed:
// no connection, a failed transfer, or an HTTP status of 400 or more.
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/http_client.h"

namespace Orvanta::Common {

// Header names compare without regard to ASCII case.
struct HeaderNameLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};
using HeaderMap = std::map<std::string, std::string, HeaderNameLess>;

class WebRequestErrorException : public std::runtime_error {
 public:
  // From the request and what the HTTP client reported for it.
  WebRequestErrorException(Platform::HttpRequest request, const Platform::HttpResult& result);

  // The client's error text; for a status error the status line ("HTTP 404 Not Found").
  const std::string& RawErrorMessage() const { return rawErrorMessage_; }
  // True when an HTTP status was received.
  bool HasResponse() const { return statusCode_ != 0; }
  // The response body as text; may be empty.
  const std::string& Text() const { return text_; }
  // The response status, 0 when none was received.
  int StatusCode() const { return statusCode_; }
  // Repeated headers are joined with ", ".
  const HeaderMap& ResponseHeaders() const { return responseHeaders_; }
  // The failed request, headers included: never log it (it carries the session token).
  const Platform::HttpRequest& Request() const { return request_; }
  // RawErrorMessage, and " " + Text when Text is not empty; also what().
  std::string ToString() const { return what(); }

 private:
  std::string rawErrorMessage_;
  std::string text_;
  int statusCode_ = 0;
  HeaderMap responseHeaders_;
  Platform::HttpRequest request_;
};

}  // namespace Orvanta::Common
