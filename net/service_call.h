#pragma once
// The service call convention: the request stream gets a time-out (15 s unless told),
// its text is decoded into the envelope, and any failure (transport error, HTTP status
// of 400 or more, time-out, undecodable text, no HTTP client) becomes
// ObservableResponse<T>::Default(), so the caller always receives exactly one envelope.
#include <exception>
#include <string>
#include <utility>

#include "core/log/log.h"
#include "core/record/json.h"
#include "core/rx/observable.h"
#include "core/rx/scheduler.h"
#include "net/observable_response.h"
#include "net/observable_web_request.h"
#include "net/ui_interval.h"

namespace Orvanta::Define {

namespace detail {
// A debug line naming the kind of failure; never the body, which may carry a token.
void LogServiceFailure(const std::exception_ptr& error);
}  // namespace detail

template <class T>
Rx::Observable<ObservableResponse<T>> ServiceCall(
    Rx::Observable<std::string> request, Rx::Scheduler& scheduler,
    Rx::Duration timeout = UIInterval::TimeoutInterval) {
  return request.Timeout(timeout, scheduler)
      .Map([](const std::string& text) { return ObservableResponse<T>::FromJson(text); })
      .Catch([](std::exception_ptr error) {
        detail::LogServiceFailure(error);
        return Rx::Just(ObservableResponse<T>::Default());
      });
}

template <class T>
Rx::Observable<ObservableResponse<T>> ServiceGet(std::string url, Rx::Scheduler& scheduler) {
  return ServiceCall<T>(Common::ObservableWebRequest::Get(std::move(url)), scheduler);
}

template <class T>
Rx::Observable<ObservableResponse<T>> ServicePostJson(std::string url, std::string json,
                                                      Rx::Scheduler& scheduler) {
  return ServiceCall<T>(Common::ObservableWebRequest::PostJson(std::move(url), std::move(json)),
                        scheduler);
}

template <class T>
Rx::Observable<ObservableResponse<T>> ServicePost(std::string url, Common::FormData postData,
                                                  Rx::Scheduler& scheduler) {
  return ServiceCall<T>(Common::ObservableWebRequest::Post(std::move(url), std::move(postData)),
                        scheduler);
}

template <class T>
Rx::Observable<ObservableResponse<T>> ServiceDeleteJson(std::string url, std::string json,
                                                        Rx::Scheduler& scheduler) {
  return ServiceCall<T>(Common::ObservableWebRequest::DeleteJson(std::move(url), std::move(json)),
                        scheduler);
}

}  // namespace Orvanta::Define
