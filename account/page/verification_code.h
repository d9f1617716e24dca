#pragma once
// The code page of the recovery (route key "VerificationCode", template
// "Prefab/VerificationCode"): sends the code when it starts, checks the typed code and
// goes on to the password page. Needs "phone" (text) and "pwdModifyType".
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <string>
#include <vector>

#include "account/page/password_modify_type.h"
#include "account/page/sms_countdown.h"
#include "core/rx/subscription.h"
#include "ui/nav/base_panel.h"

namespace Orvanta::Panel {

class VerificationCode : public BasePanel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* phoneText MEMBER phoneText NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* verificationIF MEMBER verificationIF NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* sendSMSBtn MEMBER sendSMSBtn NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* sendSMSText MEMBER sendSMSText NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* nextStepBtn MEMBER nextStepBtn NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* noVerficationBtn MEMBER noVerficationBtn NOTIFY partsChanged)
  Q_PROPERTY(QString clipShader MEMBER clipShader NOTIFY partsChanged)

 public:
  static constexpr int CodeMaxLength = 6;

  explicit VerificationCode(QObject* parent = nullptr);
  ~VerificationCode() override;

  void OnStart(bool animated) override;
  void OnDeinit(bool animated) override;
  std::vector<Rx::Observable<RouteAction>> GenerateMutexRouteActions() override;

  Q_INVOKABLE void PopBack();
  // Type Unknown pops; otherwise the password page with "phone" and "pwdModifyType".
  Q_INVOKABLE void PushNextPage();

  const std::string& Phone() const { return phone; }
  bool CountdownRunning() const { return disposable.IsRunning(); }

  QPointer<QQuickItem> phoneText, verificationIF, sendSMSBtn, sendSMSText, nextStepBtn,
      noVerficationBtn;
  QString clipShader = QStringLiteral("Shaders/round_rect");

 signals:
  void partsChanged();

 private:
  bool Init();
  void SendCode();
  void OnCodeEdited();
  void NextStep();
  void PushPasswordSetting(bool withCode);

  std::string phone, smsCode;
  Define::PasswordModifyType passwordModifyType = Define::PasswordModifyType::Unknown;
  SmsCountdown disposable;
  Rx::CompositeSubscription pending_;
};

}  // namespace Orvanta::Panel
