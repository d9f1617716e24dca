#pragma once
// Scene nodes and the components attached to them.
//
// A node has a local transform (position, rotation, scale) relative to its parent; world
// values are derived (and cached) from the parent chain. Components live on nodes and go
// through: created (OnCreate, when added) -> enabled (OnEnable, whenever the component is
// enabled and its node active in the hierarchy) -> started (OnStart, once, at the start of
// the first frame in which it is active and enabled) -> updated (OnUpdate, OnLateUpdate,
// every frame while active and enabled) -> disabled (OnDisable) -> destroyed (OnDestroy).
//
// Destroy() is immediate when called from outside the engine; inside a frame or any engine
// callback it takes effect when that frame or callback ends. A destroyed node reports
// IsDestroyed() at once and is skipped by updates, searches and ray casts from then on.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/math.h"

namespace Orvanta::Engine {

class Node;
class Scene;

enum class Space { Self, World };

class Component {
 public:
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Node& GetNode() const { return *node_; }
  Scene& GetScene() const;
  uint64_t Id() const { return id_; }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on a node active in the hierarchy, and not destroyed.
  bool IsActiveAndEnabled() const;
  bool IsStarted() const { return started_; }
  bool IsDestroyed() const { return destroyed_; }
  void Destroy();

 protected:
  Component() = default;

  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnUpdate(double /*deltaSeconds*/) {}
  virtual void OnLateUpdate(double /*deltaSeconds*/) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class Node;
  friend class Scene;
  Node* node_ = nullptr;
  uint64_t id_ = 0;
  size_t registryIndex_ = 0;
  bool enabled_ = true;
  bool effective_ = false;  // OnEnable delivered and not yet OnDisable
  bool started_ = false;
  bool destroyed_ = false;
};

class Node {
 public:
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  Scene& GetScene() const { return *scene_; }
  uint64_t Id() const { return id_; }

  const std::string& Name() const { return name_; }
  void SetName(std::string name);
  int Layer() const { return layer_; }
  void SetLayer(int layer);

  // Hierarchy. Children and searches leave out destroyed nodes.
  Node* Parent() const { return parent_; }
  // Keeps the world pose by default. Parenting under oneself or a descendant, or to a
  // node of another scene, throws std::invalid_argument. nullptr makes the node a root.
  void SetParent(Node* parent, bool worldPositionStays = true);
  Node* CreateChild(std::string name);
  size_t ChildCount() const;
  Node* Child(size_t index) const;
  std::vector<Node*> Children() const;
  bool IsChildOf(const Node& ancestor) const;  // true for the node itself too
  // Path of child names separated by '/', relative to this node ("" is this node).
  Node* Find(std::string_view path) const;
  // First node named `name` in this subtree (depth first, this node included).
  Node* FindInDescendants(std::string_view name);
  std::string Path() const;

  bool ActiveSelf() const { return activeSelf_; }
  void SetActive(bool active);
  bool ActiveInHierarchy() const;

  void Destroy();
  bool IsDestroyed() const { return destroyed_; }

  // Local transform.
  const Vec3& LocalPosition() const { return localPosition_; }
  void SetLocalPosition(const Vec3& p);
  const Quat& LocalRotation() const { return localRotation_; }
  void SetLocalRotation(const Quat& q);
  Vec3 LocalEulerAngles() const { return Engine::EulerAngles(localRotation_); }
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(Euler(degrees)); }
  const Vec3& LocalScale() const { return localScale_; }
  void SetLocalScale(const Vec3& s);
  void SetLocalPositionAndRotation(const Vec3& p, const Quat& q);

  // World transform.
  Vec3 Position() const;
  void SetPosition(const Vec3& p);
  Quat Rotation() const;
  void SetRotation(const Quat& q);
  Vec3 EulerAngles() const { return Engine::EulerAngles(Rotation()); }
  void SetEulerAngles(const Vec3& degrees) { SetRotation(Euler(degrees)); }
  void SetPositionAndRotation(const Vec3& p, const Quat& q);
  // World scale as seen along the node's own axes (exact without skew from parents).
  Vec3 LossyScale() const;
  Vec3 Right() const { return Rotation() * kRight; }
  Vec3 Up() const { return Rotation() * kUp; }
  Vec3 Forward() const { return Rotation() * kForward; }
  const Mat4& LocalToWorldMatrix() const;
  const Mat4& WorldToLocalMatrix() const;

  // Points use the full transform; directions only the rotation (length kept); vectors
  // rotation and scale.
  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;
  Vec3 TransformDirection(const Vec3& d) const { return Rotation() * d; }
  Vec3 InverseTransformDirection(const Vec3& d) const;
  Vec3 TransformVector(const Vec3& v) const;
  Vec3 InverseTransformVector(const Vec3& v) const;

  void Translate(const Vec3& delta, Space space = Space::Self);
  // Euler angles (degrees) applied about the node's own axes (Self) or the world axes.
  void Rotate(const Vec3& eulerDegrees, Space space = Space::Self);
  void Rotate(const Vec3& axis, float degrees, Space space = Space::Self);
  // Turns the node by `degrees` about the world axis `axis` through world point `point`.
  void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
  void LookAt(const Vec3& worldTarget, const Vec3& worldUp = kUp);

  // Components.
  template <class T, class... A>
  T* AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "T must derive from Component");
    auto owned = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = owned.get();
    Attach(std::move(owned));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // This node and its descendants, depth first. Without includeInactive, nodes that are
  // not active in the hierarchy are skipped (disabled components are still returned).
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(includeInactive, [&out](Component* c) {
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
      return false;
    });
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    CollectInChildren(includeInactive, [&found](Component* c) {
      found = dynamic_cast<T*>(c);
      return found != nullptr;
    });
    return found;
  }
  // This node or its nearest ancestor that has a T.
  template <class T>
  T* GetComponentInParent() const {
    for (const Node* n = this; n; n = n->parent_)
      if (auto* t = n->GetComponent<T>()) return t;
    return nullptr;
  }
  std::vector<Component*> Components() const;

  // Change stamps (see NextChangeStamp): transform covers the local pose; state covers
  // name, layer, active flag, parent, children and components.
  uint64_t TransformStamp() const { return transformStamp_; }
  uint64_t StateStamp() const { return stateStamp_; }

 private:
  friend class Scene;
  friend class Component;
  Node(Scene* scene, std::string name);

  void Attach(std::unique_ptr<Component> component);
  template <class F>
  bool CollectInChildren(bool includeInactive, F&& f) const {
    if (destroyed_ || (!includeInactive && !ActiveInHierarchy())) return false;
    for (auto& c : components_)
      if (!c->destroyed_ && f(c.get())) return true;
    for (auto& child : children_)
      if (child->CollectInChildren(includeInactive, f)) return true;
    return false;
  }
  void MarkTransformChanged();
  void MarkWorldDirty() const;
  void TouchState();
  void UpdateWorld() const;
  void MarkDestroyedRecursive();

  Scene* scene_;
  uint64_t id_;
  std::string name_;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool destroyed_ = false;
  int layer_ = 0;

  Vec3 localPosition_{0};
  Quat localRotation_ = Identity();
  Vec3 localScale_{1};

  mutable bool worldDirty_ = true;
  mutable bool inverseDirty_ = true;
  mutable Mat4 world_{1};
  mutable Mat4 worldInverse_{1};
  mutable Quat worldRotation_ = Identity();

  uint64_t transformStamp_;
  uint64_t stateStamp_;
};

}  // namespace Orvanta::Engine
