/*
 * Creates the dialogs from their templates and wires their buttons. Each Creat or Create method
 * finds the UI context through the container, instantiates a template, sets texts or click
 * handlers and calls Start last. A missing context or a template root of another type gives
 * nullptr, and no action is run.
 */
#include "ui/alerts/alert_util.h"

#include <QPointer>

#include "ui/alerts/alert_content.h"
#include "ui/nav/signal_stream.h"
#include "ui/nav/ui_context.h"
#include "ui/nav/view_query.h"

namespace Orvanta::Utilities {
namespace {

// Subscribes to the clicks of `button` for as long as `dialog` lives.
void OnClick(UI::UiContext& context, QQuickItem* dialog, QQuickItem* button,
             std::function<void()> handler) {
  // The clickable item may differ from the part passed in; if none is found, the handler is
  // dropped.
  QQuickItem* target = UI::FirstButton(button);
  if (!target) return;
  Rx::Subscription sub = UI::Clicks(target).Subscribe([handler](const Rx::Unit&) { handler(); });
  // The subscription is held by the context and also ended when the dialog is destroyed, so
  // whichever comes first can stop it.
  context.UtilityDisposables().Add(sub);
  QObject::connect(dialog, &QObject::destroyed, [sub] { sub.Unsubscribe(); });
}

}  // namespace

void AlertUtil::Destroy(QQuickItem* dialog) {
  if (!dialog) return;
  // deleteLater leaves the object alive until the event loop runs. Hiding it now takes it off the
  // screen and lets the alert's handlers see that it is closed.
  dialog->setVisible(false);
  dialog->deleteLater();
}

QQuickItem* AlertUtil::CreatAlertWith(const QString& title, const QString& comfirmText,
                                      const QString& cancelText, QQuickItem* Paraent,
                                      Action comfirmAction, Action cancelAction) {
  UI::UiContext* context = UI::UiContext::Of(Paraent);
  if (!context) return nullptr;
  auto* alert = qobject_cast<UI::AlertContent*>(
      context->Instantiate(QStringLiteral("Prefab/AlertContent"), Paraent));
  if (!alert) return nullptr;
  if (alert->AlertTitle()) alert->AlertTitle()->setProperty("text", title);
  UI::SetFirstText(alert->ComfirmBtn(), comfirmText);
  UI::SetFirstText(alert->CancelBtn(), cancelText);
  QPointer<QQuickItem> weak(alert);
  OnClick(*context, alert, alert->ComfirmBtn(), [weak, comfirmAction] {
    // After one button has closed the alert, a click on either button finds it hidden and returns,
    // so at most one action runs, once. isVisible is also false while a parent item is hidden.
    if (!weak || !weak->isVisible()) return;
    Destroy(weak);
    if (comfirmAction) comfirmAction();
  });
  OnClick(*context, alert, alert->CancelBtn(), [weak, cancelAction] {
    if (!weak || !weak->isVisible()) return;
    Destroy(weak);
    if (cancelAction) cancelAction();
  });
  alert->Start();
  return alert;
}

QQuickItem* AlertUtil::CreateProgressAlert(const QString& title, QQuickItem* Paraent) {
  UI::UiContext* context = UI::UiContext::Of(Paraent);
  if (!context) return nullptr;
  auto* dialog = qobject_cast<UI::ProgressAlertContent*>(
      context->Instantiate(QStringLiteral("Prefab/ProgressAlert"), Paraent));
  if (!dialog) return nullptr;
  // Writes to the first text found from the root, so the title has to come first in the template.
  UI::SetFirstText(dialog, title);
  dialog->Start();
  return dialog;
}

QQuickItem* AlertUtil::CreateDownLoadShareAlert(QQuickItem* Paraent, ShareAction comfirmAction) {
  UI::UiContext* context = UI::UiContext::Of(Paraent);
  if (!context) return nullptr;
  auto* dialog = qobject_cast<DownLoadShare*>(
      context->Instantiate(QStringLiteral("Prefab/DownloadShare"), Paraent));
  if (!dialog) return nullptr;
  QPointer<DownLoadShare> weak(dialog);
  OnClick(*context, dialog, dialog->DownLoadBtn(), [weak, comfirmAction] {
    if (!weak || !comfirmAction) return;
    // Measured at the click, so the area matches the layout of that moment. An unscaled 200 x 100
    // image at (40, 60) in the scene gives (40, 60, 200, 100); with no image the action still
    // runs, with an empty area.
    QQuickItem* image = weak->ShareImg();
    const QRectF area =
        image ? image->mapRectToScene(QRectF(0, 0, image->width(), image->height())) : QRectF();
    comfirmAction(area, weak);
  });
  OnClick(*context, dialog, dialog->CloseBtn(), [weak] {
    if (weak) Destroy(weak);
  });
  dialog->Start();
  return dialog;
}

}  // namespace Orvanta::Utilities
