#pragma once
// Handles that end a subscription or cancel pending work. Copies share one state:
// unsubscribing any copy runs the teardown once.
#include <functional>
#include <memory>
#include <vector>

namespace Orvanta::Rx {

class Subscription {
 public:
  // An empty subscription: already unsubscribed, nothing to tear down.
  Subscription() = default;
  explicit Subscription(std::function<void()> teardown);

  void Unsubscribe() const;
  bool IsUnsubscribed() const;

 private:
  struct State {
    std::function<void()> teardown;
    bool unsubscribed = false;
  };
  std::shared_ptr<State> state_;
};

// Holds many subscriptions and ends them together; a subscription added after the
// composite was ended is ended at once.
class CompositeSubscription {
 public:
  CompositeSubscription() = default;
  ~CompositeSubscription();
  CompositeSubscription(const CompositeSubscription&) = delete;
  CompositeSubscription& operator=(const CompositeSubscription&) = delete;

  void Add(Subscription subscription);
  void Unsubscribe();
  // Ends the held subscriptions but stays usable.
  void Clear();
  bool IsUnsubscribed() const { return unsubscribed_; }
  size_t Count() const;

 private:
  std::vector<Subscription> items_;
  bool unsubscribed_ = false;
};

// A single slot: setting a new subscription ends the previous one.
class SerialSubscription {
 public:
  SerialSubscription() = default;
  ~SerialSubscription();
  SerialSubscription(const SerialSubscription&) = delete;
  SerialSubscription& operator=(const SerialSubscription&) = delete;

  void Set(Subscription subscription);
  void Unsubscribe();
  bool IsUnsubscribed() const { return unsubscribed_; }
  const Subscription& Current() const { return current_; }

 private:
  Subscription current_;
  bool unsubscribed_ = false;
};

}  // namespace Orvanta::Rx
