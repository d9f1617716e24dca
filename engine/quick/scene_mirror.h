#pragma once
// Mirrors an engine Scene into a Qt Quick 3D View3D. The engine stays the source of truth:
// Sync() walks the scene and creates, updates or destroys Qt Quick 3D objects only where
// the engine's change stamps moved since the last Sync. Every engine node becomes a Node
// (same hierarchy, local poses mirrored into Qt's right-handed frame), each material slot
// of a MeshRenderer a Model with its own material instance (the renderer's overrides
// differ per renderer), a highlighted tissue a second Model sharing the geometry (the
// outline shell), a TextMesh a Label3D. Geometry is shared per Mesh.
//
// Use it from the GUI thread, outside the scene graph's synchronisation.
#include <QPointer>
#include <QVector3D>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "engine/quick/material_state.h"

class QObject;
class QQmlComponent;
class QQmlEngine;
class QQuick3DObject;

namespace Orvanta::Engine {
class Material;
class Mesh;
class MeshRenderer;
class Node;
class Scene;
class TextMesh;
}  // namespace Orvanta::Engine

namespace Orvanta::Engine::Quick {

class MeshGeometry;

class SceneMirror {
 public:
  struct Stats {
    size_t nodes = 0;       // mirrored nodes
    size_t models = 0;      // models, one per material slot of a renderer
    size_t outlines = 0;    // visible outline shells
    size_t geometries = 0;  // shared geometries
    size_t labels = 0;
    uint64_t created = 0;  // Qt objects created since construction
    uint64_t destroyed = 0;
    uint64_t geometryBuilds = 0;
    uint64_t materialWrites = 0;  // material property writes
  };

  // `viewport` is the View3D made from SceneViewport.qml.
  SceneMirror(QQmlEngine& engine, QObject& viewport);
  ~SceneMirror();
  SceneMirror(const SceneMirror&) = delete;
  SceneMirror& operator=(const SceneMirror&) = delete;

  // Drops everything of the previous scene; nullptr leaves the view empty.
  void SetScene(Scene* scene);
  Scene* GetScene() const { return scene_; }
  void Sync();
  // The size of the view in device-independent pixels (for orthographic cameras).
  void SetViewportSize(float width, float height);
  const Stats& GetStats() const { return stats_; }
  // Whether a mesh it shows still waits for its picking tree.
  bool AwaitsPickingTrees() const;
  // Labels whose 2D content still has to be marked for update in later syncs.
  bool LabelsPending() const;
  // The window's graphics were set up anew (Qt's uploads are gone): the next Sync has
  // every geometry give its bytes again.
  void GraphicsRestarted();

 private:
  enum class Kind { Node, Model, Tissue, Line, Outline, Face, Label, Count };

  struct GeometryEntry {
    std::weak_ptr<Mesh> mesh;
    MeshGeometry* geometry = nullptr;
    uint64_t stamp = 0;
    int users = 0;
  };
  using GeometryKey = std::pair<const Mesh*, bool>;

  struct Slot {
    QObject* model = nullptr;
    QObject* material = nullptr;
    ShaderKind kind = ShaderKind::Tissue;
    QObject* outlineModel = nullptr;
    QObject* outlineMaterial = nullptr;
    MaterialState state;
    bool written = false;
    bool outlineWritten = false;
    float depthBias = 0;
    bool capCuts = false, frontOutward = true;
    // Translucent tissues: a second model that draws the far (back) faces first.
    QObject* backModel = nullptr;
    QObject* backMaterial = nullptr;
    float backDepthBias = 0;
    int cullMode = 0;
  };

  struct RendererMirror {
    uint64_t componentId = 0;
    QQuick3DObject* node = nullptr;
    bool enabled = true;
    bool solidCuts = true;
    bool nested = true;
    bool outside = false;  // its world bounds lie wholly beyond the camera's near plane
    GeometryKey geometryKey{nullptr, false};
    MeshGeometry* geometry = nullptr;
    uint64_t geometryBuild = 0;
    uint64_t rendererStamp = 0;
    std::vector<std::pair<const Material*, uint64_t>> materialStamps;
    std::vector<Slot> materialSlots;
  };

  struct LabelMirror {
    uint64_t componentId = 0;
    uint64_t stamp = 0;
    QObject* label = nullptr;
    int kicks = 0;  // syncs left in which its 2D content is marked for update
  };

  struct NodeMirror {
    QQuick3DObject* object = nullptr;
    QQuick3DObject* parent = nullptr;
    uint64_t transformStamp = 0;
    bool visible = true;
    uint64_t seen = 0;
    std::unique_ptr<RendererMirror> renderer;
    std::unique_ptr<LabelMirror> label;
  };

  QObject* Create(Kind kind, QQuick3DObject* parent);
  void Destroy(QObject* object);
  void Clear();
  void Visit(Node& node, QQuick3DObject* parent, bool parentFresh);
  void DropSubtree(Node& node);
  void DropMirror(NodeMirror& mirror);
  void SyncRenderer(MeshRenderer* renderer, NodeMirror& mirror);
  // `radius`: of the renderer's world bounds, for sorting translucent sides.
  void SyncSlot(Slot& slot, const MaterialState& state, RendererMirror& r, bool enabled,
                float radius);
  void SyncOutline(Slot& slot, const MaterialState& state, RendererMirror& r, bool enabled);
  void DropRenderer(NodeMirror& mirror);
  void DropSlot(Slot& slot);
  void DropBackModel(Slot& slot);
  void SyncLabel(TextMesh* text, NodeMirror& mirror);
  void KickLabel(LabelMirror& label);
  void SyncCamera();
  MeshGeometry* AcquireGeometry(const std::shared_ptr<Mesh>& mesh, bool withUv);
  void ReleaseGeometry(const GeometryKey& key);
  void RefreshGeometries();
  template <class T>
  void Write(QObject* object, const char* name, const T& value);

  QQmlEngine& engine_;
  QObject& viewport_;
  QQuick3DObject* sceneRoot_ = nullptr;
  QQuick3DObject* root_ = nullptr;  // parent of the mirrored roots
  std::unique_ptr<QQmlComponent> components_[static_cast<int>(Kind::Count)];
  Scene* scene_ = nullptr;
  uint64_t serial_ = 0;
  bool mayDrawAgain_ = false;                       // a model was shown or made in this Sync
  std::unordered_map<uint64_t, NodeMirror> nodes_;  // by engine node id
  std::map<GeometryKey, GeometryEntry> geometries_;
  float viewportWidth_ = 1, viewportHeight_ = 1;

  struct CameraCache {
    bool valid = false;
    bool orthographic = false;
    QVector3D position;
    Quat rotation{1, 0, 0, 0};
    float fov = 0, nearPlane = 0, farPlane = 0, magnification = 0;
    Color background{-1, -1, -1, -1};
  } camera_;
  Stats stats_;
};

}  // namespace Orvanta::Engine::Quick
