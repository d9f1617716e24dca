/*
 * Implements teardown handles whose copies share one state, and two owners built on them: one
 * holds many handles, the other a single slot. Both owners set their ended flag before they end
 * anything, so a teardown that calls back into Add or Set gets its new handle ended at once
 * instead of stored.
 */
#include "core/rx/subscription.h"

#include <algorithm>
#include <utility>

namespace Orvanta::Rx {

Subscription::Subscription(std::function<void()> teardown)
    : state_(std::make_shared<State>(State{std::move(teardown), false})) {}

void Subscription::Unsubscribe() const {
  if (!state_ || state_->unsubscribed) return;
  // Set before the teardown runs, so a nested call through another copy returns at the check
  // above.
  state_->unsubscribed = true;
  // Move out first: the teardown may drop the last reference to whatever owns it.
  auto teardown = std::move(state_->teardown);
  state_->teardown = nullptr;
  if (teardown) teardown();
}

bool Subscription::IsUnsubscribed() const {
  return !state_ || state_->unsubscribed;
}

CompositeSubscription::~CompositeSubscription() {
  Unsubscribe();
}

void CompositeSubscription::Add(Subscription subscription) {
  if (unsubscribed_) {
    subscription.Unsubscribe();
    return;
  }
  // Drop finished entries so long-lived composites do not grow without bound.
  std::erase_if(items_, [](const Subscription& s) { return s.IsUnsubscribed(); });
  items_.push_back(std::move(subscription));
}

void CompositeSubscription::Unsubscribe() {
  unsubscribed_ = true;
  Clear();
}

void CompositeSubscription::Clear() {
  // Iterates a local vector because a teardown may call Add. After a plain Clear, such an entry
  // stays held.
  auto items = std::move(items_);
  items_.clear();
  for (const auto& s : items) s.Unsubscribe();
}

size_t CompositeSubscription::Count() const {
  return static_cast<size_t>(std::count_if(
      items_.begin(), items_.end(), [](const Subscription& s) { return !s.IsUnsubscribed(); }));
}

SerialSubscription::~SerialSubscription() {
  Unsubscribe();
}

void SerialSubscription::Set(Subscription subscription) {
  if (unsubscribed_) {
    subscription.Unsubscribe();
    return;
  }
  // The slot holds the new handle before the old teardown runs, so a nested Set replaces the right
  // one.
  auto previous = std::exchange(current_, std::move(subscription));
  previous.Unsubscribe();
}

void SerialSubscription::Unsubscribe() {
  unsubscribed_ = true;
  auto previous = std::exchange(current_, Subscription{});
  previous.Unsubscribe();
}

}  // namespace Orvanta::Rx
