/*
 * Gives the library pages their common access to view parts, title, toasts and account services.
 * Everything is looked up by name below gameNode(), and a missing part yields null or no action.
 * Clicks take one of two ways: GenerateMutexRouteActions hands them to the navigation as route
 * actions, OnClick runs them directly.
 */
#include "library/page/library_page.h"

#include "account/login_status_manager.h"
#include "core/text/text.h"
#include "ui/alerts/toast_util.h"
#include "ui/nav/signal_stream.h"
#include "ui/nav/view_query.h"

namespace Orvanta::Panel {

QQuickItem* LibraryPage::Named(const QString& name) const {
  return gameNode() ? UI::FindNamed(gameNode(), name) : nullptr;
}

void LibraryPage::SetTitle(const QString& title) {
  // Until a navigation bar exists the title is dropped and Title() stays empty. Once the item is
  // made, later calls only change its text.
  if (!title_ && NavigationBar()) title_ = NavigationBar()->SetTitle(title);
  if (title_) title_->setProperty("text", title);
}

QString LibraryPage::Title() const {
  return title_ ? title_->property("text").toString() : QString();
}

QQuickItem* LibraryPage::Container() const {
  // The parent of the page's own node, so toasts and alerts are siblings of the page.
  return gameNode() ? gameNode()->parentItem() : nullptr;
}

void LibraryPage::Toast(const QString& text, Library::ToastKind kind) const {
  Utilities::ToastUtil::AddToastWith(text,
                                     kind == Library::ToastKind::Success
                                         ? Utilities::ToastIconType::Success
                                         : Utilities::ToastIconType::Error,
                                     Container(), 2);
}

const Platform::Platform& LibraryPage::Services() {
  return LoginStatusManager::Shared().Services();
}

std::string LibraryPage::UserId() {
  return Text::OrEmpty(LoginStatusManager::Shared().CurrentLoginInfo().id);
}

std::vector<Rx::Observable<RouteAction>> LibraryPage::GenerateMutexRouteActions() {
  std::vector<Rx::Observable<RouteAction>> actions;
  // RouteButtons returns a fresh vector that lives as long as the loop, so each action can be
  // moved out of it.
  for (auto& [name, action] : RouteButtons()) {
    QQuickItem* button = UI::FirstButton(Named(name));
    if (!button) continue;
    actions.push_back(UI::Clicks(button).Map(
        [action = std::move(action)](const Rx::Unit&) -> RouteAction { return action; }));
  }
  return actions;
}

void LibraryPage::OnClick(const QString& name, std::function<void()> action) {
  QQuickItem* button = UI::FirstButton(Named(name));
  if (!button) return;
  // The subscription goes into the page's set, which keeps the handler connected after this call
  // returns.
  Subscriptions().Add(UI::Clicks(button).Subscribe([action](const Rx::Unit&) { action(); }));
}

}  // namespace Orvanta::Panel
