#pragma once
// The forgotten-password page (route key "ForgetPwd", template "Prefab/ForgetPwd"): the
// phone number of a registered account, then the code page in recovery mode.
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <vector>

#include "core/rx/subscription.h"
#include "ui/nav/base_panel.h"

namespace Orvanta::Panel {

class ForgetPwd : public BasePanel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* phoneIF MEMBER phoneIF NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* nextStepBtn MEMBER nextStepBtn NOTIFY partsChanged)
  Q_PROPERTY(QString clipShader MEMBER clipShader NOTIFY partsChanged)

 public:
  static constexpr int PhoneMaxLength = 11;
  static constexpr const char* NotRegistered = "该手机号未注册";

  explicit ForgetPwd(QObject* parent = nullptr);
  ~ForgetPwd() override;

  void OnStart(bool animated) override;
  void OnDeinit(bool animated) override;
  std::vector<Rx::Observable<RouteAction>> GenerateMutexRouteActions() override;

  Q_INVOKABLE void PopBack();

  QPointer<QQuickItem> phoneIF, nextStepBtn;
  QString clipShader = QStringLiteral("Shaders/round_rect");

 signals:
  void partsChanged();

 private:
  void OnPhoneEdited();
  void NextStep();

  Rx::CompositeSubscription pending_;
};

}  // namespace Orvanta::Panel
