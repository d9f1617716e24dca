#pragma once
// Qt Quick 3D geometry built from an engine Mesh: positions and normals mirrored into Qt's
// right-handed frame, colours packed into two floats (four for lines), 32-bit indices with the
// triangle winding reversed so that Qt's front faces are the engine's front faces, and optional
// planar texture coordinates (for the face material's border).
#include <QQuick3DGeometry>
#include <cstdint>

#include "engine/mesh.h"

namespace Orvanta::Engine::Quick {

class MeshGeometry : public QQuick3DGeometry {
  Q_OBJECT

 public:
  explicit MeshGeometry(QQuick3DObject* parent = nullptr) : QQuick3DGeometry(parent) {}

  // Rebuilds every buffer from `mesh`. With `withUv`, each vertex gets (u, v) from its
  // position across the two largest extents of the mesh bounds.
  void Build(const Mesh& mesh, bool withUv);

  bool HasColors() const { return hasColors_; }
  bool IsLines() const { return lines_; }
  // For the outline shell: whether front faces (by winding) face away from the mesh centre
  // and whether the normals point outwards, judged from the signed volume.
  bool FrontFacesOutward() const { return frontOutward_; }
  bool NormalsOutward() const { return normalsOutward_; }
  // Every edge of the triangles is shared by exactly one other, oppositely wound triangle:
  // a closed surface with one consistent winding (by vertex index; a probabilistic test
  // that is exact for closed meshes and wrong for an open one only by a 64-bit collision).
  bool IsClosed() const { return closed_; }
  // Closed, and each of its connected shells winds the way the whole does: from outside,
  // only faces on the front side (by winding, as FrontFacesOutward says) can be seen.
  bool ShellsAgree() const { return shellsAgree_; }
  uint64_t BuildCount() const { return builds_; }

 private:
  bool hasColors_ = false;
  bool lines_ = false;
  bool frontOutward_ = true;
  bool normalsOutward_ = true;
  bool closed_ = false;
  bool shellsAgree_ = false;
  uint64_t builds_ = 0;
};

}  // namespace Orvanta::Engine::Quick
