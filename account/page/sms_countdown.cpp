/*
 * Runs a countdown that compares the scheduler's clock with a fixed expiry on each frame, so slow
 * or skipped frames do not stretch it. The last frame restores the button and label, then releases
 * its own subscription and calls the end callback.
 */
#include "account/page/sms_countdown.h"

#include <cmath>

#include "net/ui_interval.h"
#include "ui/nav/view_query.h"
#include "ui/widgets/theme_color.h"

namespace Orvanta::Panel {

void SmsCountdown::Start(QQuickItem* button, QQuickItem* label, Rx::Scheduler& scheduler,
                         std::function<void()> onEnd) {
  // The items may be deleted during the wait, so the frame closure holds them weakly.
  QPointer<QQuickItem> weakButton(UI::FirstButton(button));
  QPointer<QQuickItem> weakLabel(label);
  if (weakButton) weakButton->setProperty("enabled", false);
  if (weakLabel) UI::SetColor(weakLabel, Define::ThemeColor::DisableColor());
  const Rx::Duration expiry = scheduler.Now() + Define::UIInterval::CountDownInterval;
  running_ = true;
  // The slot is set before the first frame can run, so ending from the frame is safe.
  slot_.Set(scheduler.EveryFrame([this, weakButton, weakLabel, expiry, &scheduler,
                                  onEnd = std::move(onEnd)](const Rx::FrameTick&) {
    const double left = std::chrono::duration<double>(expiry - scheduler.Now()).count();
    // Whole seconds are rounded down: 59.98 s left shows 59, and 0.98 s left already ends the
    // countdown.
    if (left >= 1) {
      if (weakLabel)
        weakLabel->setProperty(
            "text", QString::fromUtf8(RunningText).arg(static_cast<int>(std::floor(left))));
      return;
    }
    // Cleared before the callback, so a caller asking IsRunning from it gets false.
    running_ = false;
    if (weakButton) weakButton->setProperty("enabled", true);
    if (weakLabel) {
      UI::SetColor(weakLabel, Define::ThemeColor::PrimaryColor());
      weakLabel->setProperty("text", QString::fromUtf8(ResendText));
    }
    auto end = onEnd;  // the frame's closure goes with the slot
    slot_.Set(Rx::Subscription());
    if (end) end();
  }));
}

}  // namespace Orvanta::Panel
