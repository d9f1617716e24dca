#pragma once
// Dialogs: a question with two buttons, the progress dialog and the app
// download-and-share dialog. Each is placed into the caller's container, above the
// pages.
#include <QQuickItem>
#include <QRectF>
#include <QString>
#include <functional>

namespace Orvanta::Utilities {

class AlertUtil {
 public:
  using Action = std::function<void()>;
  // The layout area of the shared image (scene coordinates) and the dialog's root.
  using ShareAction = std::function<void(const QRectF& imageArea, QQuickItem* dialog)>;

  // A pressed button first destroys the alert, then runs its action (either may be
  // empty), so an action may open a new alert. Returns the alert's root.
  static QQuickItem* CreatAlertWith(const QString& title, const QString& comfirmText,
                                    const QString& cancelText, QQuickItem* Paraent,
                                    Action comfirmAction, Action cancelAction);
  // The caller sets its texts, listens to its cancel button and destroys it.
  static QQuickItem* CreateProgressAlert(const QString& title, QQuickItem* Paraent);
  // Download runs `comfirmAction` and leaves the dialog open; close destroys it.
  static QQuickItem* CreateDownLoadShareAlert(QQuickItem* Paraent, ShareAction comfirmAction);

  // Hides a dialog at once and deletes it from the event loop.
  static void Destroy(QQuickItem* dialog);
};

}  // namespace Orvanta::Utilities
