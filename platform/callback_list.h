#pragma once
// Subscriber list for platform events. Handlers may add or remove handlers while an
// event is delivered; a handler removed during a delivery is not called afterwards.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/rx/subscription.h"

namespace Orvanta::Platform {

template <class... Args>
class CallbackList {
 public:
  using Handler = std::function<void(Args...)>;

  CallbackList() : state_(std::make_shared<State>()) {}
  CallbackList(const CallbackList&) = delete;
  CallbackList& operator=(const CallbackList&) = delete;

  // The subscription stays safe to end after the list is gone.
  Rx::Subscription Add(Handler handler) {
    const uint64_t id = state_->nextId++;
    state_->handlers.emplace(id, std::make_shared<Handler>(std::move(handler)));
    std::weak_ptr<State> weak = state_;
    return Rx::Subscription([weak, id] {
      if (auto state = weak.lock()) state->handlers.erase(id);
    });
  }

  void Emit(Args... args) const {
    // Keep the state alive: a handler may destroy the list's owner.
    auto state = state_;
    std::vector<std::pair<uint64_t, std::shared_ptr<Handler>>> snapshot(state->handlers.begin(),
                                                                        state->handlers.end());
    for (const auto& [id, handler] : snapshot) {
      if (!state->handlers.contains(id)) continue;
      (*handler)(args...);
    }
  }

  bool Empty() const { return state_->handlers.empty(); }
  size_t Size() const { return state_->handlers.size(); }

 private:
  struct State {
    uint64_t nextId = 1;
    std::map<uint64_t, std::shared_ptr<Handler>> handlers;
  };
  std::shared_ptr<State> state_;
};

}  // namespace Orvanta::Platform
