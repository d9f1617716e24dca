/*
 * Shows the manual at one fixed zoom: a check in each frame waits for the viewer's scale and then
 * sets both zoom limits to it.
 */
#include "account/page/manual.h"

#include "core/log/log.h"
#include "ui/nav/navigator.h"
#include "ui/nav/ui_context.h"

namespace Orvanta::Panel {

void Manual::OnStart(bool animated) {
  BasePanel::OnStart(animated);
  if (NavigationBar()) NavigationBar()->SetTitle(QString::fromUtf8(Title));
  UI::UiContext* context = Context();
  if (!context) return;
  QPointer<Manual> self(this);
  // After the base's per-frame work (the back key), which was installed first.
  Subscriptions().Add(context->Scheduler().EveryFrame([self](const Rx::FrameTick&) {
    if (self) self->FixZoom();
  }));
}

void Manual::FixZoom() {
  if (!PDFView) return;
  const double target = PDFView->property("zoomTarget").toDouble();
  const double minimum = PDFView->property("minimumZoom").toDouble();
  // A target of 1.0 means there is no scale to fix yet. With a target of 0.62 both limits become
  // 0.62, and later frames stop here because the minimum is no longer 1.0.
  if (target == 1.0 || minimum != 1.0) return;
  Log::Debug("zoom target: " + std::to_string(target));
  PDFView->setProperty("minimumZoom", target);
  PDFView->setProperty("maximumZoom", target);
}

void Manual::POPBack() {
  if (navigator()) navigator()->Pop(true, std::nullopt);
}

}  // namespace Orvanta::Panel
