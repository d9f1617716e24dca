#pragma once
// The root page of a signed-in session: the bottom tab bar with its tab pages. Pausing
// and resuming it pauses and resumes the selected tab's page.
#include <QtQml/qqmlregistration.h>
#include <QPointer>

#include "ui/bars/tab_bar_controller.h"
#include "ui/nav/base_panel.h"

namespace Orvanta::Panel {

class LoginRoot : public BasePanel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Orvanta::UI::TabBarController* tabBarController READ TabBar WRITE SetTabBar NOTIFY
                 tabBarChanged)
 public:
  explicit LoginRoot(QObject* parent = nullptr) : BasePanel(parent) {}

  UI::TabBarController* TabBar() const { return tabBar_; }
  void SetTabBar(UI::TabBarController* tabBar);

  void OnStart(bool animated) override;
  void OnPause() override;
  void OnResume(const UI::ResumeValue& value) override;

 signals:
  void tabBarChanged();

 private:
  UI::IPanel* SelectedPage() const;

  QPointer<UI::TabBarController> tabBar_;
};

// A tab whose page comes with a later part of the app: a titled page that says so and
// shows nothing else; the user's tab also offers signing out.
class PendingTab : public BasePanel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString title MEMBER title_ NOTIFY titleChanged)
 public:
  explicit PendingTab(QObject* parent = nullptr) : BasePanel(parent) {}

  // Asks "确定退出登录？" and signs out when confirmed.
  Q_INVOKABLE void signOut();
  // Pushes the page of `key` (the account pages of the user's tab), animated.
  Q_INVOKABLE void open(const QString& key, const QVariantMap& parameters = {});

 signals:
  void titleChanged();

 private:
  QString title_;
};

}  // namespace Orvanta::Panel
