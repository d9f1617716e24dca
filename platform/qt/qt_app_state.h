#pragma once
// Application focus from QGuiApplication::applicationStateChanged: focused while the
// state is Qt::ApplicationActive.
#include <QObject>

#include "core/signal/signal.h"
#include "platform/app_state.h"

namespace Orvanta::Platform {

class QtAppState final : public AppState {
 public:
  QtAppState();
  bool IsFocused() const override;
  Rx::Subscription OnFocusChanged(std::function<void(bool)> handler) override;

 private:
  QObject context_;
  bool focused_;
  Signal<bool> changed_;
};

}  // namespace Orvanta::Platform
