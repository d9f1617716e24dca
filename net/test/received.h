#pragma once
// What one subscription to a request stream received, for the request-layer tests.
#include <exception>
#include <stdexcept>
#include <vector>

#include "core/rx/observable.h"

namespace Orvanta::Testing {

template <class T>
struct Received {
  std::vector<T> values;
  std::exception_ptr error;
  bool completed = false;
  Rx::Subscription subscription;

  Received() = default;
  Received(const Received&) = default;
  Received& operator=(const Received&) = default;
  // A request still pending at the end of a test is cancelled, as a page would do.
  ~Received() { subscription.Unsubscribe(); }

  void Watch(const Rx::Observable<T>& stream) {
    subscription =
        stream.Subscribe([this](const T& v) { values.push_back(v); },
                         [this](std::exception_ptr e) { error = e; }, [this] { completed = true; });
  }
  bool Ended() const { return error || completed; }
  bool Nothing() const { return values.empty() && !Ended(); }
  template <class E>
  E ErrorAs() const {
    try {
      if (error) std::rethrow_exception(error);
    } catch (const E& e) {
      return e;
    } catch (...) {
    }
    throw std::runtime_error("no error of the expected type");
  }
};

}  // namespace Orvanta::Testing
