#pragma once
// Application focus from QGuiApplication::applicationStateChanged: focused while the
// state is Qt::ApplicationActive.
#include <QObject>

#include "platform/app_state.h"
#include "platform/callback_list.h"

namespace Orvanta::Platform {

class QtAppState final : public AppState {
 public:
  QtAppState();
  bool IsFocused() const override;
  Rx::Subscription OnFocusChanged(std::function<void(bool)> handler) override;

 private:
  QObject context_;
  bool focused_;
  CallbackList<bool> changed_;
};

}  // namespace Orvanta::Platform
