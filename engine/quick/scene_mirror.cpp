/*
 * Keeps a retained tree of Qt Quick 3D objects in step with an engine scene. Each Sync rebuilds
 * geometries whose mesh changed, walks the node tree from the roots, brings transforms, models,
 * materials and labels up to date, drops mirrors the walk did not reach, and finally copies the
 * main camera to the viewport. Stamps and cached last values keep unchanged properties from being
 * written again. Renderers that use the same mesh share one geometry, counted by its users. A
 * scene must be given through SetScene first, for without one Sync does nothing.
 */
#include "engine/quick/scene_mirror.h"

#include <QColor>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlListReference>
#include <QQuaternion>
#include <QQuick3DObject>
#include <QVector4D>
#include <cmath>
#include <cstring>
#include <string>

#include "core/log/log.h"
#include "engine/camera.h"
#include "engine/mesh_renderer.h"
#include "engine/node.h"
#include "engine/quick/mesh_geometry.h"
#include "engine/scene.h"
#include "engine/text_mesh.h"

namespace Orvanta::Engine::Quick {
namespace {

// Create indexes this table with the integer value of Kind, so the entries must stand in the order
// of that enum.
constexpr const char* kComponentUrls[] = {
    "qrc:/Orvanta/Engine/Quick/qml/MirrorNode.qml",
    "qrc:/Orvanta/Engine/Quick/qml/MirrorModel.qml",
    "qrc:/Orvanta/Engine/Quick/qml/TissueMaterial.qml",
    "qrc:/Orvanta/Engine/Quick/qml/LineMaterial.qml",
    "qrc:/Orvanta/Engine/Quick/qml/OutlineMaterial.qml",
    "qrc:/Orvanta/Engine/Quick/qml/FaceMaterial.qml",
    "qrc:/Orvanta/Engine/Quick/qml/Label3D.qml",
};

// Entry i belongs to clipPlanes[i] of the material state and to entry i of kPlaneFlag. The names
// are properties written to both the surface and the outline materials, so renaming one means
// changing those materials too.
constexpr const char* kPlaneVector[kClipPlaneCount] = {
    "clipPlane",      "clipPlaneTop",   "clipPlaneBottom", "clipPlaneLeft",
    "clipPlaneRight", "clipPlaneFront", "clipPlaneBack",
};
constexpr const char* kPlaneFlag[kClipPlaneCount] = {
    "clipPlaneOn",      "clipPlaneTopOn",   "clipPlaneBottomOn", "clipPlaneLeftOn",
    "clipPlaneRightOn", "clipPlaneFrontOn", "clipPlaneBackOn",
};

// Width of a highlighted line mesh, pixels (where the GL draws wide lines).
constexpr float kHighlightLinePixels = 3;

QVector3D ToQt(const Vec3& v) {
  return {v.x, v.y, v.z};
}
QVector4D ToQt(const Vec4& v) {
  return {v.x, v.y, v.z, v.w};
}
QVector4D ToQt(const Color& c) {
  return {c.r, c.g, c.b, c.a};
}
// QQuaternion takes the scalar part first. These ToQt overloads change only the type; the change
// of handedness is made beforehand by the Mirror functions.
QQuaternion ToQt(const Quat& q) {
  return {q.w, q.x, q.y, q.z};
}

// Blended models are sorted back to front by Qt; a higher render queue draws later.
float DepthBiasFor(const MaterialState& s) {
  // Example: a blended material two queues above AlphaTest gets -2000 and one a single queue above
  // gets -1000, so the former counts as nearer and draws later. Unblended materials get no bias.
  return s.blend.blended() ? static_cast<float>(RenderQueue::AlphaTest - s.renderQueue) * 1000.0f
                           : 0.0f;
}

// Qt sorts blended models by camera distance plus depthBias. Nested translucency puts every
// far side before every near side (within a queue: less than a queue's step), the far
// sides by their far extent and the near sides by their near extent, so that a shell's far
// side comes before what it holds and its near side after it.
constexpr float kFarSidesFirst = 100.0f;

// Values of Material.CullMode.
constexpr int kCullBack = 1, kCullFront = 2, kCullNone = 3;

// Whether the whole box lies beyond the camera's near plane: then no view ray starts inside
// it, and a closed surface within it shows only the faces that look out.
bool BeyondNearPlane(const Camera* camera, const Bounds& box) {
  // Without a camera the answer is the cautious one: SyncSlot then leaves both sides of an opaque
  // surface drawn.
  if (!camera) return false;
  const Node& node = camera->GetNode();
  const Vec3 forward = node.Forward();
  const Vec3 eye = node.Position();
  // The nearest corner along the view direction.
  const float nearest =
      glm::dot(box.center - eye, forward) - glm::dot(box.extents, glm::abs(forward));
  // The second dot product is half the depth of the box along the view: extents (1, 2, 3) seen
  // along z give 3, so a centre 10 ahead has its nearest point at 7. The small relative and
  // absolute margins make a box that just touches the near plane count as not beyond it.
  return nearest > camera->NearClipPlane() * 1.001f + 1e-6f;
}

// One enabled plane is enough to rule out culling of hidden faces in SyncSlot, since a cut can
// open the view onto the inside of the surface.
bool AnyClipPlane(const MaterialState& s) {
  for (const ClipPlaneState& plane : s.clipPlanes)
    if (plane.enabled) return true;
  return false;
}

}  // namespace

SceneMirror::SceneMirror(QQmlEngine& engine, QObject& viewport)
    : engine_(engine), viewport_(viewport) {
  sceneRoot_ = viewport_.property("scene").value<QQuick3DObject*>();
  if (!sceneRoot_) Log::Error("SceneMirror: the viewport has no scene node");
  // root_ is still null during this call, so Create makes the scene node the owner. If the object
  // cannot be made, root_ stays null and Sync returns at once.
  root_ = qobject_cast<QQuick3DObject*>(Create(Kind::Node, sceneRoot_));
  stats_.nodes = 0;
}

SceneMirror::~SceneMirror() {
  // Must come before root_ is deleted: mirrors and geometries are QObject children of root_, which
  // would delete them first and leave the maps with dangling pointers for Clear to delete again.
  Clear();
  delete root_;
}

template <class T>
void SceneMirror::Write(QObject* object, const char* name, const T& value) {
  // A null object is accepted, so callers need not test whether a material could be created.
  if (!object) return;
  ++stats_.materialWrites;
  // setProperty returns false for a name the object does not declare, which turns a mismatch
  // between these strings and the QML types into a log entry. The write is counted either way.
  if (!object->setProperty(name, QVariant::fromValue(value))) {
    Log::Error(std::string("SceneMirror: no property ") + name + " on " +
               object->metaObject()->className());
  }
}

QObject* SceneMirror::Create(Kind kind, QQuick3DObject* parent) {
  auto& component = components_[static_cast<int>(kind)];
  // Each kind is compiled once, on first use, and kept. A component that failed to load is kept as
  // well, so later calls log its error again and return null.
  if (!component) {
    component = std::make_unique<QQmlComponent>(
        &engine_, QUrl(kComponentUrls[static_cast<int>(kind)]), QQmlComponent::PreferSynchronous);
  }
  if (component->isError()) {
    Log::Error("SceneMirror: " + component->errorString().toStdString());
    return nullptr;
  }
  // Creation is split in two so that owner and parent item are set before completeCreate finishes
  // the object; it then completes in its place in the scene.
  QObject* object = component->beginCreate(engine_.rootContext());
  if (!object) {
    Log::Error("SceneMirror: " + component->errorString().toStdString());
    return nullptr;
  }
  // Ownership stays flat under the mirror root (explicit deletes); the scene hierarchy is
  // the parent item.
  object->setParent(root_ ? static_cast<QObject*>(root_) : static_cast<QObject*>(sceneRoot_));
  if (auto* item = qobject_cast<QQuick3DObject*>(object)) item->setParentItem(parent);
  component->completeCreate();
  ++stats_.created;
  return object;
}

void SceneMirror::Destroy(QObject* object) {
  if (!object) return;
  ++stats_.destroyed;
  // Deletion is immediate and takes the object's QObject children along, so callers clear or erase
  // the pointers they hold, including those to materials owned by a model.
  delete object;
}

void SceneMirror::SetScene(Scene* scene) {
  if (scene == scene_) return;
  // The old mirrors go before the pointer changes, and the camera cache is reset so that nothing
  // of the new scene's camera is compared with the old one's.
  Clear();
  scene_ = scene;
  camera_ = CameraCache{};
}

void SceneMirror::SetViewportSize(float width, float height) {
  // At least one pixel each way: SyncCamera derives the orthographic magnification from the
  // height, and a zero height would make it zero.
  viewportWidth_ = std::max(width, 1.0f);
  viewportHeight_ = std::max(height, 1.0f);
}

// True while some mirrored mesh that is still alive reports its tree as pending; geometries whose
// mesh is gone are passed over.
bool SceneMirror::AwaitsPickingTrees() const {
  for (const auto& [key, entry] : geometries_) {
    const auto mesh = entry.mesh.lock();
    if (mesh && mesh->BvhPending()) return true;
  }
  return false;
}

void SceneMirror::Clear() {
  // Mirrors first, because dropping them releases their geometries by count and removes those that
  // lose their last user. The second loop destroys what is left.
  for (auto& [id, mirror] : nodes_) DropMirror(mirror);
  nodes_.clear();
  for (auto& [key, entry] : geometries_) Destroy(entry.geometry);
  geometries_.clear();
  stats_.nodes = stats_.models = stats_.outlines = stats_.geometries = stats_.labels = 0;
}

void SceneMirror::Sync() {
  if (!scene_ || !root_) return;
  // Visit stamps each mirror it reaches with this number, and the sweep below takes an older
  // number to mean that the node has left the scene.
  ++serial_;
  // Has to run before the walk: SyncRenderer compares build counts, and so picks up a rebuilt
  // geometry's new winding and closedness in the same Sync.
  RefreshGeometries();
  for (Node* root : scene_->Roots()) Visit(*root, root_, false);
  for (auto it = nodes_.begin(); it != nodes_.end();) {
    if (it->second.seen == serial_) {
      ++it;
      continue;
    }
    // Ownership is flat under root_, so deleting the mirror of a parent leaves its children's
    // mirrors alive. Each is deleted in its own turn, and the order of the map does not matter.
    DropMirror(it->second);
    it = nodes_.erase(it);
  }
  SyncCamera();
  if (mayDrawAgain_) {
    // A model shown again or made anew may draw a mesh Qt let go of: let each geometry
    // without bytes check in the coming sync (any other sync would redraw the view).
    for (auto& [key, entry] : geometries_)
      if (entry.geometry->BytesDropped()) entry.geometry->update();
    mayDrawAgain_ = false;
  }
}

void SceneMirror::GraphicsRestarted() {
  // Only sets the flag; the next Sync with a scene asks the geometries that no longer hold their
  // bytes to check themselves.
  mayDrawAgain_ = true;
}

void SceneMirror::DropSubtree(Node& node) {
  // A node without a mirror is no reason to stop, since its children are searched all the same.
  auto it = nodes_.find(node.Id());
  if (it != nodes_.end()) {
    DropMirror(it->second);
    nodes_.erase(it);
  }
  for (Node* child : node.Children()) DropSubtree(*child);
}

void SceneMirror::DropMirror(NodeMirror& mirror) {
  // Releases the renderer's models and its share of the geometry. The map entry itself is left to
  // the caller, which erases it or, in Clear, empties the whole map.
  DropRenderer(mirror);
  if (mirror.label) {
    Destroy(mirror.label->label);
    mirror.label.reset();
    --stats_.labels;
  }
  Destroy(mirror.object);
  mirror.object = nullptr;
  --stats_.nodes;
}

void SceneMirror::Visit(Node& node, QQuick3DObject* parent, bool parentFresh) {
  // A destroyed node is left unstamped and its children are not visited from here, so the sweep in
  // Sync removes its mirror.
  if (node.IsDestroyed()) return;
  if (parentFresh) {
    // Qt Quick 3D 6.4 loses a node moved under a parent made in the same frame (it keeps
    // drawing it under the old one); a subtree made afresh there is drawn right.
    auto found = nodes_.find(node.Id());
    // The drop has to precede try_emplace: the node then counts as inserted, and that passes
    // parentFresh on to its own children.
    if (found != nodes_.end() && found->second.parent != parent) DropSubtree(node);
  }
  auto [it, inserted] = nodes_.try_emplace(node.Id());
  NodeMirror& m = it->second;
  if (inserted) {
    m.object = qobject_cast<QQuick3DObject*>(Create(Kind::Node, parent));
    m.parent = parent;
    m.transformStamp = 0;
    // The state a new object starts with, so an inactive node differs from it below and gets its
    // visible property written.
    m.visible = true;
    ++stats_.nodes;
  }
  m.seen = serial_;
  if (!m.object) return;
  if (m.parent != parent) {
    m.object->setParentItem(parent);
    m.parent = parent;
  }
  // Position and rotation are mirrored into Qt's frame, while scale goes over unchanged because
  // mirroring an axis does not alter the factors along the axes.
  if (inserted || m.transformStamp != node.TransformStamp()) {
    m.transformStamp = node.TransformStamp();
    Write(m.object, "position", ToQt(MirrorPoint(node.LocalPosition())));
    Write(m.object, "rotation", ToQt(MirrorRotation(node.LocalRotation())));
    Write(m.object, "scale", ToQt(node.LocalScale()));
  }
  // The node's own flag is enough, as hiding a node in Qt hides the items below it too. Being
  // shown again sets mayDrawAgain_, since Qt may have let go of the mesh meanwhile.
  if (m.visible != node.ActiveSelf()) {
    m.visible = node.ActiveSelf();
    mayDrawAgain_ = mayDrawAgain_ || m.visible;
    Write(m.object, "visible", m.visible);
  }
  SyncRenderer(node.GetComponent<MeshRenderer>(), m);
  SyncLabel(node.GetComponent<TextMesh>(), m);
  for (Node* child : node.Children()) Visit(*child, m.object, inserted);
}

// --- geometry ----------------------------------------------------------------------------

MeshGeometry* SceneMirror::AcquireGeometry(const std::shared_ptr<Mesh>& mesh, bool withUv) {
  // The same mesh with and without texture coordinates gives two keys and two sets of buffers.
  const GeometryKey key{mesh.get(), withUv};
  auto it = geometries_.find(key);
  // An address alone does not identify a mesh, as a new one may be allocated where an old one was
  // freed; the weak pointer tells them apart.
  if (it != geometries_.end() && it->second.mesh.lock() != mesh) {
    // A new mesh at the address of a released one.
    Destroy(it->second.geometry);
    geometries_.erase(it);
    it = geometries_.end();
    --stats_.geometries;
  }
  if (it == geometries_.end()) {
    auto* geometry = new MeshGeometry();
    geometry->setParent(root_);
    geometry->setParentItem(root_);
    ++stats_.created;
    geometry->Build(*mesh, withUv);
    geometry->SetSource(mesh);
    ++stats_.geometryBuilds;
    it = geometries_.emplace(key, GeometryEntry{mesh, geometry, mesh->Stamp(), 0}).first;
    ++stats_.geometries;
  }
  // Each call adds one user and has to be matched by one ReleaseGeometry with the same key.
  ++it->second.users;
  return it->second.geometry;
}

void SceneMirror::ReleaseGeometry(const GeometryKey& key) {
  auto it = geometries_.find(key);
  if (it == geometries_.end()) return;
  // Destroys the geometry with its last user; an unknown key is ignored above.
  if (--it->second.users > 0) return;
  Destroy(it->second.geometry);
  geometries_.erase(it);
  --stats_.geometries;
}

void SceneMirror::RefreshGeometries() {
  for (auto& [key, entry] : geometries_) {
    auto mesh = entry.mesh.lock();
    // A mesh that is gone has nothing to rebuild from, so its entry is skipped. A changed stamp
    // means the mesh was edited in place, and the same geometry object is refilled for its users.
    if (!mesh || mesh->Stamp() == entry.stamp) continue;
    entry.stamp = mesh->Stamp();
    entry.geometry->Build(*mesh, key.second);
    ++stats_.geometryBuilds;
  }
}

// --- renderers ---------------------------------------------------------------------------

void SceneMirror::DropBackModel(Slot& slot) {
  if (!slot.backModel) return;
  Destroy(slot.backModel);  // owns its material
  slot.backModel = nullptr;
  slot.backMaterial = nullptr;
}

void SceneMirror::DropSlot(Slot& slot) {
  // The back model is not part of the model count, so dropping it changes no statistic. The
  // written flags are left alone here; SyncSlot resets them when it makes a new model.
  DropBackModel(slot);
  if (slot.outlineModel) {
    Destroy(slot.outlineModel);  // owns its material
    slot.outlineModel = nullptr;
    slot.outlineMaterial = nullptr;
    --stats_.outlines;
  }
  if (slot.model) {
    Destroy(slot.model);
    slot.model = nullptr;
    slot.material = nullptr;
    --stats_.models;
  }
}

void SceneMirror::DropRenderer(NodeMirror& mirror) {
  if (!mirror.renderer) return;
  // Models go before the geometry they draw, because the release may delete it.
  for (Slot& slot : mirror.renderer->materialSlots) DropSlot(slot);
  if (mirror.renderer->geometry) ReleaseGeometry(mirror.renderer->geometryKey);
  mirror.renderer.reset();
}

void SceneMirror::SyncRenderer(MeshRenderer* renderer, NodeMirror& m) {
  const std::shared_ptr<Mesh>* mesh = renderer ? &renderer->GetMesh() : nullptr;
  if (!renderer || !*mesh) {
    DropRenderer(m);
    return;
  }
  // A different component on the same node starts from nothing, so no stamps or cached values of
  // the former one are compared with it.
  if (m.renderer && m.renderer->componentId != renderer->Id()) DropRenderer(m);
  if (!m.renderer) {
    m.renderer = std::make_unique<RendererMirror>();
    m.renderer->componentId = renderer->Id();
    m.renderer->node = m.object;
  }
  RendererMirror& r = *m.renderer;

  // The face material needs texture coordinates; any other material does without.
  const auto& materials = renderer->SharedMaterials();
  // One face material is enough to give the shared geometry texture coordinates for all slots of
  // this renderer.
  bool withUv = false;
  for (const auto& material : materials)
    if (material && material->ShaderName() == kFaceShader) withUv = true;
  const GeometryKey key{mesh->get(), withUv};
  if (!r.geometry || r.geometryKey != key) {
    MeshGeometry* geometry = AcquireGeometry(*mesh, withUv);
    if (r.geometry) ReleaseGeometry(r.geometryKey);
    r.geometry = geometry;
    r.geometryKey = key;
    for (Slot& slot : r.materialSlots) {
      if (slot.model) Write(slot.model, "geometry", static_cast<QQuick3DGeometry*>(geometry));
      if (slot.outlineModel) {
        Write(slot.outlineModel, "geometry", static_cast<QQuick3DGeometry*>(geometry));
        slot.outlineWritten = false;
      }
    }
    r.geometryBuild = 0;
  }
  // Outline direction and culling depend on the built geometry.
  bool dirty = false;
  // The count differs after a rebuild in place, which the renderer and material stamps would not
  // reveal. Setting dirty gets past the early return below.
  if (r.geometryBuild != r.geometry->BuildCount()) {
    r.geometryBuild = r.geometry->BuildCount();
    for (Slot& slot : r.materialSlots) slot.outlineWritten = false;
    dirty = true;
  }

  const bool enabled = renderer->Enabled();
  const Bounds worldBounds = renderer->WorldBounds();
  const bool outside = BeyondNearPlane(scene_ ? scene_->MainCamera() : nullptr, worldBounds);
  // Depends on the camera as well as on the renderer, so it is worked out in each Sync: moving the
  // camera into a box must bring the inward faces back.
  if (r.outside != outside) {
    r.outside = outside;
    dirty = true;
  }
  const bool solidCuts = scene_ && scene_->SolidCuts();
  const bool nested = scene_ && scene_->NestedTranslucency();
  if (r.solidCuts != solidCuts || r.nested != nested) {
    r.solidCuts = solidCuts;
    r.nested = nested;
    dirty = true;
  }
  // Nothing to do while the renderer (overrides, slots) and its materials keep their stamps.
  if (!dirty && r.enabled == enabled && r.rendererStamp == renderer->Stamp() &&
      r.materialStamps.size() == materials.size()) {
    bool same = true;
    for (size_t k = 0; k < materials.size() && same; ++k) {
      const Material* material = materials[k].get();
      // The pointer is compared along with the stamp because a different material may happen to
      // carry the same stamp. An empty slot counts as a null pointer with stamp 0.
      same = r.materialStamps[k] == std::make_pair(material, material ? material->Stamp() : 0);
    }
    if (same) return;
  }
  r.rendererStamp = renderer->Stamp();
  r.materialStamps.clear();
  for (const auto& material : materials)
    r.materialStamps.emplace_back(material.get(), material ? material->Stamp() : 0);
  const PropertyValues& overrides = renderer->PropertyOverrides();
  const Topology topology = (*mesh)->GetTopology();
  // Materials A, none, B give a count of 2, with A in slot 0 and B in slot 1. Surplus slots go
  // through DropSlot, since a bare resize would forget their Qt objects and leave them in the
  // scene.
  size_t count = 0;
  for (const auto& material : materials) count += material ? 1 : 0;
  // Empty material slots draw nothing; keep one model per present material.
  while (r.materialSlots.size() > count) {
    DropSlot(r.materialSlots.back());
    r.materialSlots.pop_back();
  }
  r.materialSlots.resize(count);
  size_t i = 0;
  for (const auto& material : materials) {
    if (!material) continue;
    const MaterialState state = ResolveMaterial(*material, overrides, topology);
    SyncSlot(r.materialSlots[i], state, r, enabled, glm::length(worldBounds.extents));
    SyncOutline(r.materialSlots[i], state, r, enabled);
    // Stored only after both calls, because SyncSlot and SyncOutline read slot.state as the values
    // of the previous pass. For the same reason r.enabled is set after the loop.
    r.materialSlots[i].state = state;
    r.materialSlots[i].written = r.materialSlots[i].model != nullptr;
    ++i;
  }
  r.enabled = enabled;
}

void SceneMirror::SyncSlot(Slot& slot, const MaterialState& s, RendererMirror& r, bool enabled,
                           float radius) {
  // Each shader kind has its own material type, so a change of kind rebuilds the models rather
  // than adjusting them.
  if (slot.model && slot.kind != s.kind) DropSlot(slot);
  const bool fresh = !slot.model;
  if (fresh) {
    slot.kind = s.kind;
    slot.written = false;
    slot.outlineWritten = false;
    slot.model = Create(Kind::Model, r.node);
    if (!slot.model) return;
    ++stats_.models;
    const Kind kind = s.kind == ShaderKind::Face   ? Kind::Face
                      : s.kind == ShaderKind::Line ? Kind::Line
                                                   : Kind::Tissue;
    slot.material = Create(kind, qobject_cast<QQuick3DObject*>(slot.model));
    if (slot.material) {
      // Create made root_ the owner; handing the material to its model lets the deletion of the
      // model delete both.
      slot.material->setParent(slot.model);
      QQmlListReference list(slot.model, "materials");
      list.append(slot.material);
    }
    Write(slot.model, "geometry", static_cast<QQuick3DGeometry*>(r.geometry));
  }
  // A translucent tissue draws its far faces with a model of their own, sorted before
  // every near side.
  // Only a closed surface holds anything; an open one keeps the single pass.
  const bool twoPass = s.kind == ShaderKind::Tissue && s.blend.blended() && r.nested &&
                       r.geometry && r.geometry->IsClosed();
  bool backFresh = false;
  if (twoPass && !slot.backModel) {
    slot.backModel = Create(Kind::Model, r.node);
    if (slot.backModel) {
      slot.backMaterial = Create(Kind::Tissue, qobject_cast<QQuick3DObject*>(slot.backModel));
      if (slot.backMaterial) {
        slot.backMaterial->setParent(slot.backModel);
        QQmlListReference list(slot.backModel, "materials");
        list.append(slot.backMaterial);
      }
      Write(slot.backModel, "geometry", static_cast<QQuick3DGeometry*>(r.geometry));
      backFresh = true;
    }
  } else if (!twoPass && slot.backModel) {
    DropBackModel(slot);
  }
  const MaterialState& old = slot.state;
  // A new back material has received nothing yet, so it forces a full write even when the front
  // one is up to date.
  const bool all = !slot.written || backFresh;
  // Values common to both materials go through the write helper. Culling and depth bias differ
  // between the two sides and are written separately.
  std::vector<QObject*> mats{slot.material};
  if (slot.backMaterial) mats.push_back(slot.backMaterial);
  auto write = [&](const char* name, const auto& value) {
    for (QObject* m : mats) Write(m, name, value);
  };
  if (all || r.enabled != enabled) {
    Write(slot.model, "visible", enabled);
    mayDrawAgain_ = mayDrawAgain_ || enabled;
    if (slot.backModel) Write(slot.backModel, "visible", enabled);
  }
  const bool outward = !r.geometry || r.geometry->FrontFacesOutward();
  // An opaque closed surface seen from outside, uncut, hides its inward faces behind its
  // outward ones: not drawing them halves the rasteriser's work and memory, same picture.
  const bool hiddenInside = s.kind == ShaderKind::Tissue && !s.blend.blended() && r.outside &&
                            r.geometry && r.geometry->ShellsAgree() && !AnyClipPlane(s);
  // With outward front faces, two passes give the near model kCullBack and the far model
  // kCullFront; with inward ones the two are swapped. Surfaces that qualify for neither case draw
  // both sides.
  const int cull = twoPass || hiddenInside ? (outward ? kCullBack : kCullFront) : kCullNone;
  if (s.kind == ShaderKind::Tissue && (all || slot.cullMode != cull)) {
    Write(slot.material, "cullMode", cull);
    if (slot.backMaterial) Write(slot.backMaterial, "cullMode", outward ? kCullFront : kCullBack);
    slot.cullMode = cull;
  }
  if (all || old.blend.source != s.blend.source)
    write("sourceBlend", static_cast<int>(s.blend.source));
  if (all || old.blend.destination != s.blend.destination)
    write("destinationBlend", static_cast<int>(s.blend.destination));
  if (all || old.blend.blended() != s.blend.blended()) write("blended", s.blend.blended());
  if (all || old.blend.premultiply != s.blend.premultiply)
    write("premultiply", s.blend.premultiply);
  if (all || old.alpha != s.alpha) write("alpha", static_cast<double>(s.alpha));
  const float bias = DepthBiasFor(s) - (twoPass ? radius : 0.0f);
  if (all || slot.depthBias != bias) {
    Write(slot.model, "depthBias", static_cast<double>(bias));
    slot.depthBias = bias;
  }
  // Example: a shell of radius 5 around a body of radius 1, both 50 away with a queue bias of
  // -1000. The far sides sort at -845 and -849, the near sides at -955 and -951. Largest first,
  // that draws shell far, body far, body near, shell near.
  const float backBias = DepthBiasFor(s) + kFarSidesFirst + radius;
  if (slot.backModel && (all || slot.backDepthBias != backBias)) {
    Write(slot.backModel, "depthBias", static_cast<double>(backBias));
    slot.backDepthBias = backBias;
  }
  if (s.kind == ShaderKind::Face) {
    if (all || old.color != s.color) write("fillColor", ToQt(s.color));
    if (all || old.strokeColor != s.strokeColor) write("strokeColor", ToQt(s.strokeColor));
    if (all || old.strokeWidth != s.strokeWidth)
      write("strokeWidth", static_cast<double>(s.strokeWidth));
    // Face materials get fill and stroke besides the blend values; vertex colours, caps and clip
    // planes below are not passed to them.
    return;
  }
  // Lines have no normals to push an outline along: highlighted, a line mesh draws in the
  // outline colour, wider where the GL draws wide lines.
  auto lineLit = [](const MaterialState& m) { return m.kind == ShaderKind::Line && m.outline; };
  // Old and new are compared by the resulting colour, so switching the highlight of a line
  // rewrites baseColor although the material's own colour did not change.
  auto color = [&](const MaterialState& m) { return lineLit(m) ? m.outlineColor : m.color; };
  auto vertexColors = [&](const MaterialState& m) { return !lineLit(m) && m.useVertexColors; };
  if (all || color(old) != color(s)) write("baseColor", ToQt(color(s)));
  if (all || vertexColors(old) != vertexColors(s)) write("useVertexColors", vertexColors(s));
  if (s.kind == ShaderKind::Line && (all || lineLit(old) != lineLit(s)))
    write("lineWidth", static_cast<double>(lineLit(s) ? kHighlightLinePixels : 1));
  if (all || old.normalShading != s.normalShading) write("normalShading", s.normalShading);
  if (s.kind == ShaderKind::Tissue) {
    // Caps need a closed surface: the back faces of an open one are its other side.
    const bool caps = r.solidCuts && r.geometry && r.geometry->IsClosed();
    if (all || slot.capCuts != caps) write("capCuts", caps);
    if (all || slot.frontOutward != outward) write("frontOutward", outward);
    // Both values come from the scene and the geometry rather than from the material state, so the
    // slot remembers them itself.
    slot.capCuts = caps;
    slot.frontOutward = outward;
  }
  for (int i = 0; i < kClipPlaneCount; ++i) {
    const ClipPlaneState& now = s.clipPlanes[i];
    const ClipPlaneState& was = old.clipPlanes[i];
    if (all || now.enabled != was.enabled) write(kPlaneFlag[i], now.enabled);
    // The comparison uses the engine's plane; mirroring is done only for a plane that is written.
    if (all || now.plane != was.plane) write(kPlaneVector[i], ToQt(MirrorPlane(now.plane)));
  }
}

void SceneMirror::SyncOutline(Slot& slot, const MaterialState& s, RendererMirror& r, bool enabled) {
  if (!slot.model) return;
  // Line meshes show their highlight through the colour and width set in SyncSlot, so only tissue
  // gets a shell.
  const bool wanted = s.outline && s.kind == ShaderKind::Tissue;
  if (!wanted) {
    if (slot.outlineModel) {
      Destroy(slot.outlineModel);
      slot.outlineModel = nullptr;
      slot.outlineMaterial = nullptr;
      --stats_.outlines;
    }
    return;
  }
  if (!slot.outlineModel) {
    slot.outlineModel = Create(Kind::Model, r.node);
    if (!slot.outlineModel) return;
    ++stats_.outlines;
    slot.outlineMaterial = Create(Kind::Outline, qobject_cast<QQuick3DObject*>(slot.outlineModel));
    if (slot.outlineMaterial) {
      slot.outlineMaterial->setParent(slot.outlineModel);
      QQmlListReference list(slot.outlineModel, "materials");
      list.append(slot.outlineMaterial);
    }
    Write(slot.outlineModel, "geometry", static_cast<QQuick3DGeometry*>(r.geometry));
    slot.outlineWritten = false;
  }
  QObject* mat = slot.outlineMaterial;
  const MaterialState& old = slot.state;
  // outlineWritten is cleared when the geometry is replaced or rebuilt, since direction and
  // culling below are derived from its shape.
  const bool all = !slot.outlineWritten || !old.outline;
  if (all || r.enabled != enabled) Write(slot.outlineModel, "visible", enabled);
  if (all) {
    const MeshGeometry& g = *r.geometry;
    // The shell has to grow away from the surface, so normals that point inwards are followed
    // backwards.
    Write(mat, "outlineDirection", g.NormalsOutward() ? 1.0 : -1.0);
    // Cull the faces that look outwards so that only the rim behind the silhouette shows.
    Write(mat, "cullMode", g.FrontFacesOutward() ? 2 : 1);
  }
  if (all || old.outlineColor != s.outlineColor) Write(mat, "outlineColor", ToQt(s.outlineColor));
  if (all || old.outlineWidth != s.outlineWidth)
    Write(mat, "outlineWidth", static_cast<double>(s.outlineWidth));
  for (int i = 0; i < kClipPlaneCount; ++i) {
    const ClipPlaneState& now = s.clipPlanes[i];
    const ClipPlaneState& was = old.clipPlanes[i];
    // The shell takes the same clip planes as the model, so that it is cut where the model is cut.
    if (all || now.enabled != was.enabled) Write(mat, kPlaneFlag[i], now.enabled);
    if (all || now.plane != was.plane) Write(mat, kPlaneVector[i], ToQt(MirrorPlane(now.plane)));
  }
  slot.outlineWritten = true;
}

// --- labels ------------------------------------------------------------------------------

void SceneMirror::SyncLabel(TextMesh* text, NodeMirror& m) {
  if (!text) {
    if (m.label) {
      Destroy(m.label->label);
      m.label.reset();
      --stats_.labels;
    }
    return;
  }
  if (m.label && m.label->componentId != text->Id()) {
    Destroy(m.label->label);
    m.label.reset();
    --stats_.labels;
  }
  if (!m.label) {
    m.label = std::make_unique<LabelMirror>();
    m.label->componentId = text->Id();
    m.label->label = Create(Kind::Label, m.object);
    ++stats_.labels;
  }
  LabelMirror& l = *m.label;
  // Stands before the stamp test because a label that no longer changes still has kicks to use up.
  // A change sets 3, and the next three Syncs bring that to 2, 1 and 0.
  if (l.kicks > 0) KickLabel(l);
  if (l.stamp == text->Stamp() || !l.label) return;
  l.stamp = text->Stamp();
  l.kicks = 3;
  const Color32& c = text->FaceColor();
  Write(l.label, "text", QString::fromStdString(text->Text()));
  Write(l.label, "textColor", QColor(c.r, c.g, c.b, c.a));
  Write(l.label, "fontSize", static_cast<double>(text->FontSize()));
  Write(l.label, "horizontal", static_cast<int>(text->Horizontal()));
  Write(l.label, "vertical", static_cast<int>(text->Vertical()));
  Write(l.label, "visible", text->Enabled());
}

// Kicks are used up only during Sync, so while this is true further Syncs are needed for the
// labels to appear.
bool SceneMirror::LabelsPending() const {
  for (const auto& [id, mirror] : nodes_)
    if (mirror.label && mirror.label->kicks > 0) return true;
  return false;
}

void SceneMirror::KickLabel(LabelMirror& l) {
  // A 2D item in a 3D scene is drawn only once the window has made its scene-graph nodes,
  // a frame after it was created or changed; its wrapper is not told when that happens.
  --l.kicks;
  if (!l.label) return;
  for (QQuick3DObject* child : l.label->findChildren<QQuick3DObject*>()) {
    // The wrapper type is recognised by its class name, which avoids depending on its declaration.
    if (std::strcmp(child->metaObject()->className(), "QQuick3DItem2D") == 0) child->update();
  }
}

// --- camera ------------------------------------------------------------------------------

void SceneMirror::SyncCamera() {
  Camera* camera = scene_->MainCamera();
  if (!camera) return;
  CameraCache& c = camera_;
  const bool ortho = camera->Orthographic();
  QObject* target =
      viewport_.property(ortho ? "orthographicCamera" : "perspectiveCamera").value<QObject*>();
  if (!target) return;
  // The viewport has a separate camera object for each projection. After a switch the other one
  // holds old values, so everything is written to it.
  const bool all = !c.valid || c.orthographic != ortho;
  if (all) Write(&viewport_, "orthographicMode", ortho);
  const Node& node = camera->GetNode();
  const QVector3D position = ToQt(MirrorPoint(node.Position()));
  const Quat rotation = MirrorRotation(node.Rotation());
  if (all || c.position != position) Write(target, "position", position);
  if (all || c.rotation != rotation) Write(target, "rotation", ToQt(rotation));
  if (all || c.nearPlane != camera->NearClipPlane())
    Write(target, "clipNear", static_cast<double>(camera->NearClipPlane()));
  if (all || c.farPlane != camera->FarClipPlane())
    Write(target, "clipFar", static_cast<double>(camera->FarClipPlane()));
  if (ortho) {
    // Qt's orthographic frustum is the viewport in pixels divided by the magnification.
    const float magnification =
        viewportHeight_ / (2.0f * std::max(camera->OrthographicSize(), 1e-6f));
    // Example: 600 pixels of height and an orthographic size of 5 give 600 / 10 = 60 pixels per
    // unit. The size is half the visible height, and its lower bound prevents a division by zero.
    if (all || c.magnification != magnification) {
      Write(target, "horizontalMagnification", static_cast<double>(magnification));
      Write(target, "verticalMagnification", static_cast<double>(magnification));
    }
    c.magnification = magnification;
  } else if (all || c.fov != camera->FieldOfView()) {
    Write(target, "fieldOfView", static_cast<double>(camera->FieldOfView()));
  }
  Color background = camera->BackgroundColor();
  // Set before the comparison, so a change of alpha alone causes no write.
  background.a = 1;  // nothing is meant to show through the 3D view
  if (all || !(c.background == background)) {
    Write(&viewport_, "clearColor", QColor::fromRgbF(background.r, background.g, background.b, 1));
  }
  // The cache is updated last, as the tests above need the values of the previous Sync.
  c.valid = true;
  c.orthographic = ortho;
  c.position = position;
  c.rotation = rotation;
  c.nearPlane = camera->NearClipPlane();
  c.farPlane = camera->FarClipPlane();
  c.fov = camera->FieldOfView();
  c.background = background;
}

}  // namespace Orvanta::Engine::Quick
