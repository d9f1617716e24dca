#pragma once
// SceneView: the QML item that shows an engine Scene through Qt Quick 3D and feeds it
// input. QML: `import Orvanta.Engine.Quick` then `SceneView { scene: controller.scene }`
// where the controller exposes a SceneHandle; C++ may call SetScene directly.
//
// - Rendering: a View3D fills the item; the SceneMirror copies the scene into it after
//   every engine frame (Scene::OnAfterFrame) and, for scenes nobody ticks, once per window
//   frame. The window colour follows the camera background: blending also applies to
//   the alpha channel, so a half-transparent model would otherwise let another colour through.
// - Frames: the scene's own scheduler ticks it. DriveFrames(scheduler) makes a QtScheduler
//   tick on this item's window, so per-frame engine work lands in the frame being drawn.
// - Input: touch points go to the scene's Touch layer as fingers; on the desktop the left
//   mouse button drags one finger, the right or middle button a two-finger pan, and the
//   wheel pinches. Positions become pixels from the item's bottom left, and the scene's
//   screen is the item's size.
#include <QPointer>
#include <QQuickItem>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>

#include "core/rx/subscription.h"
#include "engine/quick/scene_mirror.h"

class QQmlEngine;

namespace Orvanta::Platform {
class QtScheduler;
}

namespace Orvanta::Engine::Quick {

// A QObject face for a Scene owned elsewhere, so that QML can hand it to a SceneView.
// Destroying the handle takes the scene out of every view that shows it.
class SceneHandle : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("SceneHandle comes from C++")

 public:
  explicit SceneHandle(Scene* scene = nullptr, QObject* parent = nullptr)
      : QObject(parent), scene_(scene) {}
  Scene* GetScene() const { return scene_; }
  void SetScene(Scene* scene);

 Q_SIGNALS:
  void sceneChanged();

 private:
  Scene* scene_;
};

class SceneView : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Orvanta::Engine::Quick::SceneHandle* scene READ sceneHandle WRITE setSceneHandle NOTIFY
                 sceneChanged)
  Q_PROPERTY(bool interactive READ interactive WRITE setInteractive NOTIFY interactiveChanged)
  Q_PROPERTY(bool followWindowColor READ followWindowColor WRITE setFollowWindowColor NOTIFY
                 followWindowColorChanged)

 public:
  explicit SceneView(QQuickItem* parent = nullptr);
  ~SceneView() override;

  // The scene shown (not owned). Set nullptr before the scene goes away, or hand it in
  // through a SceneHandle.
  void SetScene(Scene* scene);
  Scene* GetScene() const { return scene_; }
  // Ticks `scheduler`'s frames from this item's window (now, or once it has one).
  void DriveFrames(Platform::QtScheduler* scheduler);

  SceneHandle* sceneHandle() const { return handle_; }
  void setSceneHandle(SceneHandle* handle);
  bool interactive() const { return interactive_; }
  void setInteractive(bool on);
  bool followWindowColor() const { return followWindowColor_; }
  void setFollowWindowColor(bool on);

  // Mirrors the scene now (normally automatic).
  Q_INVOKABLE void sync();
  const SceneMirror::Stats& Stats() const;
  uint64_t SyncCount() const { return syncs_; }
  // The View3D (nullptr until the item is in a QML engine or a window).
  QQuickItem* Viewport() const { return viewport_; }

 Q_SIGNALS:
  void sceneChanged();
  void interactiveChanged();
  void followWindowColorChanged();
  void synced();

 protected:
  void componentComplete() override;
  void itemChange(ItemChange change, const ItemChangeData& data) override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void touchEvent(QTouchEvent* event) override;
  void touchUngrabEvent() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseUngrabEvent() override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  bool EnsureViewport();
  void ConnectWindow(QQuickWindow* window);
  void UpdateScreen();
  void OnWindowFrame();
  void OnFrameShown(uint64_t frame);
  void ApplyWindowColor();
  Vec2 ToScreen(const QPointF& itemPoint) const;
  bool AcceptsInput() const;

  Scene* scene_ = nullptr;
  QPointer<SceneHandle> handle_;
  QMetaObject::Connection handleConnection_;
  QMetaObject::Connection windowConnection_;
  QMetaObject::Connection restartConnection_;
  QMetaObject::Connection swapConnection_;
  QMetaObject::Connection syncedConnection_;
  // Qt's syncs of the window so far, counted on its render thread: a frame is swapped
  // after its own sync and before the next.
  std::shared_ptr<std::atomic<uint64_t>> qtSyncs_ = std::make_shared<std::atomic<uint64_t>>(0);
  // The first of Qt's syncs to take in meshes that wait for their picking trees.
  uint64_t treesFromSync_ = std::numeric_limits<uint64_t>::max();
  QPointer<QQuickWindow> window_;
  QQuickItem* viewport_ = nullptr;
  std::unique_ptr<QQmlEngine> ownEngine_;
  std::unique_ptr<SceneMirror> mirror_;
  Rx::Subscription afterFrame_;
  Platform::QtScheduler* scheduler_ = nullptr;
  bool interactive_ = true;
  bool followWindowColor_ = true;
  bool tickedSinceWindowFrame_ = false;
  bool labelSyncQueued_ = false;
  Qt::MouseButtons heldButtons_;
  uint64_t syncs_ = 0;
  QColor windowColor_;
};

// Registers SceneView and SceneHandle as "Orvanta.Engine.Quick" 1.0 (once per process).
void RegisterQmlTypes();

}  // namespace Orvanta::Engine::Quick
