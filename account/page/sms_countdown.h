#pragma once
// The 60 s resend countdown of the code pages: the send button is off and its label
// counts "59s后重新发送" down to "1s后重新发送" once per frame, then reads "重新发送" and
// the button is on again. One countdown per holder: starting anew ends the running one;
// the holder's end ends it.
#include <QPointer>
#include <QQuickItem>
#include <functional>

#include "core/rx/scheduler.h"
#include "core/rx/subscription.h"

namespace Orvanta::Panel {

class SmsCountdown {
 public:
  static constexpr const char* RunningText = "%1s后重新发送";
  static constexpr const char* ResendText = "重新发送";

  ~SmsCountdown() { Stop(); }

  // `onEnd` runs when the countdown ran out (not when it is stopped or replaced).
  void Start(QQuickItem* button, QQuickItem* label, Rx::Scheduler& scheduler,
             std::function<void()> onEnd = nullptr);
  void Stop() {
    running_ = false;
    slot_.Set(Rx::Subscription());
  }
  bool IsRunning() const { return running_; }

 private:
  Rx::SerialSubscription slot_;
  bool running_ = false;
};

}  // namespace Orvanta::Panel
