/*
 * Holds the state and visual parts of one panel. The template assigns its items to the QQuickItem
 * properties, and the private strings and modify type hold the values that a submit needs. An edit
 * goes through OnEdited, SubmitEnabled judges the two entries, and Submit leads to a request made
 * by Post. A successful registration ends with the session holding the new account, as the flow
 * tests show.
 */
#pragma once
// The password page of registration and recovery (route key "PasswordSetting",
// template "Prefab/PasswordSetting"): the new password twice, then the account is made
// or its password set, and the session signs in. Needs "phone", "pwdModifyType" and
// "smsCode".
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <string>
#include <vector>

#include "account/page/password_modify_type.h"
#include "core/rx/subscription.h"
#include "ui/nav/base_panel.h"

namespace Orvanta::Panel {

class PasswordSetting : public BasePanel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* titleText MEMBER titleText NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* tipText MEMBER tipText NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* buttonText MEMBER buttonText NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* passwordIF MEMBER passwordIF NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* passwordBottom MEMBER passwordBottom NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* pwdEnsureIF MEMBER pwdEnsureIF NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* pwdEnsureBottom MEMBER pwdEnsureBottom NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* pwdVisiableBtn MEMBER pwdVisiableBtn NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* pwdEnsureVisiableBtn MEMBER pwdEnsureVisiableBtn NOTIFY partsChanged)
  Q_PROPERTY(QString cipherSprite MEMBER cipherSprite NOTIFY partsChanged)
  Q_PROPERTY(QString plainSprite MEMBER plainSprite NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* submitBtn MEMBER submitBtn NOTIFY partsChanged)
  Q_PROPERTY(QString clipShader MEMBER clipShader NOTIFY partsChanged)

 public:
  // Counted in characters. The test's 28-character entry is cut to its first 24 by the field.
  static constexpr int PasswordMaxLength = 24;

  explicit PasswordSetting(QObject* parent = nullptr);
  ~PasswordSetting() override;

  void OnStart(bool animated) override;
  void OnDeinit(bool animated) override;
  std::vector<Rx::Observable<RouteAction>> GenerateMutexRouteActions() override;

  Q_INVOKABLE void PopBack();

  // Returns a reference into the panel, so a caller that outlives the panel needs its own copy.
  const std::string& Phone() const { return phone; }
  Define::PasswordModifyType ModifyType() const { return passwordModifyType; }
  // Judges each entry by itself, not whether they match: "abcdefghijklmnopqrstuvw1" with
  // "x1234567" gives true, and the mismatch is reported after the click.
  bool SubmitEnabled() const;

  // The items belong to the QML tree; a QPointer turns null when its item is deleted.
  QPointer<QQuickItem> titleText, tipText, buttonText, passwordIF, passwordBottom, pwdEnsureIF,
      pwdEnsureBottom, pwdVisiableBtn, pwdEnsureVisiableBtn, submitBtn;
  QString cipherSprite = QStringLiteral("Sprite/eye_closed");
  QString plainSprite = QStringLiteral("Sprite/eye_open");
  QString clipShader = QStringLiteral("Shaders/round_rect");

 signals:
  void partsChanged();

 private:
  bool Init();
  // `reported` is a non-const reference, so the handler can change the caller's flag.
  void OnEdited(QQuickItem* field, bool& reported);
  void Submit();
  void Post(const std::string& url);

  std::string phone, password, smsCode;
  Define::PasswordModifyType passwordModifyType = Define::PasswordModifyType::Unknown;
  bool firstReported_ = false, secondReported_ = false;
  bool firstShown_ = false, secondShown_ = false;
  Rx::CompositeSubscription pending_;
};

}  // namespace Orvanta::Panel
