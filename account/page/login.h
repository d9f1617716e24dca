#pragma once
// The login page (route key "Login", template "Prefab/Login"). The view template hands
// the page its controls; the page keeps the entered values in the session's
// LoginAccountInfo, checks the privacy policy, signs in automatically when the
// remembered credentials allow it, and offers the re-login after a sign-in elsewhere.
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <vector>

#include "account/login_form_state.h"
#include "core/rx/subscription.h"
#include "ui/nav/base_panel.h"

namespace Orvanta {
class LoginStatusManager;
}

namespace Orvanta::Panel {

class Login : public BasePanel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* agreementToggle MEMBER agreementToggle NOTIFY partsChanged)
  Q_PROPERTY(
      QQuickItem* agreementInteractableText MEMBER agreementInteractableText NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* accountIF MEMBER accountIF NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* accountBottom MEMBER accountBottom NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* passwordIF MEMBER passwordIF NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* passwordBottom MEMBER passwordBottom NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* visiableButton MEMBER visiableButton NOTIFY partsChanged)
  Q_PROPERTY(QString cipherSprite MEMBER cipherSprite NOTIFY partsChanged)
  Q_PROPERTY(QString plainSprite MEMBER plainSprite NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* forgetPwdBtn MEMBER forgetPwdBtn NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* loginButton MEMBER loginButton NOTIFY partsChanged)
  Q_PROPERTY(
      QQuickItem* registerInteractableText MEMBER registerInteractableText NOTIFY partsChanged)
  Q_PROPERTY(QString clipShader MEMBER clipShader NOTIFY partsChanged)
  Q_PROPERTY(bool passwordShown READ PasswordShown NOTIFY passwordShownChanged)

 public:
  static constexpr int AccountMaxLength = 11;
  static constexpr int PasswordMaxLength = 24;
  static constexpr double LoginCornerArea = 16;
  static constexpr const char* LoginColor = "#04856F";
  static constexpr const char* RestingUnderline = "#BDC4CE";
  static constexpr const char* ReLoginTitle = "您已在其他设备登录，是否要重新登录";
  static constexpr const char* LoginFailed = "登录失败";

  explicit Login(QObject* parent = nullptr);
  ~Login() override;

  void OnStart(bool animated) override;
  void OnDeinit(bool animated) override;
  std::vector<Rx::Observable<RouteAction>> GenerateMutexRouteActions() override;

  // For the view template.
  Q_INVOKABLE void PopBack();
  Q_INVOKABLE void ChangeInputContentType();

  bool PasswordShown() const { return passwordShown_; }
  bool LoginEnabled() const { return form_.LoginEnabled(); }
  // The container the page shows its toasts and dialogs in.
  QQuickItem* Container() const;

  // The sign-in request (also the automatic one and the re-login).
  void LoginAction();

  QPointer<QQuickItem> agreementToggle, agreementInteractableText, accountIF, accountBottom,
      passwordIF, passwordBottom, visiableButton, forgetPwdBtn, loginButton,
      registerInteractableText;
  QString cipherSprite = QStringLiteral("Sprite/eye_closed");
  QString plainSprite = QStringLiteral("Sprite/eye_open");
  QString clipShader = QStringLiteral("Shaders/round_rect");

 signals:
  void partsChanged();
  void passwordShownChanged();

 private:
  void InstallHandlers();
  void InitControls();
  void OnAccountEdited();
  void OnPasswordEdited();
  void OnAgreementToggled();
  void OnAgreementLink();
  void UpdateLoginButton();
  void ShowReLoginAlert();
  void GetPolicyUpdateVersion();
  void ShowError(const QString& text);
  void SetToggle(bool on);

  LoginStatusManager& session_;
  LoginFormState form_;
  bool passwordShown_ = false;
  Rx::CompositeSubscription pending_;
};

}  // namespace Orvanta::Panel
