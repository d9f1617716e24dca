#pragma once
// The base of every page controller: lifecycle, slide animations, the edge-swipe back
// gesture, the back key, throttled navigation actions and the input-underline
// highlight. A page is a BasePanel subclass declared in the root item of its view
// template:
//
//   Item {                       // Prefab/Login.qml
//     Login { id: page; navigationBar: bar; backButtonTemplate: BackButton {} }
//     NavigationBar { id: bar }
//   }
//
// Creating the view creates the controller, which registers itself with the view's
// PanelConfiguration (componentComplete). Tests without QML call AttachView().
#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QVariantList>
#include <chrono>
#include <functional>
#include <vector>

#include "core/rx/observable.h"
#include "core/rx/subscription.h"
#include "net/ui_interval.h"
#include "ui/bars/navigation_bar.h"
#include "ui/nav/i_panel.h"

namespace Orvanta::UI {
class UiContext;
}  // namespace Orvanta::UI

namespace Orvanta {

// What a navigation control does when it fires (typically a push).
using RouteAction = std::function<void()>;

class BasePanel : public QObject, public QQmlParserStatus, public UI::IPanel {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(Orvanta::UI::NavigationBar* navigationBar READ NavigationBar WRITE SetNavigationBar
                 NOTIFY navigationBarChanged)
  Q_PROPERTY(QQmlComponent* backButtonTemplate READ BackButtonTemplate WRITE SetBackButtonTemplate
                 NOTIFY backButtonTemplateChanged)
  Q_PROPERTY(bool isActive READ IsActive WRITE SetIsActive NOTIFY isActiveChanged)
  Q_PROPERTY(bool edgeGesture READ EdgeGesture WRITE SetEdgeGesture NOTIFY edgeGestureChanged)
  Q_PROPERTY(QString key READ key CONSTANT)
  Q_PROPERTY(QQuickItem* view READ gameNode NOTIFY viewChanged)

 public:
  // Navigation controls fire at most once per this interval (UIInterval.ResponseInterval).
  static constexpr std::chrono::milliseconds kResponseInterval =
      Define::UIInterval::ResponseInterval;
  // The edge swipe starts within this share of the screen width and pops beyond the
  // second.
  static constexpr double kEdgeStartShare = 0.2;
  static constexpr double kEdgePopShare = 0.4;
  static constexpr const char* kHighlightColor = "#04856F";

  explicit BasePanel(QObject* parent = nullptr);
  ~BasePanel() override;

  // ---- IPanel ----
  UI::Navigator* navigator() const override;
  void setNavigator(UI::Navigator* navigator) override;
  bool EdgeGesture() const override { return edgeGesture_; }
  void SetEdgeGesture(bool value) override;
  const UI::RouteInfo& Info() const override { return info_; }
  void SetInfo(UI::RouteInfo info) override;
  bool IsActive() const override { return isActive_; }
  void SetIsActive(bool value) override;
  QString key() const override;
  QQuickItem* gameNode() const override { return view_; }
  Utilities::LaunchMode launchMode() const override { return Utilities::LaunchMode::Standard; }
  void OnStart(bool animated) override;
  void OnPause() override;
  void OnResume(const UI::ResumeValue& value) override;
  void OnDeinit(bool animated) override;

  // ---- overridable ----
  // The hit-test filter: whether a touch at `screenPoint` reaches the view.
  virtual bool IsRaycastLocationValid(QPointF screenPoint) const;
  // One stream per navigation control; each emission is the action to run.
  virtual std::vector<Rx::Observable<RouteAction>> GenerateMutexRouteActions();
  // The back button: pops the page.
  virtual void LeftItemAction();
  // The back key went down while the page is active and shown: pops the page (the back
  // button's action is not run).
  virtual void OnBackKey();

  // ---- non-overridable ----
  // Underline highlighting for forms: underline i belongs to input i.
  void AddInputLigihtEvent(const QList<QQuickItem*>& inputList,
                           const QList<QQuickItem*>& bottomLineList, const QColor& BottomColor);
  Q_INVOKABLE void addInputLigihtEvent(const QVariantList& inputList,
                                       const QVariantList& bottomLineList,
                                       const QColor& bottomColor);
  Q_INVOKABLE void leftItemAction() { LeftItemAction(); }

  UI::NavigationBar* NavigationBar() const { return navigationBar_; }
  void SetNavigationBar(UI::NavigationBar* bar);
  QQmlComponent* BackButtonTemplate() const { return backButtonTemplate_; }
  void SetBackButtonTemplate(QQmlComponent* component);

  // The creation hook for views built without QML (and run by componentComplete): the
  // page registers with the view's PanelConfiguration (added when missing). The view's
  // destruction ends the page's subscriptions.
  void AttachView(QQuickItem* view);
  UI::UiContext* Context() const;
  // Held for as long as the page lives.
  Rx::CompositeSubscription& Subscriptions() { return subscriptions_; }
  // The rest position of the view (its x when it started).
  double RestX() const { return restX_; }
  bool IsSwipeTracking() const { return tracking_; }

  void classBegin() override {}
  void componentComplete() override;

 signals:
  void navigationBarChanged();
  void backButtonTemplateChanged();
  void isActiveChanged();
  void edgeGestureChanged();
  void viewChanged();
  void started();
  void paused();
  void resumed(const QString& value, bool hasValue);
  void deinitialised();

 protected:
  // Width of the container the page slides in (the canvas width).
  double ContainerWidth() const;

 private:
  void AddRouteEvents();
  void InstallEdgeGesture(bool animated);
  void StretchOverContainer();
  void DestroyView();
  void EndSubscriptions();

  // Weak: tab pages get a navigator that does not hold them, and may outlive it.
  QPointer<UI::Navigator> navigator_;
  bool edgeGesture_ = false;
  UI::RouteInfo info_ = QVariantMap();
  bool isActive_ = true;
  QPointer<UI::NavigationBar> navigationBar_;
  QPointer<QQmlComponent> backButtonTemplate_;
  QPointer<QQuickItem> view_;
  QPointer<QQuickItem> blocker_;
  double restX_ = 0;
  bool started_ = false;
  bool tracking_ = false;
  bool destroying_ = false;
  Rx::CompositeSubscription subscriptions_;
  Rx::SerialSubscription serialDisposable_;
  std::vector<QMetaObject::Connection> containerConnections_;
  UI::UiContext* context_ = nullptr;
};

}  // namespace Orvanta
