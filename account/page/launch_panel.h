#pragma once
// The page of the very first start: shown for 5 s, then the login page, and never again.
// Its "登录" button goes to the login page at once, its "注册" button to the
// registration page over it.
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>
#include <chrono>

#include "core/rx/subscription.h"
#include "ui/nav/base_panel.h"

namespace Orvanta::Panel {

class LaunchPanel : public BasePanel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* loginButton MEMBER loginButton NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* registerButton MEMBER registerButton NOTIFY partsChanged)
 public:
  static constexpr std::chrono::seconds ShowTime{5};

  explicit LaunchPanel(QObject* parent = nullptr) : BasePanel(parent) {}

  // Stretched over the container, without slide or edge gesture.
  void OnStart(bool animated) override;
  void OnDeinit(bool animated) override;
  std::vector<Rx::Observable<RouteAction>> GenerateMutexRouteActions() override;

  QPointer<QQuickItem> loginButton, registerButton;

 signals:
  void partsChanged();

 private:
  Rx::SerialSubscription timer_;
};

}  // namespace Orvanta::Panel
