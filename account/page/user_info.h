#pragma once
// The user's information page (route key "UserInfo", template "Prefab/UserInfo"): name,
// e-mail, organisation and address, the masked phone number and the masked password
// with the entry to the change of password. With { "isSetUserInfo": true } it is the
// first-login profile step, with a skip button and without the password row.
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QString>
#include <array>

#include "core/rx/subscription.h"
#include "ui/nav/base_panel.h"

namespace Orvanta::Panel {

class UserInfo : public BasePanel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* phoheText MEMBER PhoheText NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* nameField MEMBER NameField NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* nameBottom MEMBER NameBottom NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* eMailField MEMBER EMailField NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* emailBottom MEMBER EmailBottom NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* organizationField MEMBER OrganizationField NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* organizationBottom MEMBER OrganizationBottom NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* addressField MEMBER AddressField NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* addressBottom MEMBER AddressBottom NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* passwordItem MEMBER PasswordItem NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* passwordShowText MEMBER PasswordShowText NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* passwordItemBtn MEMBER PasswordItemBtn NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* saveBtn MEMBER SaveBtn NOTIFY partsChanged)
  Q_PROPERTY(QQmlComponent* skipButtonTemplate MEMBER skipButtonTemplate NOTIFY partsChanged)
  Q_PROPERTY(QString clipShader MEMBER clipShader NOTIFY partsChanged)

 public:
  static constexpr const char* Title = "个人信息";
  static constexpr float SkipWidth = 100;
  static constexpr int FieldMaxLength = 100;

  explicit UserInfo(QObject* parent = nullptr);
  ~UserInfo() override;

  void OnStart(bool animated) override;
  void OnResume(const UI::ResumeValue& value) override;
  void OnDeinit(bool animated) override;
  // The profile step has no way back (its back button is hidden): neither the back key
  // nor the edge swipe leave it.
  void OnBackKey() override;
  std::vector<Rx::Observable<RouteAction>> GenerateMutexRouteActions() override;

  bool IsFirst() const { return isFirst; }
  bool SaveEnabled() const;
  QQuickItem* SkipItem() const { return skipItem_; }
  void Save();

  // The 4th to 7th characters as "****".
  static QString MaskPhone(const QString& phone);

  QPointer<QQuickItem> PhoheText, NameField, NameBottom, EMailField, EmailBottom, OrganizationField,
      OrganizationBottom, AddressField, AddressBottom, PasswordItem, PasswordShowText,
      PasswordItemBtn, SaveBtn;
  QPointer<QQmlComponent> skipButtonTemplate;
  QString clipShader = QStringLiteral("Shaders/round_rect");

 signals:
  void partsChanged();

 private:
  std::array<QQuickItem*, 4> Fields() const;
  void OnEdited(size_t index);
  void UpdateSaveButton();
  void ShowPassword();

  bool isFirst = false;
  std::array<QString, 4> reported_;
  QPointer<QQuickItem> skipItem_;
  Rx::CompositeSubscription pending_;
};

}  // namespace Orvanta::Panel
