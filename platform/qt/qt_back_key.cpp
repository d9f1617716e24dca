/*
 * Watches the key events of the whole application and turns a back or escape press into a signal
 * for the subscribers. The application object must exist before construction, as the constructor
 * installs the filter on it.
 */
#include "platform/qt/qt_back_key.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace Orvanta::Platform {

QtBackKey::QtBackKey() : filter_(*this) {
  QCoreApplication::instance()->installEventFilter(&filter_);
}

QtBackKey::~QtBackKey() {
  if (auto* app = QCoreApplication::instance()) app->removeEventFilter(&filter_);
}

Rx::Subscription QtBackKey::OnBackPressed(std::function<void()> handler) {
  return pressed_.Connect(std::move(handler));
}

bool QtBackKey::Filter::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWindowType()) {
    return false;
  }
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Back && key->key() != Qt::Key_Escape) return false;
  if (owner_.pressed_.Count() == 0) return false;
  event->accept();
  // Releases and auto-repeats are swallowed as well but emit nothing, so holding the key down
  // counts as one press.
  if (type == QEvent::KeyPress && !key->isAutoRepeat()) owner_.pressed_.Emit();
  return true;
}

}  // namespace Orvanta::Platform
