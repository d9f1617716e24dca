#pragma once
// Hot streams fed by hand: Subject<T>, BehaviorSubject<T> (replays the current value,
// delivers every assignment), ReactiveProperty<T> (replays, delivers changes only).
//
// Delivery order, for all three:
// - Observers get each event in the order they subscribed.
// - An event raised from inside a delivery of the same subject (a handler that assigns
//   a new value, completes, ...) is queued and delivered as soon as the current event
//   reached every observer, still before the outermost call returns. So every observer
//   sees the events in the order they were raised. Value() already holds the new value.
// - An observer subscribed during a delivery gets only events raised after it
//   subscribed (a replaying subject hands it the current value at once).
// - An observer unsubscribed during a delivery gets nothing more, not even the rest of
//   the event being delivered.
// - After OnError/OnCompleted the subject holds no observers; later subscribers get the
//   terminal event at once (no replay). Further events are ignored.
// - Destroying the subject ends its observers' subscriptions without a terminal event
//   (no handler runs inside a destructor); operator chains below it stay until their
//   owner unsubscribes.
//
// Subjects are owned objects (movable, not copyable); AsObservable() and AsObserver()
// stay safe to use after the subject is gone: a subscription then ends at once,
// silently, and values fed in are ignored.
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "core/rx/observable.h"

namespace Orvanta::Rx {

namespace detail {

template <class T>
class SubjectCore : public std::enable_shared_from_this<SubjectCore<T>> {
 public:
  SubjectCore() = default;
  explicit SubjectCore(std::optional<T> current) : current_(std::move(current)) {}

  void Subscribe(const Observer<T>& sink) {
    if (disposed_) {
      sink.Unsubscribe();
      return;
    }
    if (error_) {
      sink.OnError(error_);
      return;
    }
    if (completed_) {
      sink.OnCompleted();
      return;
    }
    const uint64_t stamp = ++clock_;
    observers_.push_back(Entry{stamp, sink});
    std::weak_ptr<SubjectCore> weak = this->shared_from_this();
    sink.Add(Subscription([weak, stamp] {
      if (auto core = weak.lock()) core->Remove(stamp);
    }));
    if (current_) {
      T value = *current_;
      sink.OnNext(value);
    }
  }

  void Next(const T& value) {
    if (Terminated()) return;
    if (current_) current_ = value;
    Raise(Event{value});
  }
  void Error(std::exception_ptr error) {
    if (Terminated()) return;
    error_ = error;
    Raise(Event{std::move(error)});
  }
  void Completed() {
    if (Terminated()) return;
    completed_ = true;
    Raise(Event{Done{}});
  }

  // Ends every subscription silently; the core then ignores everything.
  void Dispose() {
    disposed_ = true;
    queue_.clear();
    auto observers = std::move(observers_);
    observers_.clear();
    for (auto& e : observers) e.sink.Unsubscribe();
  }

  bool Terminated() const { return disposed_ || error_ || completed_; }
  size_t ObserverCount() const { return observers_.size(); }
  const std::optional<T>& Current() const { return current_; }

 private:
  struct Done {};
  using Event = std::variant<T, std::exception_ptr, Done>;
  struct Queued {
    uint64_t stamp;
    Event event;
  };
  struct Entry {
    uint64_t stamp;
    Observer<T> sink;
  };

  void Raise(Event event) {
    queue_.push_back(Queued{++clock_, std::move(event)});
    if (delivering_) return;
    delivering_ = true;
    // Keeps the core alive (a handler may destroy the subject) and resets the flag when
    // a handler throws; queued events are then dropped, the throw reaches the caller.
    auto self = this->shared_from_this();
    struct Reset {
      SubjectCore* core;
      ~Reset() {
        if (core->delivering_) {
          core->delivering_ = false;
          core->queue_.clear();
        }
      }
    } reset{this};
    while (!queue_.empty()) {
      Queued item = std::move(queue_.front());
      queue_.pop_front();
      Deliver(item);
    }
    delivering_ = false;
  }

  void Deliver(const Queued& item) {
    const auto snapshot = observers_;
    for (const auto& e : snapshot) {
      if (e.stamp > item.stamp) break;  // subscribed after the event was raised
      const Observer<T>& sink = e.sink;
      if (sink.IsStopped()) continue;
      if (const T* value = std::get_if<T>(&item.event)) {
        sink.OnNext(*value);
      } else if (const auto* error = std::get_if<std::exception_ptr>(&item.event)) {
        sink.OnError(*error);
      } else {
        sink.OnCompleted();
      }
    }
    if (!std::holds_alternative<T>(item.event)) observers_.clear();
  }

  void Remove(uint64_t stamp) {
    std::erase_if(observers_, [stamp](const Entry& e) { return e.stamp == stamp; });
  }

  std::optional<T> current_;  // set for replaying subjects only
  std::vector<Entry> observers_;
  std::deque<Queued> queue_;
  std::exception_ptr error_;
  uint64_t clock_ = 0;
  bool completed_ = false;
  bool delivering_ = false;
  bool disposed_ = false;
};

// What the three subjects share: ownership, subscribing, terminal events.
template <class T>
class SubjectBase {
 public:
  SubjectBase(SubjectBase&&) noexcept = default;
  SubjectBase& operator=(SubjectBase&& other) noexcept {
    if (this != &other) {
      if (core_) core_->Dispose();
      core_ = std::move(other.core_);
    }
    return *this;
  }
  SubjectBase(const SubjectBase&) = delete;
  SubjectBase& operator=(const SubjectBase&) = delete;
  ~SubjectBase() {
    if (core_) core_->Dispose();
  }

  Observable<T> AsObservable() const {
    return Observable<T>([core = core_](const Observer<T>& sink) { core->Subscribe(sink); });
  }

  template <class... A>
  Subscription Subscribe(A&&... args) const {
    return AsObservable().Subscribe(std::forward<A>(args)...);
  }

  void OnError(std::exception_ptr error) const { core_->Error(std::move(error)); }
  void OnCompleted() const { core_->Completed(); }

  size_t ObserverCount() const { return core_->ObserverCount(); }
  bool HasObservers() const { return ObserverCount() > 0; }
  bool IsTerminated() const { return core_->Terminated(); }

 protected:
  // No empty optional passes through here: GCC 12 at -O1 takes the destructor of a
  // moved-from empty optional<Observable<...>> for a read of uninitialised memory.
  SubjectBase() : core_(std::make_shared<SubjectCore<T>>()) {}
  explicit SubjectBase(T current)
      : core_(std::make_shared<SubjectCore<T>>(std::optional<T>(std::move(current)))) {}

  // An observer whose values go through `next(core, value)`.
  template <class F>
  Observer<T> ObserverVia(F next) const {
    std::weak_ptr<SubjectCore<T>> weak = core_;
    return Observer<T>(
        [weak, next](const T& v) {
          if (auto core = weak.lock()) next(*core, v);
        },
        [weak](std::exception_ptr e) {
          if (auto core = weak.lock()) core->Error(std::move(e));
        },
        [weak] {
          if (auto core = weak.lock()) core->Completed();
        });
  }

  std::shared_ptr<SubjectCore<T>> core_;
};

}  // namespace detail

template <class T>
class Subject : public detail::SubjectBase<T> {
 public:
  Subject() = default;

  void OnNext(const T& value) const { this->core_->Next(value); }
  template <class U = T>
  requires std::is_same_v<U, Unit>
  void OnNext() const { this->core_->Next(Unit{}); }

  // Feeds the subject; one fresh observer per call, for one subscription.
  Observer<T> AsObserver() const {
    return this->ObserverVia([](detail::SubjectCore<T>& core, const T& v) { core.Next(v); });
  }
};

template <class T>
class BehaviorSubject : public detail::SubjectBase<T> {
 public:
  explicit BehaviorSubject(T initial) : detail::SubjectBase<T>(std::move(initial)) {}

  // The last assigned value (also after a terminal event).
  const T& Value() const { return *this->core_->Current(); }
  // Delivers `value`, also when it equals the current one.
  void OnNext(const T& value) const { this->core_->Next(value); }
  void SetValue(const T& value) const { OnNext(value); }

  Observer<T> AsObserver() const {
    return this->ObserverVia([](detail::SubjectCore<T>& core, const T& v) { core.Next(v); });
  }
};

template <class T>
class ReactiveProperty : public detail::SubjectBase<T> {
 public:
  ReactiveProperty() : ReactiveProperty(T{}) {}
  explicit ReactiveProperty(T initial) : detail::SubjectBase<T>(std::move(initial)) {}

  const T& Value() const { return *this->core_->Current(); }
  // Delivers `value` only when it is not equal (==) to the current one.
  void SetValue(const T& value) const { SetOn(*this->core_, value); }

  Observer<T> AsObserver() const { return this->ObserverVia(&ReactiveProperty::SetOn); }

 private:
  static void SetOn(detail::SubjectCore<T>& core, const T& value) {
    if (core.Terminated() || *core.Current() == value) return;
    core.Next(value);
  }
};

}  // namespace Orvanta::Rx
