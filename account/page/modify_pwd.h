/*
 * Declares a form page with two password fields, an eye button for each and one submit button. The
 * template supplies the controls through the properties, and they have to be in place before
 * OnStart(), which looks them up once to attach the handlers. Edits then go through OnEdited() to
 * the button's state, and a click goes to Change().
 */
#pragma once
// The change of password while signed in (route key "ModifyPwd", template
// "Prefab/ModifyPwd"): the new password twice; the remembered password follows.
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>
#include <QString>

#include "core/rx/subscription.h"
#include "ui/nav/base_panel.h"

namespace Orvanta::Panel {

class ModifyPwd : public BasePanel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* passwordIF MEMBER PasswordIF NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* passwordBottom MEMBER PasswordBottom NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* retryPasswordIF MEMBER RetryPasswordIF NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* retryPasswordBottom MEMBER RetryPasswordBottom NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* visiableButton MEMBER VisiableButton NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* retryVisiableButton MEMBER RetryVisiableButton NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* modifyPwdBtn MEMBER ModifyPwdBtn NOTIFY partsChanged)
  Q_PROPERTY(QString cipherSprite MEMBER CipherSprite NOTIFY partsChanged)
  Q_PROPERTY(QString plainSprite MEMBER PlainSprite NOTIFY partsChanged)
  Q_PROPERTY(QString clipShader MEMBER clipShader NOTIFY partsChanged)

 public:
  static constexpr int PasswordMaxLength = 24;
  static constexpr const char* Title = "修改密码";

  explicit ModifyPwd(QObject* parent = nullptr);
  ~ModifyPwd() override;

  void OnStart(bool animated) override;
  void OnDeinit(bool animated) override;

  Q_INVOKABLE void PopBack();

  // False as well when the template supplied no button.
  bool ButtonEnabled() const;

  // Items can be destroyed before the page; a QPointer then reads as null instead of dangling.
  QPointer<QQuickItem> PasswordIF, PasswordBottom, RetryPasswordIF, RetryPasswordBottom,
      VisiableButton, RetryVisiableButton, ModifyPwdBtn;
  QString CipherSprite = QStringLiteral("Sprite/eye_closed");
  QString PlainSprite = QStringLiteral("Sprite/eye_open");
  QString clipShader = QStringLiteral("Shaders/round_rect");

 signals:
  void partsChanged();

 private:
  // `reported` is the edited field's own flag, firstReported_ or secondReported_.
  void OnEdited(QQuickItem* field, bool& reported);
  void Change();

  // Set by a field's first accepted edit and not reset afterwards.
  bool firstReported_ = false, secondReported_ = false;
  // Whether each field shows its text in the clear; false matches the password echo mode set in
  // OnStart().
  bool firstShown_ = false, secondShown_ = false;
  Rx::CompositeSubscription pending_;
};

}  // namespace Orvanta::Panel
