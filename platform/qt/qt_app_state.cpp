/*
 * Keeps the last known focus, read once at construction and then updated from Qt's state signal,
 * and passes only real changes on to subscribers.
 */
#include "platform/qt/qt_app_state.h"

#include <QGuiApplication>

namespace Orvanta::Platform {

QtAppState::QtAppState() : focused_(QGuiApplication::applicationState() == Qt::ApplicationActive) {
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &context_,
                   [this](Qt::ApplicationState state) {
                     const bool focused = state == Qt::ApplicationActive;
                     // Suspended after inactive is no second loss of focus.
                     if (focused == focused_) return;
                     // Stored before the emit, so a handler that calls IsFocused() already sees
                     // the new value.
                     focused_ = focused;
                     changed_.Emit(focused);
                   });
}

bool QtAppState::IsFocused() const {
  return focused_;
}

Rx::Subscription QtAppState::OnFocusChanged(std::function<void(bool)> handler) {
  return changed_.Connect(std::move(handler));
}

}  // namespace Orvanta::Platform
