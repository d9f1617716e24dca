/*
 * Shows a QML dialog for one text and reports how the share ended. Share creates a Session, and
 * the dialog calls its bridge, whose callbacks lead to Finish, which closes the session and
 * reports once. Ending the subscription or destroying the sheet closes the session directly,
 * without a report.
 */
#include "platform/qt/qt_share_sheet.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <utility>

#include "core/log/log.h"
#include "platform/qt/qt_strings.h"

namespace Orvanta::Platform {
namespace {

// What the dialog calls back into.
class ShareDialogBridge : public QObject {
  Q_OBJECT
 public:
  std::function<void()> onCopy;
  std::function<void()> onCancel;

  // Copies: the call may close the session and clear the members.
  Q_INVOKABLE void copy() {
    if (auto f = onCopy) f();
  }
  Q_INVOKABLE void cancel() {
    if (auto f = onCancel) f();
  }
};

}  // namespace

struct QtShareSheet::Session {
  QString text;
  std::function<void(ShareResult)> done;
  QPointer<QQuickWindow> window;
  ShareDialogBridge bridge;  // also the context of the window's connections
  bool over = false;

  void Close() {
    over = true;
    done = nullptr;
    bridge.onCopy = nullptr;
    bridge.onCancel = nullptr;
    if (window) {
      // Must come before hide, whose visibleChanged signal would otherwise be taken for a cancel.
      // Deletion is deferred because the call may come from the window's own handler.
      QObject::disconnect(window, nullptr, &bridge, nullptr);
      window->hide();
      window->deleteLater();
    }
  }
};

QtShareSheet::QtShareSheet() = default;

QtShareSheet::~QtShareSheet() {
  if (current_) current_->Close();
}

QQuickWindow* QtShareSheet::Dialog() const {
  // A session ended through its subscription stays in current_, so over has to be checked as well.
  return current_ && !current_->over ? current_->window.data() : nullptr;
}

// The callback is moved out before Close clears it and is called last, when current_ is already
// free, so it may start another share. The session argument may be current_ itself and must not be
// used after the reset.
void QtShareSheet::Finish(const std::shared_ptr<Session>& session, ShareOutcome outcome) {
  if (session->over) return;
  auto done = std::move(session->done);
  session->Close();
  if (current_ == session) current_.reset();
  if (done) done(ShareResult{outcome, outcome == ShareOutcome::Shared ? "clipboard" : ""});
}

Rx::Subscription QtShareSheet::Share(std::string text, std::function<void(ShareResult)> done) {
  if (current_) Finish(current_, ShareOutcome::Cancelled);
  if (!engine_) engine_ = std::make_unique<QQmlEngine>();

  auto session = std::make_shared<Session>();
  session->text = ToQString(text);
  session->done = std::move(done);
  current_ = session;
  // Ended by the caller: the dialog closes without a report.
  Rx::Subscription subscription([session] { session->Close(); });

  // The callbacks are stored inside the session, so a strong pointer to it would form a cycle and
  // keep it alive. The alive token expires with the sheet and guards the captured this.
  std::weak_ptr<int> alive = alive_;
  std::weak_ptr<Session> weak = session;
  session->bridge.onCopy = [this, alive, weak] {
    auto s = weak.lock();
    if (!s || s->over || alive.expired()) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(s->text);
    // Only a text that arrived on the clipboard counts as shared.
    if (clipboard->text() == s->text) {
      Finish(s, ShareOutcome::Shared);
    } else if (s->window) {
      s->window->setProperty("statusText", QStringLiteral("复制失败，请重试"));
    }
  };
  session->bridge.onCancel = [this, alive, weak] {
    auto s = weak.lock();
    if (s && !alive.expired()) Finish(s, ShareOutcome::Cancelled);
  };

  QQmlComponent component(engine_.get(),
                          QUrl(QStringLiteral("qrc:/Orvanta/Platform/ShareDialog.qml")));
  QObject* object = component.createWithInitialProperties(
      {{QStringLiteral("shareText"), session->text},
       {QStringLiteral("bridge"), QVariant::fromValue(static_cast<QObject*>(&session->bridge))}});
  auto* window = qobject_cast<QQuickWindow*>(object);
  if (!window) {
    Log::Error("ShareSheet: cannot create the share dialog: " +
               ToStdString(component.errorString()));
    // The object may be null or a root that is not a window. The queued call below runs after
    // Share has returned, so the caller already holds its subscription.
    delete object;
    // Reported later, as always: nothing was shared.
    QMetaObject::invokeMethod(
        &session->bridge,
        [this, alive, weak] {
          auto s = weak.lock();
          if (s && !alive.expired()) Finish(s, ShareOutcome::Unknown);
        },
        Qt::QueuedConnection);
    return subscription;
  }
  // Keeps the QML engine from collecting the window; Close is what deletes it.
  QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
  session->window = window;
  // Closed from the title bar (or hidden by the system): cancelled.
  QObject::connect(window, &QWindow::visibleChanged, &session->bridge,
                   [cancel = session->bridge.onCancel](bool visible) {
                     if (!visible) cancel();
                   });
  window->show();
  window->requestActivate();
  return subscription;
}

}  // namespace Orvanta::Platform

#include "qt_share_sheet.moc"
