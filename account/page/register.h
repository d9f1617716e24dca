/*
 * Declares the panel that collects a phone number and a code and keeps the state between its two
 * requests. The template fills the item properties; the private flags record which fields were
 * edited. Sending is limited by both the countdown and the time of the last start. Work in flight
 * is held in check_ and pending_, which the page empties when it is closed.
 */
#pragma once
// The registration page (route key "Register", template "Prefab/Register"): phone
// number and text-message code, the agreement, then the password page in registration
// mode.
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <string>
#include <vector>

#include "account/page/sms_countdown.h"
#include "core/rx/subscription.h"
#include "ui/nav/base_panel.h"

namespace Orvanta::Panel {

class Register : public BasePanel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* agreementToggle MEMBER agreementToggle NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* phoneIF MEMBER phoneIF NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* phoneBottomLine MEMBER phoneBottomLine NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* smsIF MEMBER smsIF NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* smsBottomLine MEMBER smsBottomLine NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* sendSMSBtn MEMBER sendSMSBtn NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* sendSMSText MEMBER sendSMSText NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* nextStepBtn MEMBER nextStepBtn NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* noVerficationBtn MEMBER noVerficationBtn NOTIFY partsChanged)
  Q_PROPERTY(
      QQuickItem* agreementInteractableText MEMBER agreementInteractableText NOTIFY partsChanged)
  Q_PROPERTY(QString clipShader MEMBER clipShader NOTIFY partsChanged)

 public:
  // Eleven digits, without a country code.
  static constexpr int PhoneMaxLength = 11;
  static constexpr int CodeMaxLength = 6;
  // These texts are UTF-8 bytes and must go through QString::fromUtf8 before display.
  static constexpr const char* SendText = "发送验证码";
  static constexpr const char* Registered = "手机号已注册";
  static constexpr const char* AgreementFirst = "请先勾选隐私协议";

  explicit Register(QObject* parent = nullptr);
  ~Register() override;

  void OnStart(bool animated) override;
  void OnDeinit(bool animated) override;
  std::vector<Rx::Observable<RouteAction>> GenerateMutexRouteActions() override;

  Q_INVOKABLE void PopBack();

  // The text from the last edit that the filter let through, not read from the field at the call.
  const std::string& SmsCode() const { return smsCode; }
  bool CountdownRunning() const { return disposable.IsRunning(); }

  // Weak pointers, because the QML tree owns the items; the code tests them before use.
  QPointer<QQuickItem> agreementToggle, phoneIF, phoneBottomLine, smsIF, smsBottomLine, sendSMSBtn,
      sendSMSText, nextStepBtn, noVerficationBtn, agreementInteractableText;
  QString clipShader = QStringLiteral("Shaders/round_rect");

 signals:
  void partsChanged();

 private:
  void InitControls();
  void InstallHandlers();
  void OnPhoneEdited();
  void OnCodeEdited();
  void UpdateNextButton();
  void OnSendClicked();
  void StartSending();
  void NextStep();

  // Besides the display, its running state stops phone edits from enabling the send button.
  SmsCountdown disposable;
  std::string smsCode;
  bool phoneReported_ = false, codeReported_ = false;
  // Has no meaning until started_ is true, which is why StartSending tests that flag first.
  Rx::Duration lastStart_{-1};
  bool started_ = false;
  // Holds one phone check at a time; the next send click replaces it.
  Rx::SerialSubscription check_;
  Rx::CompositeSubscription pending_;
};

}  // namespace Orvanta::Panel
