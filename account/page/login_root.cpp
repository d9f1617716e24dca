/*
 * Passes the root page's pause and resume on to the page of the selected tab, and hands the tab
 * bar its navigator at the start. The placeholder tab's actions are here too: pushing a page by
 * key, and signing out once an alert is confirmed.
 */
#include "account/page/login_root.h"

#include "account/login_status_manager.h"
#include "ui/alerts/alert_util.h"
#include "ui/bars/bottom_tab_bar_item.h"
#include "ui/nav/navigator.h"

namespace Orvanta::Panel {

void LoginRoot::SetTabBar(UI::TabBarController* tabBar) {
  if (tabBar_ == tabBar) return;
  tabBar_ = tabBar;
  emit tabBarChanged();
}

// Null without a tab bar, a selected item or a configuration, so callers test the result.
UI::IPanel* LoginRoot::SelectedPage() const {
  if (!tabBar_ || !tabBar_->SelectedTabbarItem()) return nullptr;
  UI::PanelConfiguration* config = tabBar_->SelectedTabbarItem()->panelConfiguration();
  return config ? config->Panel() : nullptr;
}

void LoginRoot::OnStart(bool animated) {
  BasePanel::OnStart(animated);
  // SetTabBar() only stores the pointer and signals, so the tab bar has to be set before this runs
  // to get the navigator.
  if (tabBar_ && navigator()) tabBar_->SetNavigator(navigator());
}

void LoginRoot::OnPause() {
  BasePanel::OnPause();
  if (UI::IPanel* page = SelectedPage()) page->OnPause();
}

void LoginRoot::OnResume(const UI::ResumeValue& value) {
  BasePanel::OnResume(value);
  if (UI::IPanel* page = SelectedPage()) page->OnResume(value);
}

void PendingTab::open(const QString& key, const QVariantMap& parameters) {
  if (navigator()) navigator()->PushNamed(key, parameters, true);
}

void PendingTab::signOut() {
  QQuickItem* container = navigator() ? navigator()->Parent() : nullptr;
  Utilities::AlertUtil::CreatAlertWith(
      QStringLiteral("确定退出登录？"), QStringLiteral("确定"), QStringLiteral("取消"), container,
      [] { LoginStatusManager::Shared().Logout(); }, nullptr);
}

}  // namespace Orvanta::Panel
