/*
 * Shows an engine scene inside a Qt Quick item and turns the item's touch, mouse and wheel events
 * into calls on the scene's touch layer. The viewport and its mirror are made together on first
 * need, and after that state flows one way through sync(): engine frame, window frame or resize,
 * then mirror, then window colour. Input flows the other way, with heldButtons_ remembering which
 * presses the scene has been told of. The scene and the frame scheduler are borrowed pointers, so
 * both must outlive their use here.
 */
#include "engine/quick/scene_view.h"

#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <QTouchEvent>
#include <QWheelEvent>
#include <QtQml>

#include "core/log/log.h"
#include "engine/bvh_job.h"
#include "engine/camera.h"
#include "engine/scene.h"
#include "engine/touch.h"
#include "platform/qt/qt_scheduler.h"

namespace Orvanta::Engine::Quick {

// The pointer is stored before the signal goes out, because a connected SceneView reads GetScene()
// from within it.
void SceneHandle::SetScene(Scene* scene) {
  if (scene == scene_) return;
  scene_ = scene;
  Q_EMIT sceneChanged();
}

SceneView::SceneView(QQuickItem* parent) : QQuickItem(parent) {
  // The item paints nothing itself; the View3D child does. The buttons accepted below are the ones
  // EngineButton can translate.
  setFlag(ItemHasContents, false);
  setAcceptTouchEvents(true);
  setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton | Qt::MiddleButton);
}

// The callbacks are cut first, since they use members that are about to go. The mirror goes before
// the viewport it refers to, and the viewport before ownEngine_, which is released with the
// members. setParentItem gave the viewport a visual parent but no QObject owner, hence the
// explicit delete.
SceneView::~SceneView() {
  afterFrame_.Unsubscribe();
  QObject::disconnect(windowConnection_);
  QObject::disconnect(swapConnection_);
  QObject::disconnect(handleConnection_);
  mirror_.reset();
  delete viewport_;
  viewport_ = nullptr;
}

// Until the mirror exists the caller gets zeros from a static object, so the returned reference is
// valid either way.
const SceneMirror::Stats& SceneView::Stats() const {
  static const SceneMirror::Stats empty;
  return mirror_ ? mirror_->GetStats() : empty;
}

// Safe to call repeatedly: componentComplete, ConnectWindow and sync all do. A failed load leaves
// viewport_ and mirror_ null, so the next call tries again.
bool SceneView::EnsureViewport() {
  if (viewport_) return true;
  QQmlEngine* engine = qmlEngine(this);
  // An item created from C++ has no QML engine of its own, so a private one is kept for as long as
  // the view lives.
  if (!engine) {
    if (!ownEngine_) ownEngine_ = std::make_unique<QQmlEngine>();
    engine = ownEngine_.get();
  }
  QQmlComponent component(engine, QUrl("qrc:/orvanta/engine/quick/qml/SceneViewport.qml"),
                          QQmlComponent::PreferSynchronous);
  QObject* object = component.beginCreate(engine->rootContext());
  viewport_ = qobject_cast<QQuickItem*>(object);
  if (!viewport_) {
    Log::Error("SceneView: " + component.errorString().toStdString());
    delete object;
    return false;
  }
  // Done between beginCreate and completeCreate, so that the viewport already has its parent item
  // when its bindings and completion handlers run.
  viewport_->setParentItem(this);
  component.completeCreate();
  // The view draws only; input belongs to this item.
  viewport_->setEnabled(false);
  viewport_->setSize(size());
  mirror_ = std::make_unique<SceneMirror>(*engine, *viewport_);
  mirror_->SetViewportSize(static_cast<float>(width()), static_cast<float>(height()));
  mirror_->SetScene(scene_);
  return true;
}

void SceneView::SetScene(Scene* scene) {
  if (scene == scene_) return;
  afterFrame_.Unsubscribe();
  // A button pressed in the previous scene must not send its release to the new one, which never
  // saw the press.
  heldButtons_ = {};
  scene_ = scene;
  if (mirror_) mirror_->SetScene(scene);
  if (scene_) {
    afterFrame_ = scene_->OnAfterFrame.Connect([this] {
      tickedSinceWindowFrame_ = true;
      sync();
    });
    UpdateScreen();
    // While QML is still building the item outside a window, the first sync is left to
    // componentComplete.
    if (window_ || isComponentComplete()) sync();
  }
  Q_EMIT sceneChanged();
}

void SceneView::setSceneHandle(SceneHandle* handle) {
  if (handle == handle_) return;
  QObject::disconnect(handleConnection_);
  handle_ = handle;
  if (handle) {
    handleConnection_ = connect(handle, &SceneHandle::sceneChanged, this,
                                [this] { SetScene(handle_ ? handle_->GetScene() : nullptr); });
    // Qt clears a QPointer before it emits destroyed, so handle_ normally reads null here. A
    // handle that was already replaced by another live one leaves the current scene alone.
    connect(handle, &QObject::destroyed, this, [this, handle] {
      if (handle_ == nullptr || handle_ == handle) SetScene(nullptr);
    });
  }
  SetScene(handle ? handle->GetScene() : nullptr);
}

// Without a window the scheduler is only remembered; ConnectWindow passes it on later, and again
// at each change of window.
void SceneView::DriveFrames(Platform::QtScheduler* scheduler) {
  scheduler_ = scheduler;
  if (scheduler_ && window_) scheduler_->DriveFramesFrom(window_);
}

void SceneView::setInteractive(bool on) {
  if (on == interactive_) return;
  interactive_ = on;
  if (!on && scene_) scene_->GetTouch().CancelAll();
  // With no button held, the rest of a drag in progress is ignored, even if input is switched on
  // again before the release.
  heldButtons_ = {};
  Q_EMIT interactiveChanged();
}

void SceneView::setFollowWindowColor(bool on) {
  if (on == followWindowColor_) return;
  followWindowColor_ = on;
  // Forgetting the last colour forces a write on the next apply. Switching off leaves the window
  // in the colour it has.
  windowColor_ = QColor();
  ApplyWindowColor();
  Q_EMIT followWindowColorChanged();
}

void SceneView::componentComplete() {
  QQuickItem::componentComplete();
  EnsureViewport();
  sync();
}

void SceneView::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickItem::itemChange(change, data);
  if (change == ItemSceneChange) ConnectWindow(data.window);
}

// Also runs with null when the item leaves its window, which then just drops the connections. The
// cached colour belongs to the old window, so it is reset to make the new one receive its own.
void SceneView::ConnectWindow(QQuickWindow* window) {
  QObject::disconnect(windowConnection_);
  QObject::disconnect(swapConnection_);
  window_ = window;
  windowColor_ = QColor();
  if (!window) return;
  EnsureViewport();
  windowConnection_ =
      connect(window, &QQuickWindow::afterAnimating, this, [this] { OnWindowFrame(); });
  // Picking trees are built once the first frame with models is on screen, after what was
  // queued with that frame (a grab of it, input), so that nothing waits for their threads.
  swapConnection_ = connect(
      window, &QQuickWindow::frameSwapped, this,
      [this] {
        // Frames swapped while nothing is mirrored keep the connection alive, so an empty window
        // does not use up this one-time start.
        if (!mirror_ || mirror_->GetStats().geometries == 0) return;
        QObject::disconnect(swapConnection_);
        QTimer::singleShot(0, this, [] { BvhJob::StartQueued(); });
      },
      Qt::QueuedConnection);
  if (scheduler_) scheduler_->DriveFramesFrom(window);
  UpdateScreen();
  sync();
}

// Called on afterAnimating, before Qt synchronises its scene graph, so what is mirrored here still
// reaches the frame about to be drawn.
void SceneView::OnWindowFrame() {
  // Scenes that tick have been mirrored after their frame; others are mirrored here.
  if (!tickedSinceWindowFrame_) sync();
  tickedSinceWindowFrame_ = false;
}

void SceneView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  if (viewport_) viewport_->setSize(newGeometry.size());
  if (mirror_) {
    mirror_->SetViewportSize(static_cast<float>(newGeometry.width()),
                             static_cast<float>(newGeometry.height()));
  }
  UpdateScreen();
  // A resize before the viewport exists does not create it; EnsureViewport reads the current size
  // when it does.
  if (scene_ && mirror_) sync();
}

void SceneView::UpdateScreen() {
  // An item without area leaves the scene with the last screen it was given.
  if (!scene_ || width() <= 0 || height() <= 0) return;
  float dpi = 160;
  if (window_ && window_->screen())
    dpi = static_cast<float>(window_->screen()->logicalDotsPerInch());
  scene_->SetScreen(static_cast<float>(width()), static_cast<float>(height()), dpi);
}

void SceneView::sync() {
  if (!mirror_ && !EnsureViewport()) return;
  mirror_->Sync();
  ++syncs_;
  // A label made or changed inside a window frame is marked for update there too, which
  // the frame consumes before the label has its nodes: mirror again between frames, and
  // ask for the frame that draws it, until every label is in.
  if (mirror_->LabelsPending() && !labelSyncQueued_) {
    labelSyncQueued_ = true;
    QTimer::singleShot(0, this, [this] {
      // Cleared before the nested sync so that labels still pending can queue another round; the
      // flag keeps at most one round waiting.
      labelSyncQueued_ = false;
      sync();
      if (window_) window_->update();
    });
  }
  ApplyWindowColor();
  Q_EMIT synced();
}

void SceneView::ApplyWindowColor() {
  if (!followWindowColor_ || !window_ || !scene_) return;
  const Camera* camera = scene_->MainCamera();
  if (!camera) return;
  const Color& c = camera->BackgroundColor();
  // The camera's alpha is dropped: a background of alpha 0 still gives an opaque window.
  const QColor color = QColor::fromRgbF(c.r, c.g, c.b, 1);
  if (color == windowColor_) return;
  windowColor_ = color;
  window_->setColor(color);
}

// --- input -------------------------------------------------------------------------------

Vec2 SceneView::ToScreen(const QPointF& p) const {
  // Qt's y runs down from the top, the engine's up from the bottom: in an item 200 high, y 20
  // becomes 180.
  return {static_cast<float>(p.x()), static_cast<float>(height() - p.y())};
}

bool SceneView::AcceptsInput() const {
  return interactive_ && scene_ != nullptr;
}

void SceneView::touchEvent(QTouchEvent* event) {
  if (!AcceptsInput()) {
    event->ignore();
    return;
  }
  Touch& touch = scene_->GetTouch();
  if (event->type() == QEvent::TouchCancel) {
    touch.CancelAll();
    event->accept();
    return;
  }
  // One event carries every finger, and the point id tells them apart across events. Stationary
  // points fall to the default, as they have nothing new to report.
  for (const QEventPoint& point : event->points()) {
    const Vec2 position = ToScreen(point.position());
    switch (point.state()) {
      case QEventPoint::Pressed:
        touch.FingerDown(point.id(), position);
        break;
      case QEventPoint::Updated:
        touch.FingerMove(point.id(), position);
        break;
      case QEventPoint::Released:
        touch.FingerUp(point.id(), position);
        break;
      default:
        break;
    }
  }
  event->accept();
}

// The touch grab was lost, so no release will follow for these fingers.
void SceneView::touchUngrabEvent() {
  if (scene_) scene_->GetTouch().CancelAll();
}

namespace {

// Keeps mouse events that stem from a touch screen or stylus out of the mouse path, so a touch is
// not counted a second time as a mouse finger. An event without a device counts as a mouse.
bool FromTouch(const QMouseEvent* event) {
  const QPointingDevice* device = event->pointingDevice();
  return device && device->type() != QInputDevice::DeviceType::Mouse &&
         device->type() != QInputDevice::DeviceType::TouchPad;
}

std::optional<MouseButton> EngineButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return MouseButton::Left;
    case Qt::RightButton:
      return MouseButton::Right;
    case Qt::MiddleButton:
      return MouseButton::Middle;
    default:
      return std::nullopt;
  }
}

}  // namespace

void SceneView::mousePressEvent(QMouseEvent* event) {
  const auto button = EngineButton(event->button());
  if (!AcceptsInput() || FromTouch(event) || !button) {
    event->ignore();
    return;
  }
  heldButtons_ |= event->button();
  scene_->GetTouch().MousePress(*button, ToScreen(event->position()));
  event->accept();
}

void SceneView::mouseMoveEvent(QMouseEvent* event) {
  if (!AcceptsInput() || FromTouch(event) || !heldButtons_) {
    event->ignore();
    return;
  }
  scene_->GetTouch().MouseMove(ToScreen(event->position()));
  event->accept();
}

// Tests the held button instead of interactive_: setInteractive clears heldButtons_, so only a
// press that was passed on gets its release.
void SceneView::mouseReleaseEvent(QMouseEvent* event) {
  const auto button = EngineButton(event->button());
  if (!scene_ || FromTouch(event) || !button || !(heldButtons_ & event->button())) {
    event->ignore();
    return;
  }
  heldButtons_ &= ~event->button();
  scene_->GetTouch().MouseRelease(*button, ToScreen(event->position()));
  event->accept();
}

void SceneView::mouseUngrabEvent() {
  if (!scene_) return;
  // Let go of every button still held, where the fingers are now.
  Touch& touch = scene_->GetTouch();
  for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    if (!(heldButtons_ & b)) continue;
    Vec2 at{0};
    for (const Finger* f : touch.Fingers())
      if (f->source == FingerSource::Mouse || f->source == FingerSource::MousePan)
        at = f->screenPosition;
    touch.MouseRelease(*EngineButton(b), at);
  }
  heldButtons_ = {};
}

// Qt reports 120 per notch of a common wheel, so one notch passes 1, a delta of -240 passes -2 and
// a fine-grained 30 passes 0.25. Purely horizontal scrolling has y 0 and is left to other items.
void SceneView::wheelEvent(QWheelEvent* event) {
  const int steps = event->angleDelta().y();
  if (!AcceptsInput() || steps == 0) {
    event->ignore();
    return;
  }
  scene_->GetTouch().Wheel(static_cast<float>(steps) / 120.0f, ToScreen(event->position()));
  event->accept();
}

// Has to run before QML that imports the module is loaded. SceneHandle is registered so that QML
// can pass one along, though it cannot create it.
void RegisterQmlTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  qmlRegisterType<SceneView>("Orvanta.Engine.Quick", 1, 0, "SceneView");
  qmlRegisterUncreatableType<SceneHandle>("Orvanta.Engine.Quick", 1, 0, "SceneHandle",
                                          "SceneHandle comes from C++");
}

}  // namespace Orvanta::Engine::Quick
