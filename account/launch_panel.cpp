#include "account/launch_panel.h"

#include "account/login_status_manager.h"
#include "account/session_router.h"
#include "core/rx/observable.h"
#include "ui/nav/ui_context.h"

namespace Orvanta::Panel {

void LaunchPanel::OnStart(bool) {
  // As the root page it has no edge gesture and no route actions.
  BasePanel::OnStart(false);
  UI::UiContext* context = Context();
  if (!context) return;
  timer_.Set(Rx::Timer(ShowTime, context->Scheduler()).Subscribe([] {
    CompleteFirstLaunch(LoginStatusManager::Shared());
  }));
}

void LaunchPanel::OnDeinit(bool animated) {
  timer_.Set(Rx::Subscription());
  BasePanel::OnDeinit(animated);
}

}  // namespace Orvanta::Panel
