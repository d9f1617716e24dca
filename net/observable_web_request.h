#pragma once
// The request layer: every exchange with the service is one stream that, once
// subscribed, sends one HTTP request and yields exactly one value (the body as text or
// bytes) and completes, or ends with a WebRequestErrorException. Unsubscribing before
// the end cancels the request and delivers nothing. Process-wide default headers (the
// session's "Authorization") are added to every request.
//
// HTTP goes through the platform HttpClient set once at start-up (SetHttpClient): the
// Qt client in the app, a fake in tests. The layer sets no time-out of its own; callers
// apply one (net/service_call.h). Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/rx/observable.h"
#include "net/my_exception.h"
#include "net/url_encode.h"
#include "net/web_request_error_exception.h"
#include "platform/http_client.h"

namespace Orvanta::Common {

using Bytes = std::vector<uint8_t>;
// Form members in the order they are sent.
using FormData = QueryMembers;
// Receives progress from 0 to 1; an exception it throws ends the stream with it.
using ProgressReceiver = std::function<void(float)>;

class ObservableWebRequest {
 public:
  ObservableWebRequest() = delete;

  // The client every request of the process goes through; not owned, must outlive the
  // requests. Streams subscribed while none is set end with std::logic_error.
  static void SetHttpClient(Platform::HttpClient* client);
  static Platform::HttpClient* HttpClient();

  // The default headers, empty at start.
  static const HeaderMap& Headers();
  // Sets a default header, replacing a value of the same name.
  static void AddPair(std::pair<std::string, std::string> pair);
  static void RemovePair(std::string_view name);

  // Per-call `headers` are applied first; default headers replace those of the same name.
  // Headers are read when the stream is subscribed, which is when the request starts.
  static Rx::Observable<std::string> Get(std::string url, HeaderMap headers = {},
                                         ProgressReceiver progress = {});
  static Rx::Observable<Bytes> GetAndGetBytes(std::string url, HeaderMap headers = {},
                                              ProgressReceiver progress = {});
  // `postData` as "application/x-www-form-urlencoded".
  static Rx::Observable<std::string> Post(std::string url, FormData postData,
                                          HeaderMap headers = {}, ProgressReceiver progress = {});
  // `json` as the UTF-8 body, "Content-Type" "application/json".
  static Rx::Observable<std::string> PostJson(std::string url, std::string json,
                                              HeaderMap headers = {},
                                              ProgressReceiver progress = {});
  // DELETE; `json` as the body when not empty; "Content-Type" "application/json" always.
  static Rx::Observable<std::string> DeleteJson(std::string url, std::string json,
                                                HeaderMap headers = {},
                                                ProgressReceiver progress = {});

  // The request as it is sent: the operation's own headers, then the per-call ones, then
  // the defaults, each replacing headers of the same name. Public for the tests.
  static Platform::HttpRequest BuildRequest(Platform::HttpMethod method, std::string url,
                                            std::string body, const HeaderMap& ownHeaders,
                                            const HeaderMap& headers);

  // One request whose successful response (status below 400) is the value.
  static Rx::Observable<Platform::HttpResponse> Send(Platform::HttpMethod method, std::string url,
                                                     std::string body, HeaderMap ownHeaders,
                                                     HeaderMap headers, ProgressReceiver progress);
};

}  // namespace Orvanta::Common
