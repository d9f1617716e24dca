#pragma once
// Back key from an application-wide event filter: Qt::Key_Back (Android) and
// Qt::Key_Escape (desktop), taken at the window so that one press counts once. While
// anything listens the key is consumed: on Android an unhandled back key would close
// the activity.
#include <QObject>

#include "core/signal/signal.h"
#include "platform/back_key.h"

namespace Orvanta::Platform {

class QtBackKey final : public BackKey {
 public:
  QtBackKey();
  ~QtBackKey() override;
  Rx::Subscription OnBackPressed(std::function<void()> handler) override;

 private:
  class Filter : public QObject {
   public:
    explicit Filter(QtBackKey& owner) : owner_(owner) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

   private:
    QtBackKey& owner_;
  };

  Filter filter_;
  Signal<> pressed_;
};

}  // namespace Orvanta::Platform
