/*
 * Ends the first launch either by a timer or by one of two buttons, and both ways go through
 * CompleteFirstLaunch. A button stops the timer first, so the launch is not completed a second
 * time.
 */
#include "account/page/launch_panel.h"

#include "account/login_status_manager.h"
#include "account/session_router.h"
#include "core/rx/observable.h"
#include "ui/nav/navigator.h"
#include "ui/nav/signal_stream.h"
#include "ui/nav/ui_context.h"
#include "ui/nav/view_query.h"

namespace Orvanta::Panel {

void LaunchPanel::OnStart(bool) {
  // As the root page it has no edge gesture.
  BasePanel::OnStart(false);
  UI::UiContext* context = Context();
  if (!context) return;
  // The callback captures nothing of the page, so it would still fire after the page has left;
  // OnDeinit therefore has to replace the subscription.
  timer_.Set(Rx::Timer(ShowTime, context->Scheduler()).Subscribe([] {
    CompleteFirstLaunch(LoginStatusManager::Shared());
  }));
}

void LaunchPanel::OnDeinit(bool animated) {
  timer_.Set(Rx::Subscription());
  BasePanel::OnDeinit(animated);
}

std::vector<Rx::Observable<RouteAction>> LaunchPanel::GenerateMutexRouteActions() {
  std::vector<Rx::Observable<RouteAction>> actions;
  QPointer<LaunchPanel> self(this);
  // Ending the first launch makes the login page the only page (this one leaves).
  auto leave = [self](const char* over) -> RouteAction {
    return [self, over] {
      if (!self) return;
      self->timer_.Set(Rx::Subscription());
      // Fetched before the launch is completed, since `self` may be gone afterwards. `over` is a
      // bare pointer and must be a string literal or null.
      UI::Navigator* navigator = self->navigator();
      CompleteFirstLaunch(LoginStatusManager::Shared());
      if (over && navigator) navigator->PushNamed(QString::fromLatin1(over), std::nullopt, true);
    };
  };
  if (QQuickItem* button = UI::FirstButton(loginButton))
    actions.push_back(UI::Clicks(button).Map([leave](const Rx::Unit&) { return leave(nullptr); }));
  if (QQuickItem* button = UI::FirstButton(registerButton))
    actions.push_back(
        UI::Clicks(button).Map([leave](const Rx::Unit&) { return leave("Register"); }));
  return actions;
}

}  // namespace Orvanta::Panel
