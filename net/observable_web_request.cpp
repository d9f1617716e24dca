/*
 * Turns HTTP calls into streams that do nothing until subscribed. The public calls choose the
 * method, body, content headers and a converter, and pass them to Run. On subscription Run builds
 * the request with BuildRequest and sends it through the client; the completion handler then
 * delivers the converted response or an error. The client pointer and the default headers are
 * process-wide state read at that moment, so both may be set after a stream is created but must be
 * in place before it is subscribed.
 */
#include "net/observable_web_request.h"

#include <exception>
#include <memory>
#include <stdexcept>

namespace Orvanta::Common {
namespace {

using Platform::HttpMethod;
using Platform::HttpRequest;
using Platform::HttpResponse;
using Platform::HttpResult;

// Returns a reference to the pointer itself, so that SetHttpClient can assign through it.
Platform::HttpClient*& ClientSlot() {
  static Platform::HttpClient* client = nullptr;
  return client;
}

HeaderMap& DefaultHeaders() {
  static HeaderMap headers;
  return headers;
}

const HeaderMap& JsonContent() {
  static const HeaderMap headers{{"Content-Type", "application/json"}};
  return headers;
}

const HeaderMap& FormContent() {
  static const HeaderMap headers{{"Content-Type", "application/x-www-form-urlencoded"}};
  return headers;
}

// Removes each header of the same name before appending, so the source wins and a name is never
// sent twice, even if the spellings differ in a way HeaderNameLess ignores.
void Override(Platform::HttpHeaders& target, const HeaderMap& source) {
  for (const auto& entry : source) {
    const std::string& name = entry.first;
    // Two names are the same when neither sorts before the other.
    std::erase_if(target, [&name](const Platform::HttpHeader& h) {
      return !HeaderNameLess{}(h.name, name) && !HeaderNameLess{}(name, h.name);
    });
    target.push_back({name, entry.second});
  }
}

// Runs the request per subscription and hands the successful response to `convert`.
template <class T, class Convert>
Rx::Observable<T> Run(HttpMethod method, std::string url, std::string body, HeaderMap ownHeaders,
                      HeaderMap headers, ProgressReceiver progress, Convert convert) {
  // Everything is captured by value because the subscription can come long after Run has returned,
  // and each further subscription sends its own request from the same copies.
  return Rx::Observable<T>([=](const Rx::Observer<T>& down) {
    Platform::HttpClient* client = ClientSlot();
    if (client == nullptr) {
      // A missing client is reported through the stream, so subscribers handle it like other
      // failures.
      down.OnError(std::make_exception_ptr(
          std::logic_error("ObservableWebRequest: no HttpClient was set at start-up")));
      return;
    }
    // Built now, so the request carries the default headers of this moment.
    auto sent = std::make_shared<const HttpRequest>(
        ObservableWebRequest::BuildRequest(method, url, body, ownHeaders, headers));

    Platform::HttpHandlers handlers;
    // Holding `sent` keeps the request alive until the answer arrives, when a failure is built
    // from it.
    handlers.complete = [down, sent, progress, convert](HttpResult result) {
      // The stream may already have ended, by unsubscribing or by an exception from the upload
      // progress.
      if (down.IsStopped()) return;
      if (progress) {
        try {
          // The final progress tells only whether a response came: a 404 still gives 1, status 0
          // gives 0.
          progress(result.response.status != 0 ? 1.0f : 0.0f);
        } catch (...) {
          down.OnError(std::current_exception());
          // Without this return the stream would go on to deliver a value or a second error.
          return;
        }
      }
      const int status = result.response.status;
      // All three conditions must hold: with an Ok result, 399 is a success, while 400 and 0 are
      // failures.
      if (result.Ok() && status != 0 && status < 400) {
        // The response can be moved out because only the failure branch needs `result` whole.
        auto value = convert(std::move(result.response));
        down.OnNext(value);
        down.OnCompleted();
      } else {
        down.OnError(std::make_exception_ptr(WebRequestErrorException(*sent, result)));
      }
    };
    // The handler is set only when there is a receiver, since calling an empty std::function
    // throws.
    if (progress) {
      handlers.upload = [down, progress](int64_t done, int64_t total) {
        if (down.IsStopped()) return;
        try {
          // 512 of 2048 bytes gives 0.25; a total of zero or less gives 0 instead of a division by
          // zero.
          progress(total > 0 ? static_cast<float>(done) / static_cast<float>(total) : 0.0f);
        } catch (...) {
          // Ending the stream ends the request with it.
          down.OnError(std::current_exception());
        }
      };
    }
    // Handing the result of Send to the subscriber ties the request to the subscription, so
    // unsubscribing cancels it.
    down.Add(client->Send(*sent, std::move(handlers)));
  });
}

std::string BodyText(HttpResponse&& response) {
  return std::move(response.body);
}

Bytes BodyBytes(HttpResponse&& response) {
  // Copies by range, so zero bytes inside a binary body are kept.
  return Bytes(response.body.begin(), response.body.end());
}

HttpResponse Whole(HttpResponse&& response) {
  return std::move(response);
}

}  // namespace

void ObservableWebRequest::SetHttpClient(Platform::HttpClient* client) {
  ClientSlot() = client;
}

Platform::HttpClient* ObservableWebRequest::HttpClient() {
  return ClientSlot();
}

// This is the live map, not a snapshot: later AddPair and RemovePair calls show through the
// reference.
const HeaderMap& ObservableWebRequest::Headers() {
  return DefaultHeaders();
}

void ObservableWebRequest::AddPair(std::pair<std::string, std::string> pair) {
  auto& headers = DefaultHeaders();
  // Erase first: a map keeps the first spelling of a name otherwise.
  headers.erase(pair.first);
  // The name is moved only now because the erase above still needed it.
  headers.emplace(std::move(pair.first), std::move(pair.second));
}

void ObservableWebRequest::RemovePair(std::string_view name) {
  auto& headers = DefaultHeaders();
  // Looks the name up as a view and erases by iterator, which avoids building a string; an unknown
  // name is ignored.
  if (auto it = headers.find(name); it != headers.end()) headers.erase(it);
}

HttpRequest ObservableWebRequest::BuildRequest(HttpMethod method, std::string url, std::string body,
                                               const HeaderMap& ownHeaders,
                                               const HeaderMap& headers) {
  HttpRequest request;
  request.method = method;
  request.url = std::move(url);
  request.body = std::move(body);
  // The order of these three calls is the precedence. With "Content-Type" as "application/json"
  // here and "text/plain" per call, "text/plain" is sent, unless a default header of that name
  // replaces it too.
  Override(request.headers, ownHeaders);
  Override(request.headers, headers);
  Override(request.headers, DefaultHeaders());
  return request;
}

Rx::Observable<HttpResponse> ObservableWebRequest::Send(HttpMethod method, std::string url,
                                                        std::string body, HeaderMap ownHeaders,
                                                        HeaderMap headers,
                                                        ProgressReceiver progress) {
  // Passes the response on whole, for callers that need more than its body.
  return Run<HttpResponse>(method, std::move(url), std::move(body), std::move(ownHeaders),
                           std::move(headers), std::move(progress), Whole);
}

Rx::Observable<std::string> ObservableWebRequest::Get(std::string url, HeaderMap headers,
                                                      ProgressReceiver progress) {
  // The two empty arguments are the body and the own headers, so a GET carries no "Content-Type"
  // unless the caller or the defaults add one.
  return Run<std::string>(HttpMethod::Get, std::move(url), {}, {}, std::move(headers),
                          std::move(progress), BodyText);
}

Rx::Observable<Bytes> ObservableWebRequest::GetAndGetBytes(std::string url, HeaderMap headers,
                                                           ProgressReceiver progress) {
  return Run<Bytes>(HttpMethod::Get, std::move(url), {}, {}, std::move(headers),
                    std::move(progress), BodyBytes);
}

Rx::Observable<std::string> ObservableWebRequest::Post(std::string url, FormData postData,
                                                       HeaderMap headers,
                                                       ProgressReceiver progress) {
  // The form is encoded right here, when Post is called, unlike the default headers, which are
  // read on subscription.
  return Run<std::string>(HttpMethod::Post, std::move(url), FormEncode(postData), FormContent(),
                          std::move(headers), std::move(progress), BodyText);
}

Rx::Observable<std::string> ObservableWebRequest::PostJson(std::string url, std::string json,
                                                           HeaderMap headers,
                                                           ProgressReceiver progress) {
  return Run<std::string>(HttpMethod::Post, std::move(url), std::move(json), JsonContent(),
                          std::move(headers), std::move(progress), BodyText);
}

Rx::Observable<std::string> ObservableWebRequest::DeleteJson(std::string url, std::string json,
                                                             HeaderMap headers,
                                                             ProgressReceiver progress) {
  return Run<std::string>(HttpMethod::Delete, std::move(url), std::move(json), JsonContent(),
                          std::move(headers), std::move(progress), BodyText);
}

}  // namespace Orvanta::Common
