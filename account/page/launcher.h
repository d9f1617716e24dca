#pragma once
// The start-up component: builds the one navigator with the launch page as root in
// `Root`, and turns every session change into a change of the page stack (the rules
// are SessionRouter's). Toasts and alerts of the session go to its own container,
// above every page.
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <memory>

#include "account/session_router.h"
#include "ui/nav/navigator.h"

namespace Orvanta::Panel {

class Launcher final : public QObject, public SessionPages {
  Q_OBJECT
 public:
  // `root` holds the pages; `container` (above `root`) the launcher's toasts and alerts.
  // Both need the UI context (UiContext::AttachTo or the engine's).
  Launcher(QQuickItem* root, QQuickItem* container, LoginStatusManager& session);
  ~Launcher() override;

  // Before the first frame.
  void Start();

  UI::Navigator& navigator() { return *navigator_; }
  QQuickItem* Root() const { return root_; }
  QQuickItem* Container() const { return container_; }

  // SessionPages
  bool ReplaceWith(const std::string& key) override;
  bool PushUserInfo() override;
  void SetNavigatorActive(bool active) override;
  void ShowErrorToast(const std::string& text) override;
  void ShowAlert(const std::string& title, const std::string& confirm, const std::string& cancel,
                 std::function<void()> onConfirm) override;

 signals:
  // The navigator shows another page by the launcher's doing.
  void pageChanged(const QString& key);

 private:
  QPointer<QQuickItem> root_;
  QPointer<QQuickItem> container_;
  std::unique_ptr<UI::Navigator> navigator_;
  std::unique_ptr<SessionRouter> router_;
};

}  // namespace Orvanta::Panel
