/*
 * Titles the page and turns the clicks of its two buttons into route actions: a click only yields
 * a closure, and the work happens when that closure is run.
 */
#include "account/page/about.h"

#include "account/page/form_helpers.h"
#include "core/log/log.h"
#include "ui/nav/navigator.h"
#include "ui/nav/signal_stream.h"
#include "ui/nav/view_query.h"

namespace Orvanta::Panel {

void About::OnStart(bool animated) {
  BasePanel::OnStart(animated);
  if (NavigationBar()) NavigationBar()->SetTitle(QString::fromUtf8(Title));
}

std::vector<Rx::Observable<RouteAction>> About::GenerateMutexRouteActions() {
  QPointer<About> self(this);
  std::vector<Rx::Observable<RouteAction>> actions;
  if (QQuickItem* button = UI::FirstButton(ServerProtocolBtn)) {
    actions.push_back(UI::Clicks(button).Map(
        [](const Rx::Unit&) -> RouteAction { return [] { Log::Debug("软件许可及服务协议"); }; }));
  }
  // The closure may run after the page is gone, so it holds a QPointer and then does nothing.
  if (QQuickItem* button = UI::FirstButton(PrivacyProtocolBtn)) {
    actions.push_back(UI::Clicks(button).Map([self](const Rx::Unit&) -> RouteAction {
      return [self] {
        if (self) Form::OpenPolicy(*self);
      };
    }));
  }
  return actions;
}

void About::POPBack() {
  if (navigator()) navigator()->Pop(true, std::nullopt);
}

}  // namespace Orvanta::Panel
