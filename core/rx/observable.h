#pragma once
// Observable<T>: a cold stream. Every Subscribe runs the source anew for that observer.
//
// Style: operators on one stream are member functions and chain
//   `clicks.ThrottleFirst(250ms, scheduler).Map(f).Subscribe(onNext, onError, onCompleted)`;
// factories (Just, Timer, ...) and operators that join several streams (Merge, Zip,
// CombineLatest) are free functions in Orvanta::Rx. Time operators take the Scheduler as
// their last argument, by reference; it must outlive the subscriptions that use it.
//
// Delivery is synchronous: a source that emits inside Subscribe delivers before Subscribe
// returns. Unsubscribing, like a terminal event, ends pending work at once (timers, inner
// and upstream subscriptions) and drops the handlers.
//
// Lifetime: a subscription lives until it ends, by a terminal event or by Unsubscribe;
// dropping the Subscription handle does not end it. Whoever subscribes to a stream that
// may not end (a subject, Interval, EveryFrame) keeps the handle and ends it, typically
// through a CompositeSubscription the owner ends on destruction. Once ended, nothing of
// the subscription stays alive, also while the handle is still held.
//
// Threads: none of this is thread-safe; streams live on the main thread, and work from
// another thread comes back through the scheduler first.
//
// Errors: an exception thrown by a function handed to an operator (Map's selector,
// Filter's predicate, ConcatMap's selector, Catch's handler, Tap's action) ends that
// stream with the error. An exception thrown by a subscriber's own handler or a Create
// body propagates to whoever emitted or subscribed.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/rx/observer.h"
#include "core/rx/scheduler.h"
#include "core/rx/subscription.h"

namespace Orvanta::Rx {

// The error of Timeout.
class TimeoutError : public std::runtime_error {
 public:
  TimeoutError();
};

template <class T>
class Observable;

namespace detail {

template <class X>
struct IsObservable : std::false_type {};
template <class X>
struct IsObservable<Observable<X>> : std::true_type {};

// An upstream observer that passes errors and completion on to `down` and is ended
// with it.
template <class T, class D, class N>
Observer<T> Chain(const Observer<D>& down, N&& onNext) {
  Observer<T> up(
      std::forward<N>(onNext), [down](std::exception_ptr e) { down.OnError(std::move(e)); },
      [down] { down.OnCompleted(); });
  down.Add(up.AsSubscription());
  return up;
}

// Runs `f`; on an exception ends `down` with it and returns nullopt.
template <class D, class F>
auto Guarded(const Observer<D>& down, F&& f) -> std::optional<std::invoke_result_t<F&>> {
  try {
    return std::optional<std::invoke_result_t<F&>>(f());
  } catch (...) {
    down.OnError(std::current_exception());
    return std::nullopt;
  }
}

// Delivers events `delay` later through the scheduler, in order. Used by Delay (errors
// at once) and ObserveOn (errors hop too).
template <class T>
class DelayState : public std::enable_shared_from_this<DelayState<T>> {
 public:
  DelayState(Observer<T> down, Duration delay, Scheduler* scheduler)
      : down_(std::move(down)), delay_(delay), scheduler_(scheduler) {}

  void Post(std::function<void(const Observer<T>&)> deliver) {
    const uint64_t id = nextId_++;
    std::weak_ptr<DelayState> weak = this->shared_from_this();
    auto sub = scheduler_->Schedule(delay_, [weak, id, deliver = std::move(deliver)] {
      auto self = weak.lock();
      if (!self) return;
      self->pending_.erase(id);
      deliver(self->down_);
    });
    if (!down_.IsStopped()) {
      pending_.emplace(id, std::move(sub));
    } else {
      sub.Unsubscribe();
    }
  }

  void CancelAll() {
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& [id, sub] : pending) sub.Unsubscribe();
  }

  const Observer<T>& Down() const { return down_; }

 private:
  Observer<T> down_;
  Duration delay_;
  Scheduler* scheduler_;
  uint64_t nextId_ = 0;
  std::map<uint64_t, Subscription> pending_;
};

template <class T>
Observable<T> DelayEvents(Observable<T> source, Duration delay, Scheduler& scheduler,
                          bool delayErrors);

}  // namespace detail

template <class T>
class Observable {
 public:
  using ValueType = T;
  using OnSubscribe = std::function<void(const Observer<T>&)>;

  // A stream that never emits.
  Observable() = default;
  // `onSubscribe` runs once per subscription with that subscription's observer; it
  // registers its cleanup with observer.Add(...).
  explicit Observable(OnSubscribe onSubscribe)
      : onSubscribe_(std::make_shared<const OnSubscribe>(std::move(onSubscribe))) {}

  // ---- subscribing ----

  Subscription Subscribe() const { return SubscribeSink(Observer<T>()); }

  template <class N>
  requires(std::is_invocable_v<N&, const T&> || std::is_invocable_v<N&>) Subscription
      Subscribe(N&& onNext, typename Observer<T>::OnErrorFn onError = {},
                typename Observer<T>::OnCompletedFn onCompleted = {})
  const {
    return SubscribeSink(
        Observer<T>(std::forward<N>(onNext), std::move(onError), std::move(onCompleted)));
  }

  // Forwards into `observer`, which may be shared by several subscriptions (a subject's
  // observer, for instance); when it stops, this subscription ends too.
  Subscription Subscribe(const Observer<T>& observer) const {
    Observer<T> sink([observer](const T& v) { observer.OnNext(v); },
                     [observer](std::exception_ptr e) { observer.OnError(std::move(e)); },
                     [observer] { observer.OnCompleted(); });
    observer.Add(sink.AsSubscription());
    return SubscribeSink(sink);
  }

  // For operators: `sink` becomes this one subscription's state, so it must be fresh.
  Subscription SubscribeSink(const Observer<T>& sink) const {
    if (onSubscribe_ && !sink.IsStopped()) (*onSubscribe_)(sink);
    return sink.AsSubscription();
  }

  // ---- operators on one stream ----

  template <class F>
  auto Map(F selector) const -> Observable<std::decay_t<std::invoke_result_t<F&, const T&>>> {
    using R = std::decay_t<std::invoke_result_t<F&, const T&>>;
    return Observable<R>([source = *this, selector](const Observer<R>& down) {
      source.SubscribeSink(detail::Chain<T>(down, [down, selector](const T& v) mutable {
        auto r = detail::Guarded(down, [&] { return selector(v); });
        if (r) down.OnNext(*r);
      }));
    });
  }

  template <class P>
  Observable<T> Filter(P predicate) const {
    return Observable<T>([source = *this, predicate](const Observer<T>& down) {
      source.SubscribeSink(detail::Chain<T>(down, [down, predicate](const T& v) mutable {
        auto keep = detail::Guarded(down, [&] { return static_cast<bool>(predicate(v)); });
        if (keep && *keep) down.OnNext(v);
      }));
    });
  }

  // Runs `action` for each value before passing it on.
  template <class A>
  Observable<T> Tap(A action) const {
    return Observable<T>([source = *this, action](const Observer<T>& down) {
      source.SubscribeSink(detail::Chain<T>(down, [down, action](const T& v) mutable {
        auto ok = detail::Guarded(down, [&] {
          action(v);
          return true;
        });
        if (ok) down.OnNext(v);
      }));
    });
  }

  // The first `count` values, then completion; the source is unsubscribed at once.
  Observable<T> Take(int64_t count) const {
    if (count <= 0) {
      return Observable<T>([](const Observer<T>& down) { down.OnCompleted(); });
    }
    return Observable<T>([source = *this, count](const Observer<T>& down) {
      source.SubscribeSink(detail::Chain<T>(down, [down, left = count](const T& v) mutable {
        if (left <= 0) return;
        --left;
        down.OnNext(v);
        if (left == 0) down.OnCompleted();
      }));
    });
  }

  Observable<T> Skip(int64_t count) const {
    return Observable<T>([source = *this, count](const Observer<T>& down) {
      source.SubscribeSink(detail::Chain<T>(down, [down, left = count](const T& v) mutable {
        if (left > 0) {
          --left;
          return;
        }
        down.OnNext(v);
      }));
    });
  }

  // Drops a value equal (==) to the one passed on before it.
  Observable<T> DistinctUntilChanged() const {
    return Observable<T>([source = *this](const Observer<T>& down) {
      source.SubscribeSink(
          detail::Chain<T>(down, [down, last = std::optional<T>()](const T& v) mutable {
            if (last && *last == v) return;
            last = v;
            down.OnNext(v);
          }));
    });
  }

  // For each value, the stream `selector(value)`; the streams run one after another, in
  // order. Completes when the source and the last inner stream completed.
  template <class F>
  auto ConcatMap(F selector) const
      -> Observable<typename std::invoke_result_t<F&, const T&>::ValueType>;

  // For a stream of streams: passes on the values of the newest inner stream only; a new
  // inner stream unsubscribes the previous one. Completes when the outer and the current
  // inner stream completed.
  template <class U = T>
  requires detail::IsObservable<U>::value auto SwitchLatest() const
      -> Observable<typename U::ValueType>;

  // Passes a value on, then drops values until `window` passed since that value
  // (a value exactly `window` later passes).
  Observable<T> ThrottleFirst(Duration window, Scheduler& scheduler) const {
    return Observable<T>([source = *this, window, s = &scheduler](const Observer<T>& down) {
      source.SubscribeSink(detail::Chain<T>(
          down, [down, window, s, last = std::optional<Duration>()](const T& v) mutable {
            const Duration now = s->Now();
            if (last && now - *last < window) return;
            last = now;
            down.OnNext(v);
          }));
    });
  }

  // Passes a value on once `quiet` passed without a newer one. On completion a waiting
  // value is passed on first; on error it is dropped.
  Observable<T> Debounce(Duration quiet, Scheduler& scheduler) const;

  // Shifts values and completion by `delay`; an error passes at once and drops what waits.
  Observable<T> Delay(Duration delay, Scheduler& scheduler) const {
    return detail::DelayEvents(*this, delay, scheduler, false);
  }

  // Delivers every event through scheduler.Schedule(0, ...), in order.
  Observable<T> ObserveOn(Scheduler& scheduler) const {
    return detail::DelayEvents(*this, Duration::zero(), scheduler, true);
  }

  // Ends with TimeoutError when no value came within `limit` of subscribing or of the
  // previous value; the source is then unsubscribed.
  Observable<T> Timeout(Duration limit, Scheduler& scheduler) const;

  // Subscribes up to `attempts` times (at least once) while the source fails; the last
  // error passes on. Values of failed attempts are passed on as they come.
  Observable<T> Retry(int attempts) const;

  // Replaces an error by the stream `handler(error)`.
  template <class H>
  Observable<T> Catch(H handler) const;

  // Replaces an error by `fallback`.
  Observable<T> Catch(Observable<T> fallback) const {
    return Catch([fallback](const std::exception_ptr&) { return fallback; });
  }

 private:
  std::shared_ptr<const OnSubscribe> onSubscribe_;
};

// ---- factories ----

template <class T>
Observable<std::decay_t<T>> Just(T&& value) {
  using V = std::decay_t<T>;
  return Observable<V>([value = V(std::forward<T>(value))](const Observer<V>& down) {
    down.OnNext(value);
    down.OnCompleted();
  });
}

template <class T>
Observable<std::decay_t<T>> Return(T&& value) {
  return Just(std::forward<T>(value));
}

// The values in order, then completion.
template <class T>
Observable<T> From(std::vector<T> values) {
  return Observable<T>([values = std::move(values)](const Observer<T>& down) {
    for (const auto& v : values) {
      if (down.IsStopped()) return;
      down.OnNext(v);
    }
    down.OnCompleted();
  });
}

template <class T>
Observable<T> Empty() {
  return Observable<T>([](const Observer<T>& down) { down.OnCompleted(); });
}

template <class T>
Observable<T> Never() {
  return Observable<T>();
}

template <class T>
Observable<T> Throw(std::exception_ptr error) {
  return Observable<T>([error](const Observer<T>& down) { down.OnError(error); });
}

template <class T, class E>
requires std::is_base_of_v<std::exception, std::decay_t<E>> Observable<T> Throw(E&& error) {
  return Throw<T>(std::make_exception_ptr(std::forward<E>(error)));
}

// `body(observer)` runs per subscription. It may return a Subscription (ended with the
// subscription) or nothing; a long-running body checks observer.IsStopped().
template <class T, class F>
Observable<T> Create(F body) {
  return Observable<T>([body](const Observer<T>& down) mutable {
    if constexpr (std::is_convertible_v<std::invoke_result_t<F&, const Observer<T>&>,
                                        Subscription>) {
      down.Add(body(down));
    } else {
      body(down);
    }
  });
}

// One Unit after `delay`, then completion.
inline Observable<Unit> Timer(Duration delay, Scheduler& scheduler) {
  return Observable<Unit>([delay, s = &scheduler](const Observer<Unit>& down) {
    down.Add(s->Schedule(delay, [down] {
      down.OnNext(Unit{});
      down.OnCompleted();
    }));
  });
}

// 0, 1, 2, ... one every `period` (the first after one period); never completes.
// Ticks are placed on the grid start + n * period, so they do not drift.
Observable<int64_t> Interval(Duration period, Scheduler& scheduler);

// One FrameTick per frame of the scheduler; never completes.
Observable<FrameTick> EveryFrame(Scheduler& scheduler);

// ---- operators on several streams ----

// The values of all sources as they come; completes when all completed.
template <class T>
Observable<T> Merge(std::vector<Observable<T>> sources) {
  return Observable<T>([sources = std::move(sources)](const Observer<T>& down) {
    auto active = std::make_shared<size_t>(sources.size());
    if (*active == 0) {
      down.OnCompleted();
      return;
    }
    for (const auto& source : sources) {
      if (down.IsStopped()) return;
      Observer<T> up([down](const T& v) { down.OnNext(v); },
                     [down](std::exception_ptr e) { down.OnError(std::move(e)); },
                     [down, active] {
                       if (--*active == 0) down.OnCompleted();
                     });
      down.Add(up.AsSubscription());
      source.SubscribeSink(up);
    }
  });
}

template <class T, class... More>
requires(std::is_same_v<Observable<T>, More>&&...) Observable<T> Merge(Observable<T> first,
                                                                       More... more) {
  return Merge(std::vector<Observable<T>>{std::move(first), std::move(more)...});
}

namespace detail {

template <class... Ts>
class ZipState {
 public:
  using Tuple = std::tuple<Ts...>;
  static constexpr size_t kCount = sizeof...(Ts);

  explicit ZipState(Observer<Tuple> down) : down_(std::move(down)) {}

  template <size_t I>
  void Next(const std::tuple_element_t<I, Tuple>& v) {
    std::get<I>(queues_).push_back(v);
    if (AllReady(std::index_sequence_for<Ts...>{})) {
      Tuple t = PopAll(std::index_sequence_for<Ts...>{});
      down_.OnNext(t);
    }
    if (Exhausted(std::index_sequence_for<Ts...>{})) down_.OnCompleted();
  }

  template <size_t I>
  void Completed() {
    done_[I] = true;
    if (std::get<I>(queues_).empty()) down_.OnCompleted();
  }

  const Observer<Tuple>& Down() const { return down_; }

 private:
  template <size_t... I>
  bool AllReady(std::index_sequence<I...>) const {
    return (!std::get<I>(queues_).empty() && ...);
  }
  template <size_t... I>
  Tuple PopAll(std::index_sequence<I...>) {
    Tuple t{std::move(std::get<I>(queues_).front())...};
    (std::get<I>(queues_).pop_front(), ...);
    return t;
  }
  // A source that completed with nothing queued can never pair again.
  template <size_t... I>
  bool Exhausted(std::index_sequence<I...>) const {
    return ((done_[I] && std::get<I>(queues_).empty()) || ...);
  }

  Observer<Tuple> down_;
  std::tuple<std::deque<Ts>...> queues_;
  std::array<bool, sizeof...(Ts)> done_{};
};

template <class... Ts>
class CombineLatestState {
 public:
  using Tuple = std::tuple<Ts...>;

  explicit CombineLatestState(Observer<Tuple> down) : down_(std::move(down)) {}

  template <size_t I>
  void Next(const std::tuple_element_t<I, Tuple>& v) {
    auto& slot = std::get<I>(latest_);
    if (!slot) ++withValue_;
    slot = v;
    if (withValue_ == sizeof...(Ts)) down_.OnNext(Current(std::index_sequence_for<Ts...>{}));
  }

  template <size_t I>
  void Completed() {
    // A source that completed without a value means nothing can ever be combined.
    if (!std::get<I>(latest_) || ++completed_ == sizeof...(Ts)) down_.OnCompleted();
  }

  const Observer<Tuple>& Down() const { return down_; }

 private:
  template <size_t... I>
  Tuple Current(std::index_sequence<I...>) const {
    return Tuple{*std::get<I>(latest_)...};
  }

  Observer<Tuple> down_;
  std::tuple<std::optional<Ts>...> latest_;
  size_t withValue_ = 0;
  size_t completed_ = 0;
};

// Subscribes source I of a Zip or CombineLatest to its slot of `state`.
template <size_t I, class State, class T>
void ConnectSlot(const std::shared_ptr<State>& state, const Observable<T>& source) {
  const auto& down = state->Down();
  if (down.IsStopped()) return;
  Observer<T> up([state](const T& v) { state->template Next<I>(v); },
                 [state](std::exception_ptr e) { state->Down().OnError(std::move(e)); },
                 [state] { state->template Completed<I>(); });
  down.Add(up.AsSubscription());
  source.SubscribeSink(up);
}

template <class State, class Sources, size_t... I>
void ConnectAll(const std::shared_ptr<State>& state, const Sources& sources,
                std::index_sequence<I...>) {
  (ConnectSlot<I>(state, std::get<I>(sources)), ...);
}

}  // namespace detail

// Pairs the n-th values of all sources into a tuple. Completes once a source completed
// and has nothing left to pair; an error of any source ends it and unsubscribes the rest.
template <class... Ts>
requires(sizeof...(Ts) >= 2) Observable<std::tuple<Ts...>> Zip(Observable<Ts>... sources) {
  using Tuple = std::tuple<Ts...>;
  return Observable<Tuple>(
      [sources = std::make_tuple(std::move(sources)...)](const Observer<Tuple>& down) {
        auto state = std::make_shared<detail::ZipState<Ts...>>(down);
        detail::ConnectAll(state, sources, std::index_sequence_for<Ts...>{});
      });
}

// Zip over a list of streams of one type, giving the n-th values as a vector. An empty
// list completes at once.
template <class T>
Observable<std::vector<T>> Zip(std::vector<Observable<T>> sources) {
  using V = std::vector<T>;
  return Observable<V>([sources = std::move(sources)](const Observer<V>& down) {
    struct State {
      std::vector<std::deque<T>> queues;
      std::vector<bool> done;
    };
    const size_t n = sources.size();
    if (n == 0) {
      down.OnCompleted();
      return;
    }
    auto state =
        std::make_shared<State>(State{std::vector<std::deque<T>>(n), std::vector<bool>(n)});
    auto exhausted = [state] {
      for (size_t i = 0; i < state->queues.size(); ++i) {
        if (state->done[i] && state->queues[i].empty()) return true;
      }
      return false;
    };
    for (size_t i = 0; i < n; ++i) {
      if (down.IsStopped()) return;
      Observer<T> up(
          [state, down, i, exhausted](const T& v) {
            state->queues[i].push_back(v);
            if (std::all_of(state->queues.begin(), state->queues.end(),
                            [](const std::deque<T>& q) { return !q.empty(); })) {
              V row;
              row.reserve(state->queues.size());
              for (auto& q : state->queues) {
                row.push_back(std::move(q.front()));
                q.pop_front();
              }
              down.OnNext(row);
            }
            if (exhausted()) down.OnCompleted();
          },
          [down](std::exception_ptr e) { down.OnError(std::move(e)); },
          [state, down, i] {
            state->done[i] = true;
            if (state->queues[i].empty()) down.OnCompleted();
          });
      down.Add(up.AsSubscription());
      sources[i].SubscribeSink(up);
    }
  });
}

// Once every source has a value, a tuple of the latest values on each value of any
// source. Completes when all completed, or when one completed without a value.
template <class... Ts>
requires(sizeof...(Ts) >=
         2) Observable<std::tuple<Ts...>> CombineLatest(Observable<Ts>... sources) {
  using Tuple = std::tuple<Ts...>;
  return Observable<Tuple>(
      [sources = std::make_tuple(std::move(sources)...)](const Observer<Tuple>& down) {
        auto state = std::make_shared<detail::CombineLatestState<Ts...>>(down);
        detail::ConnectAll(state, sources, std::index_sequence_for<Ts...>{});
      });
}

// ---- member definitions that need more room ----

namespace detail {

template <class T>
Observable<T> DelayEvents(Observable<T> source, Duration delay, Scheduler& scheduler,
                          bool delayErrors) {
  return Observable<T>([source, delay, s = &scheduler, delayErrors](const Observer<T>& down) {
    auto state = std::make_shared<DelayState<T>>(down, delay, s);
    down.Add(Subscription([state] { state->CancelAll(); }));
    Observer<T> up([state](const T& v) { state->Post([v](const Observer<T>& d) { d.OnNext(v); }); },
                   [state, delayErrors](std::exception_ptr e) {
                     if (delayErrors) {
                       state->Post([e](const Observer<T>& d) { d.OnError(e); });
                     } else {
                       state->CancelAll();
                       state->Down().OnError(e);
                     }
                   },
                   [state] { state->Post([](const Observer<T>& d) { d.OnCompleted(); }); });
    down.Add(up.AsSubscription());
    source.SubscribeSink(up);
  });
}

}  // namespace detail

template <class T>
template <class F>
auto Observable<T>::ConcatMap(F selector) const
    -> Observable<typename std::invoke_result_t<F&, const T&>::ValueType> {
  using Inner = std::invoke_result_t<F&, const T&>;
  using R = typename Inner::ValueType;
  struct State {
    State(Observer<R> d, F f) : down(std::move(d)), selector(std::move(f)) {}
    Observer<R> down;
    F selector;
    std::deque<T> queue;
    SerialSubscription inner;
    bool active = false;
    bool outerDone = false;
    bool draining = false;
  };
  // Starts the next inner stream whenever none runs. Inner streams that complete inside
  // their own Subscribe are handled by the loop, not by recursion.
  struct Drain {
    static void Run(const std::shared_ptr<State>& st) {
      if (st->draining) return;
      st->draining = true;
      while (!st->active && !st->queue.empty() && !st->down.IsStopped()) {
        T value = std::move(st->queue.front());
        st->queue.pop_front();
        auto next = detail::Guarded(st->down, [&] { return Inner(st->selector(value)); });
        if (!next) break;
        st->active = true;
        std::weak_ptr<State> weak = st;
        Observer<R> innerSink([st](const R& v) { st->down.OnNext(v); },
                              [st](std::exception_ptr e) { st->down.OnError(std::move(e)); },
                              [weak] {
                                auto s = weak.lock();
                                if (!s) return;
                                s->active = false;
                                Run(s);
                              });
        st->inner.Set(innerSink.AsSubscription());
        next->SubscribeSink(innerSink);
      }
      st->draining = false;
      if (st->outerDone && !st->active && st->queue.empty()) st->down.OnCompleted();
    }
  };
  return Observable<R>([source = *this, selector](const Observer<R>& down) {
    auto st = std::make_shared<State>(down, selector);
    down.Add(Subscription([st] {
      st->inner.Unsubscribe();
      st->queue.clear();
    }));
    Observer<T> up(
        [st](const T& v) {
          st->queue.push_back(v);
          Drain::Run(st);
        },
        [st](std::exception_ptr e) { st->down.OnError(std::move(e)); },
        [st] {
          st->outerDone = true;
          Drain::Run(st);
        });
    down.Add(up.AsSubscription());
    source.SubscribeSink(up);
  });
}

template <class T>
template <class U>
requires detail::IsObservable<U>::value auto Observable<T>::SwitchLatest() const
    -> Observable<typename U::ValueType> {
  using R = typename U::ValueType;
  struct State {
    explicit State(Observer<R> d) : down(std::move(d)) {}
    Observer<R> down;
    SerialSubscription inner;
    uint64_t generation = 0;
    bool innerActive = false;
    bool outerDone = false;
  };
  return Observable<R>([source = *this](const Observer<R>& down) {
    auto st = std::make_shared<State>(down);
    down.Add(Subscription([st] { st->inner.Unsubscribe(); }));
    Observer<U> up(
        [st](const U& next) {
          const uint64_t generation = ++st->generation;
          st->innerActive = true;
          std::weak_ptr<State> weak = st;
          Observer<R> innerSink(
              [weak](const R& v) {
                if (auto s = weak.lock()) s->down.OnNext(v);
              },
              [weak](std::exception_ptr e) {
                if (auto s = weak.lock()) s->down.OnError(std::move(e));
              },
              [weak, generation] {
                auto s = weak.lock();
                if (!s || s->generation != generation) return;
                s->innerActive = false;
                if (s->outerDone) s->down.OnCompleted();
              });
          // End the stale inner stream before the new one can emit.
          st->inner.Set(innerSink.AsSubscription());
          next.SubscribeSink(innerSink);
        },
        [st](std::exception_ptr e) { st->down.OnError(std::move(e)); },
        [st] {
          st->outerDone = true;
          if (!st->innerActive) st->down.OnCompleted();
        });
    down.Add(up.AsSubscription());
    source.SubscribeSink(up);
  });
}

template <class T>
Observable<T> Observable<T>::Debounce(Duration quiet, Scheduler& scheduler) const {
  struct State {
    SerialSubscription timer;
    std::optional<T> waiting;
  };
  return Observable<T>([source = *this, quiet, s = &scheduler](const Observer<T>& down) {
    auto st = std::make_shared<State>();
    down.Add(Subscription([st] {
      st->timer.Unsubscribe();
      st->waiting.reset();
    }));
    Observer<T> up(
        [st, down, quiet, s](const T& v) {
          st->waiting = v;
          std::weak_ptr<State> weak = st;
          st->timer.Set(s->Schedule(quiet, [weak, down] {
            auto state = weak.lock();
            if (!state || !state->waiting) return;
            T value = std::move(*state->waiting);
            state->waiting.reset();
            down.OnNext(value);
          }));
        },
        [st, down](std::exception_ptr e) {
          st->timer.Unsubscribe();
          st->waiting.reset();
          down.OnError(std::move(e));
        },
        [st, down] {
          st->timer.Unsubscribe();
          if (st->waiting) {
            T value = std::move(*st->waiting);
            st->waiting.reset();
            down.OnNext(value);
          }
          down.OnCompleted();
        });
    down.Add(up.AsSubscription());
    source.SubscribeSink(up);
  });
}

template <class T>
Observable<T> Observable<T>::Timeout(Duration limit, Scheduler& scheduler) const {
  struct State {
    SerialSubscription timer;
  };
  return Observable<T>([source = *this, limit, s = &scheduler](const Observer<T>& down) {
    auto st = std::make_shared<State>();
    down.Add(Subscription([st] { st->timer.Unsubscribe(); }));
    auto arm = [st, down, limit, s] {
      st->timer.Set(
          s->Schedule(limit, [down] { down.OnError(std::make_exception_ptr(TimeoutError())); }));
    };
    arm();
    Observer<T> up(
        [arm, down](const T& v) {
          arm();
          down.OnNext(v);
        },
        [st, down](std::exception_ptr e) {
          st->timer.Unsubscribe();
          down.OnError(std::move(e));
        },
        [st, down] {
          st->timer.Unsubscribe();
          down.OnCompleted();
        });
    down.Add(up.AsSubscription());
    source.SubscribeSink(up);
  });
}

template <class T>
Observable<T> Observable<T>::Retry(int attempts) const {
  struct State {
    State(Observable<T> src, Observer<T> d, int attempts)
        : source(std::move(src)), down(std::move(d)), left(attempts) {}
    Observable<T> source;
    Observer<T> down;
    SerialSubscription current;
    int left = 0;
    bool subscribing = false;
    bool again = false;
  };
  // A source that fails inside Subscribe asks for the next attempt while the previous
  // one is still being set up; the loop takes it instead of recursing.
  struct Attempt {
    static void Run(const std::shared_ptr<State>& st) {
      if (st->subscribing) {
        st->again = true;
        return;
      }
      st->subscribing = true;
      do {
        st->again = false;
        --st->left;
        std::weak_ptr<State> weak = st;
        Observer<T> up([down = st->down](const T& v) { down.OnNext(v); },
                       [weak](std::exception_ptr e) {
                         auto s = weak.lock();
                         if (!s) return;
                         if (s->left > 0) {
                           Run(s);
                         } else {
                           s->down.OnError(std::move(e));
                         }
                       },
                       [down = st->down] { down.OnCompleted(); });
        st->current.Set(up.AsSubscription());
        st->source.SubscribeSink(up);
      } while (st->again && !st->down.IsStopped());
      st->subscribing = false;
    }
  };
  return Observable<T>([source = *this, attempts](const Observer<T>& down) {
    auto st = std::make_shared<State>(source, down, std::max(attempts, 1));
    down.Add(Subscription([st] { st->current.Unsubscribe(); }));
    Attempt::Run(st);
  });
}

template <class T>
template <class H>
Observable<T> Observable<T>::Catch(H handler) const {
  static_assert(std::is_invocable_r_v<Observable<T>, H&, std::exception_ptr>,
                "Catch handler must map std::exception_ptr to Observable<T>");
  struct State {
    SerialSubscription current;
  };
  return Observable<T>([source = *this, handler](const Observer<T>& down) {
    auto st = std::make_shared<State>();
    down.Add(Subscription([st] { st->current.Unsubscribe(); }));
    Observer<T> up(
        [down](const T& v) { down.OnNext(v); },
        [st, down, handler](std::exception_ptr e) mutable {
          auto fallback = detail::Guarded(down, [&] { return Observable<T>(handler(e)); });
          if (!fallback) return;
          Observer<T> next([down](const T& v) { down.OnNext(v); },
                           [down](std::exception_ptr e2) { down.OnError(std::move(e2)); },
                           [down] { down.OnCompleted(); });
          st->current.Set(next.AsSubscription());
          fallback->SubscribeSink(next);
        },
        [down] { down.OnCompleted(); });
    st->current.Set(up.AsSubscription());
    source.SubscribeSink(up);
  });
}

}  // namespace Orvanta::Rx
