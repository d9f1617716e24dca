#pragma once
// The vertex and index bytes of a Qt Quick 3D geometry are needed only until Qt has uploaded
// them; Qt keeps two references (the geometry's own and its render node's) for the life of
// the geometry. These helpers let a geometry that can rebuild its bytes drop both once the
// upload is done, and tell when Qt would need them again. They reach into Qt Quick 3D 6.4's
// private classes, in this one place.
#include <memory>

class QQuick3DGeometry;
class QSSGRenderGraphObject;

namespace Orvanta::Engine::Quick {

// Called from the geometry's updateSpatialNode (the scene graph's sync).
namespace UploadedBytes {
// Whether Qt holds an uploaded mesh of `node` at its current generation.
bool Uploaded(QQuick3DGeometry& geometry, QSSGRenderGraphObject* node);
// Whether the geometry's own reference holds bytes (it does after setVertexData).
bool Held(QQuick3DGeometry& geometry);
// Whether the render node still holds them (until they are uploaded).
bool NodeHolds(QSSGRenderGraphObject* node);
// Drops the geometry's own reference without marking the geometry changed.
void DropOwn(QQuick3DGeometry& geometry);
}  // namespace UploadedBytes

// Drops the render node's reference once Qt has copied the bytes out for upload, on the
// render thread right after the frame that uploads them (before its draw, which is when the
// memory peaks), and never while the node may be gone.
class NodeBytesRelease {
 public:
  NodeBytesRelease();
  ~NodeBytesRelease();
  NodeBytesRelease(const NodeBytesRelease&) = delete;
  NodeBytesRelease& operator=(const NodeBytesRelease&) = delete;

  // From updateSpatialNode: `node` now holds the bytes of `geometry`.
  void Watch(QQuick3DGeometry& geometry, QSSGRenderGraphObject* node);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace Orvanta::Engine::Quick
