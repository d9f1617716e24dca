#pragma once
#include "platform/back_key.h"
#include "platform/callback_list.h"

namespace Orvanta::Platform {

class FakeBackKey final : public BackKey {
 public:
  Rx::Subscription OnBackPressed(std::function<void()> handler) override {
    return pressed_.Add(std::move(handler));
  }
  void Press() { pressed_.Emit(); }
  size_t HandlerCount() const { return pressed_.Size(); }

 private:
  CallbackList<> pressed_;
};

}  // namespace Orvanta::Platform
