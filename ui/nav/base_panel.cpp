/*
 * Runs a page from attachment to removal. AttachView supplies the view that the later steps move,
 * hide and delete; OnStart slides it in, activates the page and installs its route actions and
 * edge swipe; OnPause and OnResume hide and show it; OnDeinit slides it out and ends in
 * DestroyView. isActive_ gates touches, the back key and the swipe. Input handlers and slides live
 * in subscriptions_, a running swipe or its slide back in serialDisposable_, and EndSubscriptions
 * drops both.
 */
#include "ui/nav/base_panel.h"

#include <QMouseEvent>
#include <QTouchEvent>
#include <QWheelEvent>

#include "core/log/log.h"
#include "core/rx/subject.h"
#include "ui/bars/navigation_bar.h"
#include "ui/nav/navigator.h"
#include "ui/nav/panel_configuration.h"
#include "ui/nav/route_manager.h"
#include "ui/nav/signal_stream.h"
#include "ui/nav/tween.h"
#include "ui/nav/ui_context.h"
#include "ui/nav/view_query.h"
#include "ui/widgets/color_util.h"
#include "ui/widgets/theme_color.h"

namespace Orvanta {
namespace {

// Two of these sit on every page view. The top one lies over the whole view and takes
// the touches that the page's hit-test filter refuses (an inactive page). The floor one
// lies under everything else in the view and takes what the view's own items left, so
// a page is opaque to touches like the full-screen page it looks like (tab pages lie
// on top of each other).
class InputBlocker final : public QQuickItem {
 public:
  enum class Layer { Top, Floor };
  InputBlocker(BasePanel* panel, QQuickItem* view, Layer layer)
      : QQuickItem(view), panel_(panel), layer_(layer) {
    setObjectName(layer == Layer::Top ? QStringLiteral("InputBlocker")
                                      : QStringLiteral("InputFloor"));
    setAcceptedMouseButtons(Qt::AllButtons);
    setAcceptTouchEvents(true);
    // The extreme values keep siblings with ordinary z between the two layers, so the top one is
    // asked first and the floor one last.
    setZ(layer == Layer::Top ? 1e6 : -1e6);
    Fit();
    connect(view, &QQuickItem::widthChanged, this, &InputBlocker::Fit);
    connect(view, &QQuickItem::heightChanged, this, &InputBlocker::Fit);
  }
  // Qt Quick calls this while hit testing. For the top layer, false lets the touch through to the
  // page and true claims it; the floor claims each point inside its bounds. Once the panel is gone
  // neither layer claims anything.
  bool contains(const QPointF& point) const override {
    if (!panel_ || !QQuickItem::contains(point)) return false;
    if (layer_ == Layer::Floor) return true;
    return !panel_->IsRaycastLocationValid(mapToScene(point));
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
  void touchEvent(QTouchEvent* e) override { e->accept(); }
  void wheelEvent(QWheelEvent* e) override { e->accept(); }

 private:
  void Fit() {
    if (auto* v = parentItem()) setSize(v->size());
  }
  QPointer<BasePanel> panel_;
  Layer layer_;
};

}  // namespace

BasePanel::BasePanel(QObject* parent) : QObject(parent) {}

BasePanel::~BasePanel() {
  if (navigator_) navigator_->Forget(this);
}

UI::Navigator* BasePanel::navigator() const {
  return navigator_;
}

void BasePanel::setNavigator(UI::Navigator* navigator) {
  navigator_ = navigator;
}

void BasePanel::SetEdgeGesture(bool value) {
  if (edgeGesture_ == value) return;
  edgeGesture_ = value;
  emit edgeGestureChanged();
}

void BasePanel::SetInfo(UI::RouteInfo info) {
  info_ = std::move(info);
}

void BasePanel::SetIsActive(bool value) {
  if (isActive_ == value) return;
  isActive_ = value;
  emit isActiveChanged();
}

QString BasePanel::key() const {
  return Utilities::ClassKey(metaObject());
}

void BasePanel::SetNavigationBar(UI::NavigationBar* bar) {
  if (navigationBar_ == bar) return;
  navigationBar_ = bar;
  emit navigationBarChanged();
}

void BasePanel::SetBackButtonTemplate(QQmlComponent* component) {
  if (backButtonTemplate_ == component) return;
  backButtonTemplate_ = component;
  emit backButtonTemplateChanged();
}

// Looks from the view first, then from the page itself. Only a context that was found is kept, so
// a failed lookup is repeated at the next call; the cast lets this const getter fill the cache.
UI::UiContext* BasePanel::Context() const {
  if (!context_) {
    auto* self = const_cast<BasePanel*>(this);
    self->context_ = UI::UiContext::Of(view_ ? static_cast<const QObject*>(view_.data()) : this);
    if (!self->context_) self->context_ = UI::UiContext::Of(this);
  }
  return context_;
}

// QML calls this after the page's declared properties are set, so AttachView can rely on them. The
// page must be declared as a child object of the view's root item, since parent() is taken as the
// view.
void BasePanel::componentComplete() {
  auto* view = qobject_cast<QQuickItem*>(parent());
  if (!view) {
    Log::Error("view set-up: page " + key().toStdString() + " is not inside its view's root item");
    return;
  }
  AttachView(view);
}

// Takes effect once: a null view, or a second call while the first view lives, is ignored.
void BasePanel::AttachView(QQuickItem* view) {
  if (!view || view_) return;
  view_ = view;
  UI::PanelConfiguration::Ensure(view)->SetPanel(this);
  blocker_ = new InputBlocker(this, view, InputBlocker::Layer::Top);
  new InputBlocker(this, view, InputBlocker::Layer::Floor);
  // The view can also be deleted from outside, for instance with its parent item; the handlers
  // must then end without DestroyView having run.
  connect(view, &QObject::destroyed, this, [this] { EndSubscriptions(); });
  emit viewChanged();
  UI::UiContext* context = Context();
  if (!context) {
    Log::Error("view set-up: page " + key().toStdString() + " has no UI context");
    return;
  }
  QPointer<BasePanel> self(this);
  // The first function decides whether this page answers the back key, the second acts on it.
  // Paused, hidden or closing pages decline.
  subscriptions_.Add(context->OnBackKey(
      [self] {
        return self && self->isActive_ && !self->destroying_ && self->view_ &&
               self->view_->isVisible();
      },
      [self] {
        if (self) self->OnBackKey();
      }));
}

// The distance of a slide: a view at rest moved by the container's width is just past its right
// edge.
double BasePanel::ContainerWidth() const {
  if (view_ && view_->parentItem()) return view_->parentItem()->width();
  return view_ ? view_->width() : 0;
}

// Old connections go first, so a repeated call does not leave the view following two containers. x
// is left alone because OnStart reads it as the resting position.
void BasePanel::StretchOverContainer() {
  for (auto& c : containerConnections_) QObject::disconnect(c);
  containerConnections_.clear();
  if (!view_) return;
  QQuickItem* container = view_->parentItem();
  view_->setScale(1);
  view_->setY(0);
  if (!container) return;
  QPointer<QQuickItem> view = view_;
  // Runs now and from the container's own size signals, so the plain container pointer is used
  // only while it exists; the view may go earlier and is held weakly.
  auto fit = [view, container] {
    if (view) view->setSize(container->size());
  };
  fit();
  containerConnections_.push_back(connect(container, &QQuickItem::widthChanged, this, fit));
  containerConnections_.push_back(connect(container, &QQuickItem::heightChanged, this, fit));
}

// restX_ is read before the view is moved aside, because both the slide in and a cancelled swipe
// return to it. With a rest of 0 and a container 400 wide, the view starts at x = 400 and slides
// to 0. The page is already active during the slide.
void BasePanel::OnStart(bool animated) {
  StretchOverContainer();
  restX_ = view_ ? view_->x() : 0;
  UI::UiContext* context = Context();
  if (animated && view_ && context) {
    view_->setX(restX_ + ContainerWidth());
    subscriptions_.Add(UI::MoveX(context->Scheduler(), view_, restX_, UI::kSlideDuration));
  }
  SetIsActive(true);
  AddRouteEvents();
  if (EdgeGesture()) InstallEdgeGesture(animated);
  started_ = true;
  emit started();
}

void BasePanel::OnPause() {
  SetIsActive(false);
  if (view_) view_->setVisible(false);
  emit paused();
}

void BasePanel::OnResume(const UI::ResumeValue& value) {
  SetIsActive(true);
  if (view_) view_->setVisible(true);
  // A missing value and an empty string both arrive as an empty string, so the second argument
  // tells them apart.
  emit resumed(value.value_or(QString()), value.has_value());
}

// Deactivating first makes the page refuse touches and the back key while it slides out. Without
// animation, a view or a context there is nothing to wait for and the view is destroyed at once.
void BasePanel::OnDeinit(bool animated) {
  SetIsActive(false);
  emit deinitialised();
  UI::UiContext* context = Context();
  if (!animated || !view_ || !context) {
    DestroyView();
    return;
  }
  QPointer<BasePanel> self(this);
  // Stops a swipe or slide back still in progress, which would otherwise keep setting x against
  // the slide out.
  serialDisposable_.Set(Rx::Subscription());
  tracking_ = false;
  // Starts from the current x, which a swipe may have changed: from 150 in a container 400 wide
  // the target is 550.
  subscriptions_.Add(UI::MoveX(context->Scheduler(), view_, view_->x() + ContainerWidth(),
                               UI::kSlideDuration, [self] {
                                 if (self) self->DestroyView();
                               }));
}

// Can run twice for one page, from DestroyView and again when the view is really deleted, so each
// step must tolerate having nothing left to end.
void BasePanel::EndSubscriptions() {
  tracking_ = false;
  serialDisposable_.Set(Rx::Subscription());
  subscriptions_.Clear();
  for (auto& c : containerConnections_) QObject::disconnect(c);
  containerConnections_.clear();
}

// Deletion is deferred because this can be reached from a callback of the view's own slide. The
// view lives on until the event loop deletes it, so it is hidden and its handlers are ended right
// away.
void BasePanel::DestroyView() {
  destroying_ = true;
  EndSubscriptions();
  if (view_) {
    view_->setVisible(false);
    view_->deleteLater();
  }
}

// The point is ignored: the whole page accepts touches or refuses them, and the top InputBlocker
// takes the refused ones.
bool BasePanel::IsRaycastLocationValid(QPointF) const {
  return isActive_;
}

std::vector<Rx::Observable<RouteAction>> BasePanel::GenerateMutexRouteActions() {
  return {};
}

void BasePanel::LeftItemAction() {
  if (navigator_) navigator_->Pop(true, std::nullopt);
}

void BasePanel::OnBackKey() {
  if (navigator_) navigator_->Pop(true, std::nullopt);
}

// Merging before throttling makes the actions exclude one another: after one has run, those from
// all the streams are dropped for kResponseInterval. A quick double tap on the back button
// therefore acts once.
void BasePanel::AddRouteEvents() {
  std::vector<Rx::Observable<RouteAction>> actions = GenerateMutexRouteActions();
  if (navigationBar_ && backButtonTemplate_) {
    QQuickItem* back = navigationBar_->SetLeftNavigationItem(backButtonTemplate_,
                                                             Define::CommonUISize::ButtonWidth);
    if (QQuickItem* button = UI::FirstButton(back)) {
      QPointer<BasePanel> self(this);
      // Yields a function instead of acting here, so that a click dropped by the throttle has no
      // effect.
      actions.push_back(UI::Clicks(button).Map([self](const Rx::Unit&) -> RouteAction {
        return [self] {
          if (self) self->LeftItemAction();
        };
      }));
    }
  }
  UI::UiContext* context = Context();
  if (actions.empty() || !context) return;
  subscriptions_.Add(Rx::Merge(std::move(actions))
                         .ThrottleFirst(kResponseInterval, context->Scheduler())
                         .Subscribe([](const RouteAction& action) {
                           if (action) action();
                         }));
}

// A finger down near the left edge starts a track, each frame moves the view after the finger, and
// lifting it pops the page or slides it back. animated comes from OnStart, so a page opened
// without animation is also popped without it.
void BasePanel::InstallEdgeGesture(bool animated) {
  UI::UiContext* context = Context();
  if (!context) return;
  UI::TouchInput& touch = context->Touch();
  Rx::Scheduler& scheduler = context->Scheduler();
  QPointer<BasePanel> self(this);
  // The screen of a page is its container (the design canvas, a centred column on a
  // wide window): edges and shares are measured there, in its units.
  auto toContainer = [self](double sceneX) {
    QQuickItem* container = self && self->view_ ? self->view_->parentItem() : nullptr;
    return container ? container->mapFromScene(QPointF(sceneX, 0)).x() : sceneX;
  };
  auto screenWidth = [self, &touch] {
    QQuickItem* container = self && self->view_ ? self->view_->parentItem() : nullptr;
    return container && container->width() > 0 ? container->width() : touch.ScreenWidth();
  };
  subscriptions_.Add(touch.OnFingerDown([self, &touch, &scheduler, animated, toContainer,
                                         screenWidth](const UI::Finger& f) {
    if (!self || !self->isActive_ || !self->view_) return;
    const double x = toContainer(f.position.x());
    // A negative x lies left of the container, beside a centred column, and does not start a
    // swipe.
    if (x < 0 || x > kEdgeStartShare * screenWidth()) return;
    struct Track {
      double origin = 0;
      double current = 0;
    };
    // Shared by the frame and finger-up callbacks. Both values stay in scene units and are
    // converted where they are used.
    auto track = std::make_shared<Track>(Track{f.position.x(), f.position.x()});
    auto frames = scheduler.EveryFrame([self, track, &touch, toContainer](const Rx::FrameTick&) {
      if (!self || !self->view_) return;
      const auto& fingers = touch.Fingers();
      // With no finger left, current keeps its last position, which the finger-up handler then
      // measures.
      if (fingers.empty()) return;
      track->current = fingers.front().position.x();
      const double delta = track->current - track->origin;
      // Movement left of the origin is ignored. Subtracting two converted positions cancels the
      // container's offset: at equal scale, an origin of 10 and a current of 130 put the view at
      // restX_ + 120.
      if (delta > 0)
        self->view_->setX(self->restX_ + toContainer(track->current) - toContainer(track->origin));
    });
    auto up = std::make_shared<Rx::Subscription>();
    *up = touch.OnFingerUp(
        [self, track, &scheduler, animated, toContainer, screenWidth](const UI::Finger&) {
          if (!self || !self->isActive_) return;
          self->tracking_ = false;
          // Ends the frame updates and this finger-up subscription together, so one swipe is
          // settled once.
          self->serialDisposable_.Set(Rx::Subscription());
          if (toContainer(track->current) - toContainer(track->origin) >
              kEdgePopShare * screenWidth()) {
            if (self->navigator_) self->navigator_->Pop(animated, std::nullopt);
          } else if (self->view_) {
            // Kept in serialDisposable_ so that a new swipe, or OnDeinit, replaces the slide back
            // instead of competing with it.
            self->serialDisposable_.Set(
                UI::MoveX(scheduler, self->view_, self->restX_, UI::kSlideDuration));
          }
        });
    self->tracking_ = true;
    self->serialDisposable_.Set(Rx::Subscription([frames, up] {
      frames.Unsubscribe();
      up->Unsubscribe();
    }));
  }));
}

// Pairs inputs and underlines by index and keeps the line of the focused or tapped input
// highlighted. The lists may differ in length, and null or deleted items are skipped without
// shifting the pairs.
void BasePanel::AddInputLigihtEvent(const QList<QQuickItem*>& inputList,
                                    const QList<QQuickItem*>& bottomLineList,
                                    const QColor& BottomColor) {
  UI::UiContext* context = Context();
  if (!context) return;
  struct State {
    QList<QPointer<QQuickItem>> inputs;
    QList<QPointer<QQuickItem>> lines;
    QColor bottom;
    QColor highlight;
    Rx::Subject<Rx::Unit> outside;
  };
  auto state = std::make_shared<State>();
  for (auto* i : inputList) state->inputs.push_back(i);
  for (auto* l : bottomLineList) state->lines.push_back(l);
  state->bottom = BottomColor;
  state->highlight = Utilities::ColorUtil::GetColorWithHeaxStr(u"#04856F");
  auto image = [](const QPointer<QQuickItem>& line) { return UI::FirstImage(line.data()); };
  // Holds the state weakly because this subscription hangs on the state's own subject, and a
  // strong capture would make the state keep itself alive. The tap handler below is the one that
  // holds it strongly.
  subscriptions_.Add(state->outside.AsObservable()
                         .ThrottleFirst(kResponseInterval, context->Scheduler())
                         .Subscribe([weak = std::weak_ptr<State>(state), image](const Rx::Unit&) {
                           auto s = weak.lock();
                           if (!s) return;
                           for (const auto& line : s->lines) {
                             QQuickItem* img = image(line);
                             if (img &&
                                 Utilities::ColorUtil::Equal(UI::ColorOf(img), s->highlight)) {
                               UI::SetColor(img, s->bottom);
                               // Highlighting one line resets the others, so the first match is
                               // enough.
                               break;
                             }
                           }
                         }));
  // On the desktop the keyboard focus is the tap: Tab into a field highlights its
  // underline, and focus leaving every field removes the highlight.
  for (const auto& input : state->inputs) {
    if (!input) continue;
    // Recolours all the lines from the inputs' current focus instead of from the sender. When
    // focus moves between two fields, the result therefore does not depend on which of them
    // signals last.
    subscriptions_.Add(UI::FromSignal(input, "activeFocusChanged(bool)")
                           .Subscribe([weak = std::weak_ptr<State>(state), image](const Rx::Unit&) {
                             auto s = weak.lock();
                             if (!s) return;
                             QQuickItem* focused = nullptr;
                             for (const auto& in : s->inputs)
                               if (in && in->hasActiveFocus()) focused = in;
                             for (qsizetype k = 0; k < s->lines.size(); ++k) {
                               QQuickItem* img = image(s->lines[k]);
                               if (!img) continue;
                               const bool lit =
                                   focused && k < s->inputs.size() && s->inputs[k] == focused;
                               UI::SetColor(img, lit ? s->highlight : s->bottom);
                             }
                           }));
  }
  subscriptions_.Add(context->Touch().OnTap([state, image](const UI::Finger& f) {
    for (qsizetype i = 0; i < state->inputs.size(); ++i) {
      QQuickItem* input = state->inputs[i];
      if (!input) continue;
      const QRectF rect = input->mapRectToScene(QRectF(0, 0, input->width(), input->height()));
      if (!rect.contains(f.position)) continue;
      QQuickItem* own = i < state->lines.size() ? image(state->lines[i]) : nullptr;
      if (own && Utilities::ColorUtil::Equal(UI::ColorOf(own), state->highlight)) return;
      for (qsizetype k = 0; k < state->lines.size(); ++k) {
        QQuickItem* img = image(state->lines[k]);
        if (img) UI::SetColor(img, k == i ? state->highlight : state->bottom);
      }
      return;
    }
    state->outside.OnNext(Rx::Unit{});
  }));
}

// An entry that is not an item becomes null but keeps its place, so the pairing by index still
// holds.
void BasePanel::addInputLigihtEvent(const QVariantList& inputList,
                                    const QVariantList& bottomLineList, const QColor& bottomColor) {
  QList<QQuickItem*> inputs, lines;
  for (const auto& v : inputList) inputs.push_back(v.value<QQuickItem*>());
  for (const auto& v : bottomLineList) lines.push_back(v.value<QQuickItem*>());
  AddInputLigihtEvent(inputs, lines, bottomColor);
}

}  // namespace Orvanta
