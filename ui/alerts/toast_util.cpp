/*
 * Builds a toast from its template, fits it to the measured text and schedules its removal on the
 * context's scheduler.
 */
#include "ui/alerts/toast_util.h"

#include <QPointer>
#include <chrono>

#include "ui/alerts/toast_content.h"
#include "ui/nav/ui_context.h"
#include "ui/nav/view_query.h"
#include "ui/text/fonts.h"
#include "ui/widgets/image_util.h"

namespace Orvanta::Utilities {

float ToastUtil::GetTextWidth(int fontsize, const QString& text, UI::FontStyle fontStyle) {
  return UI::GetTextWidth(fontsize, text, fontStyle);
}

QQuickItem* ToastUtil::AddToastWith(const QString& toastContent, ToastIconType type,
                                    QQuickItem* Paraent, int druation) {
  UI::UiContext* context = UI::UiContext::Of(Paraent);
  if (!context || !Paraent) return nullptr;
  const float textWidth = GetTextWidth(kFontSize, toastContent);
  auto* toast = qobject_cast<UI::ToastContent*>(
      context->Instantiate(QStringLiteral("Prefab/Toast"), Paraent));
  if (!toast) return nullptr;
  // Must come before Start, which centres the box by its width. Text 320 wide gives a box of 564 x
  // 110.
  if (QQuickItem* box = toast->Content()) box->setSize(QSizeF(textWidth + kExtraWidth, kHeight));
  if (QQuickItem* title = toast->ToastTitle()) {
    title->setProperty("text", toastContent);
    title->setWidth(textWidth);
  }
  // Success loads nothing, so its icon stays as the template has it.
  if (type == ToastIconType::Error)
    ImageUtil::LoadLocalImage(toast->ToastIcon(), "Sprite/toast_error");
  if (type == ToastIconType::Warnning)
    ImageUtil::LoadLocalImage(toast->ToastIcon(), "Sprite/toast_warnning");
  toast->Start();
  // The toast may be destroyed with its container before the time is up; the QPointer then reads
  // null and the callback does nothing.
  QPointer<QQuickItem> weak(toast);
  context->UtilityDisposables().Add(
      context->Scheduler().Schedule(std::chrono::seconds(druation), [weak] {
        if (!weak) return;
        // deleteLater acts only back in the event loop, so the toast is hidden at once.
        weak->setVisible(false);
        weak->deleteLater();
      }));
  return toast;
}

}  // namespace Orvanta::Utilities
