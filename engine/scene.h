#pragma once
// A scene owns its root nodes and runs the frame loop. Each frame (Tick): the touch layer
// turns queued input into fingers and events, components that became active start, every
// active component is updated, then late-updated, destroyed nodes and components are
// released, and OnAfterFrame fires (the renderer bridge mirrors the scene there).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/rx/scheduler.h"
#include "core/rx/subscription.h"
#include "core/signal/signal.h"
#include "engine/math.h"
#include "engine/node.h"

namespace Orvanta::Engine {

class Camera;
class Collider;
class Touch;

class Scene {
 public:
  // With a scheduler the scene ticks on its EveryFrame; without one the owner calls Tick.
  explicit Scene(Rx::Scheduler* scheduler = nullptr);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Node* CreateNode(std::string name, Node* parent = nullptr);
  std::vector<Node*> Roots() const;
  // "Root/Child/Grandchild"; the first segment names a root.
  Node* Find(std::string_view path) const;
  // Every component of type T in the scene (active ones only unless includeInactive).
  template <class T>
  std::vector<T*> FindComponents(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Component* c : registry_)
      if (c && !c->IsDestroyed() && (includeInactive || c->GetNode().ActiveInHierarchy()))
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
  }

  void Tick(const Rx::FrameTick& tick);
  // Runs a frame advanced by `deltaSeconds` (tests and tools without a scheduler).
  void Step(double deltaSeconds = 1.0 / 60.0);
  bool InFrame() const { return inFrame_; }
  uint64_t FrameCount() const { return frameCount_; }
  double Time() const { return time_; }
  double DeltaTime() const { return deltaTime_; }

  // Screen in pixels (origin bottom left) and its density; the camera aspect follows it.
  void SetScreen(float widthPixels, float heightPixels, float dpi = 160);
  Vec2 ScreenSize() const { return screenSize_; }
  float Dpi() const { return dpi_; }

  // The camera set by SetMainCamera while it is not destroyed, else the first active and
  // enabled camera.
  Camera* MainCamera() const;
  void SetMainCamera(Camera* camera) { mainCamera_ = camera; }

  Touch& GetTouch() { return *touch_; }
  const Touch& GetTouch() const { return *touch_; }
  const std::vector<Collider*>& Colliders() const { return colliders_; }

  // Runs OnDisable/OnDestroy for destroyed nodes and components and detaches them now
  // (outside a frame this already happens when the outermost engine call returns). Their
  // memory is freed when the next frame starts.
  void FlushDestroyed();

  // Bumped when nodes are created, destroyed or re-parented, or components added/removed.
  uint64_t StructureStamp() const { return structureStamp_; }

  // Where clip planes cut a closed mesh, the cut is drawn as a filled surface (the back
  // faces the cut exposes, shaded as a face along the plane); off: the hollow shell shows.
  bool SolidCuts() const { return solidCuts_; }
  void SetSolidCuts(bool on) { solidCuts_ = on; }
  // Translucent tissues draw their far sides first, then their near sides, each sorted
  // far to near, so that shells nest; off: one pass sorted by centre distance.
  bool NestedTranslucency() const { return nestedTranslucency_; }
  void SetNestedTranslucency(bool on) { nestedTranslucency_ = on; }

  Signal<> OnAfterFrame;
  // Just before a node is released (its components already got OnDestroy).
  Signal<Node&> OnNodeDestroyed;

 private:
  friend class Node;
  friend class Component;
  friend class Camera;
  friend class Collider;

  // While one is alive, destruction is queued; the outermost one flushes (outside frames).
  class DeferScope {
   public:
    explicit DeferScope(Scene& s) : scene_(s) { ++scene_.deferDepth_; }
    ~DeferScope();
    DeferScope(const DeferScope&) = delete;
    DeferScope& operator=(const DeferScope&) = delete;

   private:
    Scene& scene_;
  };

  void Register(Component* c);
  void Unregister(Component* c);
  void QueueDestroy(Node* node);
  void QueueDestroy(Component* component);
  void RefreshEffective(Node& root);
  void ReleaseNode(Node* node);
  void ReleaseComponent(Component* component);
  void TouchStructure() { structureStamp_ = NextChangeStamp(); }
  void FreeReleased();
  std::unique_ptr<Node> Detach(Node* node);

  Rx::Subscription frameSubscription_;
  std::vector<std::unique_ptr<Node>> roots_;
  std::vector<Component*> registry_;
  size_t registryHoles_ = 0;
  std::vector<Collider*> colliders_;
  std::vector<Camera*> cameras_;
  Camera* mainCamera_ = nullptr;
  std::unique_ptr<Touch> touch_;

  std::vector<Node*> pendingNodes_;
  std::vector<Component*> pendingComponents_;
  // Released objects stay allocated until the next frame starts, so a callback that
  // destroyed its own node can still return through its members.
  std::vector<std::unique_ptr<Component>> deadComponents_;
  std::vector<std::unique_ptr<Node>> deadNodes_;
  int deferDepth_ = 0;
  bool inFrame_ = false;
  bool flushing_ = false;

  uint64_t frameCount_ = 0;
  double time_ = 0;
  double deltaTime_ = 0;
  Vec2 screenSize_{800, 600};
  float dpi_ = 160;
  uint64_t structureStamp_;
  bool solidCuts_ = true;
  bool nestedTranslucency_ = true;
};

}  // namespace Orvanta::Engine
