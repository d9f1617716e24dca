#pragma once
// Observer<T>: the receiving end of one subscription. It takes values (OnNext), then at
// most one terminal event (OnError or OnCompleted); after a terminal event or after
// Unsubscribe it ignores everything, drops its handlers and ends the cleanup added to it
// (upstream subscriptions, timers), so nothing outlives the subscription.
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/rx/subscription.h"

namespace Orvanta::Rx {

// The value of streams that only signal (timers, clicks).
struct Unit {
  friend bool operator==(Unit, Unit) = default;
};

namespace detail {

// Logs an error that reached an observer without an error handler.
void ReportUnhandledError(const std::exception_ptr& error);

// Observer states alive right now; lets tests prove that finished chains are freed.
long LiveSinkCount();

// The non-template half of an observer: stop flag, cleanup, and the subscription
// handed out for it.
class SinkState : public std::enable_shared_from_this<SinkState> {
 public:
  SinkState();
  virtual ~SinkState();
  SinkState(const SinkState&) = delete;
  SinkState& operator=(const SinkState&) = delete;

  bool Stopped() const { return stopped_; }
  void Add(Subscription cleanup);
  void Unsubscribe();
  // The subscription of this observer, made on first use. Until it ends it keeps the
  // state alive, so cleanup added by a source that holds nothing else still runs on
  // Unsubscribe. An observer never handed out holds no reference to itself.
  Subscription Self();

 protected:
  // Marks the state stopped; the caller then delivers the terminal event and calls Finish.
  void MarkStopped() { stopped_ = true; }
  void Finish();
  virtual void DropHandlers() = 0;

 private:
  bool stopped_ = false;
  bool bound_ = false;
  std::vector<Subscription> cleanup_;
  Subscription self_;
};

template <class T, class F>
std::function<void(const T&)> AdaptOnNext(F&& f) {
  if constexpr (std::is_invocable_v<F&, const T&>) {
    return std::function<void(const T&)>(std::forward<F>(f));
  } else {
    static_assert(std::is_invocable_v<F&>, "on-next handler must take (const T&) or ()");
    return [g = std::forward<F>(f)](const T&) mutable { g(); };
  }
}

}  // namespace detail

template <class T>
class Observer {
 public:
  using OnNextFn = std::function<void(const T&)>;
  using OnErrorFn = std::function<void(std::exception_ptr)>;
  using OnCompletedFn = std::function<void()>;

  // Ignores values and completion; an error is logged.
  Observer() : Observer(OnNextFn{}) {}

  // `onNext` takes (const T&), or () for signal-only use. Without `onError` an error is
  // logged at error level.
  template <class N>
  requires(std::is_invocable_v<N&, const T&> ||
           std::is_invocable_v<N&>) explicit Observer(N&& onNext, OnErrorFn onError = {},
                                                      OnCompletedFn onCompleted = {})
      : state_(std::make_shared<State>()) {
    state_->handlers =
        std::make_shared<const Handlers>(Handlers{detail::AdaptOnNext<T>(std::forward<N>(onNext)),
                                                  std::move(onError), std::move(onCompleted)});
  }

  void OnNext(const T& value) const {
    auto state = state_;
    if (state->Stopped()) return;
    // A local reference: the handler may unsubscribe this observer while it runs.
    auto handlers = state->handlers;
    if (handlers && handlers->next) handlers->next(value);
  }

  void OnError(std::exception_ptr error) const {
    auto state = state_;  // the handler may drop the last other reference
    auto handlers = state->Stop();
    if (!handlers) return;
    FinishGuard guard{state.get()};
    if (handlers->error) {
      handlers->error(std::move(error));
    } else {
      detail::ReportUnhandledError(error);
    }
  }

  void OnCompleted() const {
    auto state = state_;
    auto handlers = state->Stop();
    if (!handlers) return;
    FinishGuard guard{state.get()};
    if (handlers->completed) handlers->completed();
  }

  bool IsStopped() const { return state_->Stopped(); }
  // Ends this observer's subscription without a terminal event.
  void Unsubscribe() const { state_->Unsubscribe(); }
  // Runs `cleanup` when this observer stops; at once if it already has.
  void Add(Subscription cleanup) const { state_->Add(std::move(cleanup)); }
  // The subscription that ends this observer. It reports IsUnsubscribed() once the
  // observer stopped for any reason.
  Subscription AsSubscription() const { return state_->Self(); }

 private:
  struct Handlers {
    OnNextFn next;
    OnErrorFn error;
    OnCompletedFn completed;
  };

  struct State final : detail::SinkState {
    std::shared_ptr<const Handlers> handlers;

    // Returns the handlers if this call stopped the observer, null if it was stopped.
    std::shared_ptr<const Handlers> Stop() {
      if (Stopped()) return nullptr;
      MarkStopped();
      return std::move(handlers);
    }
    void DropHandlers() override { handlers.reset(); }
    void FinishNow() { Finish(); }
  };

  // Cleanup runs after the terminal handler, also when that handler throws.
  struct FinishGuard {
    State* state;
    ~FinishGuard() { state->FinishNow(); }
  };

  std::shared_ptr<State> state_;
};

}  // namespace Orvanta::Rx
