/*
 * Builds the policy dialog from its template and wires its two buttons and its link. The button
 * handlers hold the dialog weakly and act only while it is visible. The link first tries the
 * address kept in the preferences and asks the session to fetch one when there is none. The click
 * subscriptions are released when the dialog is destroyed.
 */
#include "account/page/policy_update.h"

#include "account/login_status_manager.h"
#include "core/log/log.h"
#include "ui/alerts/alert_util.h"
#include "ui/alerts/open_link.h"
#include "ui/alerts/toast_util.h"
#include "ui/nav/signal_stream.h"
#include "ui/nav/ui_context.h"
#include "ui/nav/view_query.h"
#include "ui/text/interactable_text.h"

namespace Orvanta::Utilities {
namespace {

// Runs `handler` for each click of the first button in `part` while `dialog` lives.
void OnClick(QQuickItem* dialog, QQuickItem* part, std::function<void()> handler) {
  QQuickItem* button = UI::FirstButton(part);
  // A template without this button still gives a dialog; only that handler is left out and the
  // error logged.
  if (!button) {
    Log::Error("view set-up: PolicyUpdate lacks a button");
    return;
  }
  Rx::Subscription sub = UI::Clicks(button).Subscribe([handler] { handler(); });
  // The connection holds the subscription, and the dialog's destruction ends it.
  QObject::connect(dialog, &QObject::destroyed, [sub] { sub.Unsubscribe(); });
}

}  // namespace

QQuickItem* CreatePolicyUpadteAlert(QQuickItem* Paraent, std::function<void()> comfirmAction,
                                    bool firstRead) {
  UI::UiContext* context = UI::UiContext::Of(Paraent);
  if (!context) return nullptr;
  auto* dialog = qobject_cast<PolicyUpdate*>(
      context->Instantiate(QStringLiteral("Prefab/PolicyUpdate"), Paraent));
  if (!dialog) {
    Log::Error("view set-up: Prefab/PolicyUpdate is not a PolicyUpdate");
    return nullptr;
  }
  dialog->SetFirstRead(firstRead);
  QPointer<PolicyUpdate> weak(dialog);
  OnClick(dialog, dialog->AgreeBtn(), [weak, comfirmAction] {
    // A click that comes when the dialog is already gone or hidden is dropped, so the confirm
    // action does not run for it.
    if (!weak || !weak->isVisible()) return;
    AlertUtil::Destroy(weak);
    if (comfirmAction) comfirmAction();
  });
  OnClick(dialog, dialog->UnAgreeBtn(), [weak] {
    if (weak && weak->isVisible()) AlertUtil::Destroy(weak);
  });
  if (auto* text = qobject_cast<InteractableText*>(dialog->PolicyInteractableText())) {
    // Held weakly because a message may come back after the container was deleted.
    QPointer<QQuickItem> container(Paraent);
    QObject::connect(text, &InteractableText::clickInteractableText, dialog, [container] {
      LoginStatusManager& session = LoginStatusManager::Shared();
      // An unset key reads as the empty default and so leads to the fetch below.
      const std::string url =
          session.Services().preferences->GetString(LoginStatusManager::PolicyUrlKey, "");
      if (!url.empty()) {
        OpenLink(*session.Services().browser, *session.Services().clipboard, url, container);
        return;
      }
      session.GetPolicyUrl([container](const std::string& message) {
        if (container)
          ToastUtil::AddToastWith(QString::fromStdString(message), ToastIconType::Error, container,
                                  2);
      });
    });
  }
  return dialog;
}

}  // namespace Orvanta::Utilities
