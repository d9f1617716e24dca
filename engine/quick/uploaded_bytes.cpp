/*
 * Decides from Qt's custom mesh map whether a node's bytes are uploaded, and clears the arrays
 * that are then no longer needed. The helpers keep no state and act on the geometry or node they
 * are given. NodeBytesRelease shares a mutex-guarded State with two window callbacks: Watch arms
 * it during the sync, afterRendering empties the node's arrays once the upload shows in the map,
 * and sceneGraphInvalidated disarms it without touching the node.
 */
#include "engine/quick/uploaded_bytes.h"

#include <QtQuick3D/private/qquick3dgeometry_p.h>
#include <QtQuick3D/private/qquick3dobject_p.h>
#include <QtQuick3D/private/qquick3dscenemanager_p.h>
#include <QtQuick3DRuntimeRender/private/qssgrenderbuffermanager_p.h>
#include <QtQuick3DRuntimeRender/private/qssgrendercontextcore_p.h>
#include <QtQuick3DRuntimeRender/private/qssgrendergeometry_p.h>
#include <QQuickWindow>
#include <mutex>

namespace Orvanta::Engine::Quick {
namespace {

QQuick3DGeometryPrivate& Private(QQuick3DGeometry& geometry) {
  return *static_cast<QQuick3DGeometryPrivate*>(QQuick3DObjectPrivate::get(&geometry));
}

QSSGRenderContextInterface* ContextOf(QQuick3DGeometry& geometry) {
  QQuick3DSceneManager* manager = Private(geometry).sceneManager;
  return manager ? manager->rci : nullptr;
}

// An entry for the node is not enough, because it may stem from earlier data: with an entry at
// generation 3 and the node at 4 the result is false, and the bytes are still needed.
bool InManager(QSSGRenderContextInterface* context, QSSGRenderGeometry* node) {
  if (!context || !node) return false;
  const auto& meshes = context->bufferManager()->getCustomMeshMap();
  const auto it = meshes.constFind(node);
  return it != meshes.cend() && it->mesh && it->generationId == node->generationId();
}

}  // namespace

bool UploadedBytes::Uploaded(QQuick3DGeometry& geometry, QSSGRenderGraphObject* node) {
  return InManager(ContextOf(geometry), static_cast<QSSGRenderGeometry*>(node));
}

bool UploadedBytes::Held(QQuick3DGeometry& geometry) {
  const QQuick3DGeometryPrivate& d = Private(geometry);
  return !d.m_vertexBuffer.isEmpty() || !d.m_indexBuffer.isEmpty();
}

bool UploadedBytes::NodeHolds(QSSGRenderGraphObject* node) {
  const auto* geometry = static_cast<const QSSGRenderGeometry*>(node);
  return geometry && (!geometry->vertexBuffer().isEmpty() || !geometry->indexBuffer().isEmpty());
}

void UploadedBytes::DropOwn(QQuick3DGeometry& geometry) {
  QQuick3DGeometryPrivate& d = Private(geometry);
  // QByteArray shares its data, so this frees memory only when no other copy, such as the render
  // node's, still refers to it.
  d.m_vertexBuffer = QByteArray();
  d.m_indexBuffer = QByteArray();
}

// Held by shared_ptr and captured by both callbacks, so the mutex outlives a NodeBytesRelease
// destroyed while a callback is running.
struct NodeBytesRelease::State {
  std::mutex mutex;
  QSSGRenderGeometry* node = nullptr;  // holds bytes still to drop
  QSSGRenderContextInterface* context = nullptr;
  QQuickWindow* window = nullptr;
  QMetaObject::Connection connection, invalidated;
};

NodeBytesRelease::NodeBytesRelease() : state_(std::make_shared<State>()) {}

NodeBytesRelease::~NodeBytesRelease() {
  // Waits for a callback in progress; one that starts later finds a null node and does nothing.
  std::lock_guard lock(state_->mutex);
  state_->node = nullptr;
  QObject::disconnect(state_->connection);
  QObject::disconnect(state_->invalidated);
}

void NodeBytesRelease::Watch(QQuick3DGeometry& geometry, QSSGRenderGraphObject* node) {
  QQuick3DSceneManager* manager = Private(geometry).sceneManager;
  QQuickWindow* window = manager ? manager->window() : nullptr;
  std::lock_guard lock(state_->mutex);
  state_->node = static_cast<QSSGRenderGeometry*>(node);
  state_->context = manager ? manager->rci : nullptr;
  // Node and context are refreshed on each call, but connections are made only for a new window,
  // so repeated calls do not stack callbacks.
  if (window == state_->window) return;
  QObject::disconnect(state_->connection);
  QObject::disconnect(state_->invalidated);
  state_->window = window;
  if (!window) return;
  // With the scene graph go the node and Qt's buffer manager.
  state_->invalidated = QObject::connect(
      window, &QQuickWindow::sceneGraphInvalidated, window,
      [state = state_] {
        std::lock_guard inner(state->mutex);
        state->node = nullptr;
        state->context = nullptr;
      },
      Qt::DirectConnection);
  // Render nodes change only in the sync, never between it and afterRendering.
  state_->connection = QObject::connect(
      window, &QQuickWindow::afterRendering, window,
      [state = state_] {
        std::lock_guard inner(state->mutex);
        // Without a current mesh in the map the node stays armed, and the next rendered frame
        // tries again.
        if (!state->node || !InManager(state->context, state->node)) return;
        state->node->vertexBuffer() = QByteArray();
        state->node->indexBuffer() = QByteArray();
        state->node = nullptr;
      },
      Qt::DirectConnection);
}

}  // namespace Orvanta::Engine::Quick
