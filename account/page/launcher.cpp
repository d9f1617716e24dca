/*
 * Owns the navigator and the session rules and carries out the page changes those rules ask for.
 * Construction builds both; Start then sets the rules going. A page change that the navigator
 * refuses is returned as false, without a log line or a pageChanged signal.
 */
#include "account/page/launcher.h"

#include "core/log/log.h"
#include "ui/alerts/alert_util.h"
#include "ui/alerts/toast_util.h"
#include "ui/nav/route_parameter_key.h"
#include "ui/widgets/android_status_bar.h"

namespace Orvanta::Panel {

Launcher::Launcher(QQuickItem* root, QQuickItem* container, LoginStatusManager& session)
    : root_(root), container_(container) {
  Utilities::AndroidStatusBar::SetStatusBarState(
      Utilities::AndroidStatusBar::States::TranslucentOverContent);
  // The navigator comes before the router, which receives this object and reaches the navigator
  // through it.
  navigator_ = std::make_unique<UI::Navigator>(QStringLiteral("LaunchPanel"), root);
  router_ = std::make_unique<SessionRouter>(session, *this);
}

Launcher::~Launcher() {
  // The rules first: nothing may reach the navigator while it goes.
  router_.reset();
  if (navigator_) navigator_->Clear();
}

void Launcher::Start() {
  router_->Start();
}

bool Launcher::ReplaceWith(const std::string& key) {
  const QString name = QString::fromStdString(key);
  // The new page replaces the stack's pages, so nothing is left to go back to.
  if (!navigator_->PushAndReplacedNamed(name, std::nullopt)) return false;
  Log::Debug("page: " + key);
  emit pageChanged(name);
  return true;
}

bool Launcher::PushUserInfo() {
  QVariantMap info;
  // Tells the page that it was opened to set the user info.
  info.insert(QString::fromLatin1(Define::RouteParameterKey::isSetUserInfo), true);
  if (!navigator_->PushNamed(QStringLiteral("UserInfo"), info, true)) return false;
  Log::Debug("page: UserInfo");
  emit pageChanged(QStringLiteral("UserInfo"));
  return true;
}

void Launcher::SetNavigatorActive(bool active) {
  navigator_->SetAvtive(active);
}

void Launcher::ShowErrorToast(const std::string& text) {
  // The container is held by a QPointer, so it reads as null once the item is destroyed.
  Utilities::ToastUtil::AddToastWith(QString::fromStdString(text), Utilities::ToastIconType::Error,
                                     container_, 2);
}

void Launcher::ShowAlert(const std::string& title, const std::string& confirm,
                         const std::string& cancel, std::function<void()> onConfirm) {
  Utilities::AlertUtil::CreatAlertWith(
      QString::fromStdString(title), QString::fromStdString(confirm),
      QString::fromStdString(cancel), container_, std::move(onConfirm), nullptr);
}

}  // namespace Orvanta::Panel
