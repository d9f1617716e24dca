#pragma once
// The one list of callbacks (engine events, platform events, UI input): Connect returns a
// Subscription that disconnects and stays safe to end after the signal is gone. Emission is
// synchronous and re-entrant: handlers may connect, disconnect or emit again; a handler
// disconnected during an emission is not called afterwards, one connected during it is
// called from the next emission on. A handler may destroy the signal's owner; the handlers
// after it are then not called.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/rx/subscription.h"

namespace Orvanta {

template <class... Args>
class Signal {
 public:
  using Handler = std::function<void(Args...)>;

  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;
  ~Signal() {
    for (auto& slot : state_->handlers) slot->alive = false;
  }

  Rx::Subscription Connect(Handler handler) {
    auto slot = std::make_shared<Slot>(Slot{std::move(handler), true});
    state_->handlers.push_back(slot);
    std::weak_ptr<State> weak = state_;
    return Rx::Subscription([weak, slot] {
      slot->alive = false;
      if (auto state = weak.lock()) {
        if (state->emitting == 0) std::erase(state->handlers, slot);
      }
    });
  }

  void Emit(Args... args) const {
    auto state = state_;  // handlers may destroy the signal's owner
    ++state->emitting;
    auto snapshot = state->handlers;
    for (auto& slot : snapshot) {
      if (slot->alive) slot->handler(args...);
    }
    if (--state->emitting == 0) {
      std::erase_if(state->handlers, [](const auto& s) { return !s->alive; });
    }
  }

  size_t Count() const {
    size_t n = 0;
    for (auto& slot : state_->handlers) n += slot->alive ? 1 : 0;
    return n;
  }

 private:
  struct Slot {
    Handler handler;
    bool alive;
  };
  struct State {
    std::vector<std::shared_ptr<Slot>> handlers;
    int emitting = 0;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace Orvanta
