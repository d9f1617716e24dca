#pragma once
// Qt Quick 3D geometry built from an engine Mesh: positions and normals mirrored into Qt's
// right-handed frame, each triangle vertex's normal and colour packed into the three floats of
// the tangent attribute (lines: four floats of colour), 32-bit indices with the triangle
// winding reversed so that Qt's front faces are the engine's front faces, and optional planar
// texture coordinates (for the face material's border).
#include <QQuick3DGeometry>
#include <cstdint>
#include <memory>

#include "engine/mesh.h"

namespace Orvanta::Engine::Quick {

class NodeBytesRelease;

class MeshGeometry : public QQuick3DGeometry {
  Q_OBJECT

 public:
  explicit MeshGeometry(QQuick3DObject* parent = nullptr);
  ~MeshGeometry() override;

  // Rebuilds every buffer from `mesh`. With `withUv`, each vertex gets (u, v) from its
  // position across the two largest extents of the mesh bounds.
  void Build(const Mesh& mesh, bool withUv);
  // Makes the bytes of `mesh` (without texture coordinates) on the calling thread, for the
  // first Build on it while it keeps its stamp: a large mesh is converted beside whatever
  // the GUI thread does meanwhile. Bytes no Build takes are dropped by the next call here
  // or Build after their mesh is gone.
  static void PrepareAhead(const std::shared_ptr<const Mesh>& mesh);
  // The buffers of one mesh and what they say of its shape (defined where they are made).
  struct Bytes;
  // The mesh of the last Build, kept alive by the caller. With one, the buffers are kept
  // only until Qt has uploaded them (vertexData() is empty then) and are built again from
  // the mesh whenever Qt needs them anew; without one they stay.
  void SetSource(std::weak_ptr<const Mesh> mesh) { source_ = std::move(mesh); }
  // Its own reference to the bytes is gone: the next sync checks that Qt still has them
  // uploaded (Qt lets go of a mesh no model drew in a frame). Call update() each frame
  // a model using it may be drawn again.
  bool BytesDropped() const { return ownDropped_; }

  bool HasColors() const { return shape_.hasColors; }
  bool IsLines() const { return shape_.lines; }
  // For the outline shell: whether front faces (by winding) face away from the mesh centre
  // and whether the normals point outwards, judged from the signed volume.
  bool FrontFacesOutward() const { return shape_.frontOutward; }
  bool NormalsOutward() const { return shape_.normalsOutward; }
  // Every edge of the triangles is shared by exactly one other, oppositely wound triangle:
  // a closed surface with one consistent winding (by vertex index; a probabilistic test
  // that is exact for closed meshes and wrong for an open one only by a 64-bit collision).
  bool IsClosed() const { return shape_.closed; }
  // Closed, and each of its connected shells winds the way the whole does: from outside,
  // only faces on the front side (by winding, as FrontFacesOutward says) can be seen.
  bool ShellsAgree() const { return shape_.shellsAgree; }
  uint64_t BuildCount() const { return builds_; }

 protected:
  QSSGRenderGraphObject* updateSpatialNode(QSSGRenderGraphObject* node) override;

 private:
  static std::shared_ptr<const Bytes> Compute(const Mesh& mesh, bool withUv);
  static std::shared_ptr<const Bytes> TakeAhead(const Mesh& mesh, bool withUv);
  void Apply(const Bytes& bytes);

  std::weak_ptr<const Mesh> source_;
  bool withUv_ = false;
  bool ownDropped_ = false;  // this object's reference to the bytes is gone
  std::unique_ptr<NodeBytesRelease> release_;
  // What the last bytes say of the mesh (see the accessors).
  struct Shape {
    bool lines = false, hasColors = false;
    bool closed = false, frontOutward = true, shellsAgree = false, normalsOutward = true;
  };
  Shape shape_;
  uint64_t builds_ = 0;
};

}  // namespace Orvanta::Engine::Quick
