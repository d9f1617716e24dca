#pragma once
// The about page (route key "About", template "Prefab/About"): the service agreement
// and the privacy policy.
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>
#include <vector>

#include "ui/nav/base_panel.h"

namespace Orvanta::Panel {

class About : public BasePanel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* serverProtocolBtn MEMBER ServerProtocolBtn NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* privacyProtocolBtn MEMBER PrivacyProtocolBtn NOTIFY partsChanged)
 public:
  static constexpr const char* Title = "关于";

  explicit About(QObject* parent = nullptr) : BasePanel(parent) {}
  void OnStart(bool animated) override;
  std::vector<Rx::Observable<RouteAction>> GenerateMutexRouteActions() override;
  Q_INVOKABLE void POPBack();

  QPointer<QQuickItem> ServerProtocolBtn, PrivacyProtocolBtn;

 signals:
  void partsChanged();
};

}  // namespace Orvanta::Panel
