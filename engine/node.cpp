/*
 * Keeps the scene tree, its cached world transforms and the enabling and destruction of
 * components. Local setters mark the caches below them dirty, and world getters rebuild them on
 * demand by pulling from the parent chain. Destroy() only sets flags here and queues the object
 * with the scene. State changes renew the stamps, and code that may run component callbacks first
 * opens a Scene::DeferScope.
 */
#include "engine/node.h"

#include <algorithm>
#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene.h"

namespace Orvanta::Engine {

// --- Component -------------------------------------------------------------------------

Scene& Component::GetScene() const {
  return node_->GetScene();
}

bool Component::IsActiveAndEnabled() const {
  // node_ is tested before it is used, so a component not yet attached simply reports false.
  return !destroyed_ && enabled_ && node_ && node_->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  node_->TouchState();
  Scene::DeferScope scope(node_->GetScene());
  bool effective = IsActiveAndEnabled();
  // effective_ records the last callback delivered, so enabling a component on an inactive node
  // calls nothing. It is updated before the callback, so a nested SetEnabled(false) inside
  // OnEnable sees the new state and delivers OnDisable.
  if (effective != effective_) {
    effective_ = effective;
    if (effective) {
      OnEnable();
    } else {
      OnDisable();
    }
  }
}

void Component::Destroy() {
  if (destroyed_ || !node_) return;
  // Setting the flag first makes a repeated call return early, so this method queues the component
  // once.
  destroyed_ = true;
  node_->TouchState();
  node_->GetScene().QueueDestroy(this);
}

// --- Node ------------------------------------------------------------------------------

Node::Node(Scene* scene, std::string name)
    : scene_(scene),
      id_(NextChangeStamp()),
      name_(std::move(name)),
      transformStamp_(NextChangeStamp()),
      stateStamp_(NextChangeStamp()) {}

Node::~Node() = default;

void Node::SetName(std::string name) {
  name_ = std::move(name);
  TouchState();
}

void Node::SetLayer(int layer) {
  // The layer serves as a bit position in the 32-bit ray cast masks, where a shift by 32 or more
  // would be undefined.
  if (layer < 0 || layer > 31) throw std::invalid_argument("layer must be 0..31");
  layer_ = layer;
  TouchState();
}

void Node::TouchState() {
  stateStamp_ = NextChangeStamp();
}

void Node::SetParent(Node* parent, bool worldPositionStays) {
  // A destroyed node goes with its subtree; moving it out would keep it alive unseen.
  if (parent == parent_ || destroyed_) return;
  if (parent) {
    if (parent->scene_ != scene_) throw std::invalid_argument("parent belongs to another scene");
    // IsChildOf also accepts the node itself, so this one test rejects both self and descendants.
    // A cycle would make every walk up parent_ endless.
    if (parent->IsChildOf(*this)) throw std::invalid_argument("parent is this node or below it");
  }
  // The world pose has to be read while parent_ still names the old parent.
  Vec3 worldPos{0}, worldScale{1};
  Quat worldRot = Identity();
  if (worldPositionStays) {
    worldPos = Position();
    worldRot = Rotation();
    worldScale = LossyScale();
  }
  Scene::DeferScope scope(*scene_);
  // Ownership passes through self: the old owner gives the node up, then the new parent or the
  // scene's root list takes it. parent_ changes only later, because the old parent's stamp must
  // still be renewed through it.
  std::unique_ptr<Node> self = scene_->Detach(this);
  if (parent) {
    parent->children_.push_back(std::move(self));
    parent->TouchState();
  } else {
    scene_->roots_.push_back(std::move(self));
  }
  if (parent_) parent_->TouchState();
  parent_ = parent;
  if (worldPositionStays) {
    Quat parentRot = parent ? parent->Rotation() : Identity();
    // Solves parentRot * local = worldRot for the local rotation.
    localRotation_ = glm::normalize(glm::inverse(parentRot) * worldRot);
    localPosition_ = parent ? parent->InverseTransformPoint(worldPos) : worldPos;
    Vec3 parentScale = parent ? parent->LossyScale() : Vec3(1);
    // Divides axis by axis: world scale 6 under a parent scale of 2 becomes local 3. A parent
    // scale of 0 cannot be divided out, so the world value is stored as it is.
    for (int i = 0; i < 3; ++i)
      localScale_[i] = parentScale[i] != 0 ? worldScale[i] / parentScale[i] : worldScale[i];
  }
  MarkTransformChanged();
  TouchState();
  scene_->TouchStructure();
  // The new ancestors may be active where the old ones were not, or the reverse, which changes the
  // state of components in the whole subtree.
  scene_->RefreshEffective(*this);
}

Node* Node::CreateChild(std::string name) {
  return scene_->CreateNode(std::move(name), this);
}

size_t Node::ChildCount() const {
  return static_cast<size_t>(std::count_if(children_.begin(), children_.end(),
                                           [](const auto& c) { return !c->destroyed_; }));
}

Node* Node::Child(size_t index) const {
  for (auto& c : children_) {
    // Destroyed children do not use up an index, so Child(i) agrees with Children()[i].
    if (c->destroyed_) continue;
    if (index == 0) return c.get();
    --index;
  }
  return nullptr;
}

std::vector<Node*> Node::Children() const {
  std::vector<Node*> out;
  for (auto& c : children_)
    if (!c->destroyed_) out.push_back(c.get());
  return out;
}

bool Node::IsChildOf(const Node& ancestor) const {
  for (const Node* n = this; n; n = n->parent_)
    if (n == &ancestor) return true;
  return false;
}

Node* Node::Find(std::string_view path) const {
  const Node* current = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty parts are skipped, so "/a//b/" finds the same node as "a/b".
    if (part.empty()) continue;
    const Node* next = nullptr;
    // The first live child with the name wins and the search does not go back. If two children are
    // named "a" and only the second has a "b", "a/b" gives nullptr.
    for (auto& c : current->children_)
      if (!c->destroyed_ && c->name_ == part) {
        next = c.get();
        break;
      }
    if (!next) return nullptr;
    current = next;
  }
  return current->destroyed_ ? nullptr : const_cast<Node*>(current);
}

Node* Node::FindInDescendants(std::string_view name) {
  if (destroyed_) return nullptr;
  if (name_ == name) return this;
  for (auto& c : children_)
    if (Node* found = c->FindInDescendants(name)) return found;
  return nullptr;
}

std::string Node::Path() const {
  return parent_ ? parent_->Path() + "/" + name_ : name_;
}

void Node::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  TouchState();
  Scene::DeferScope scope(*scene_);
  scene_->RefreshEffective(*this);
}

bool Node::ActiveInHierarchy() const {
  // One inactive or destroyed ancestor is enough to make the node inactive, whatever its own flag
  // says.
  for (const Node* n = this; n; n = n->parent_)
    if (!n->activeSelf_ || n->destroyed_) return false;
  return true;
}

void Node::MarkDestroyedRecursive() {
  // Flags the whole subtree at once, so searches skip it while the nodes still wait in the queue.
  // No callbacks run here.
  destroyed_ = true;
  for (auto& c : components_) c->destroyed_ = true;
  for (auto& child : children_) child->MarkDestroyedRecursive();
}

void Node::Destroy() {
  if (destroyed_) return;
  MarkDestroyedRecursive();
  TouchState();
  scene_->QueueDestroy(this);
}

void Node::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  // The back pointer and id must be in place before OnCreate, which may call GetNode() or
  // GetScene().
  c->node_ = this;
  c->id_ = NextChangeStamp();
  components_.push_back(std::move(component));
  // A component added to a destroyed node counts as destroyed too: OnCreate still runs, but
  // OnEnable does not.
  if (destroyed_) c->destroyed_ = true;
  scene_->Register(c);
  TouchState();
  scene_->TouchStructure();
  Scene::DeferScope scope(*scene_);
  c->OnCreate();
  // OnCreate may itself have toggled the component and had OnEnable delivered, so effective_
  // guards against a second call.
  if (!c->effective_ && c->IsActiveAndEnabled()) {
    c->effective_ = true;
    c->OnEnable();
  }
}

std::vector<Component*> Node::Components() const {
  std::vector<Component*> out;
  for (auto& c : components_)
    if (!c->destroyed_) out.push_back(c.get());
  return out;
}

// --- transform -------------------------------------------------------------------------

void Node::MarkWorldDirty() const {
  // Invariant: a dirty node's descendants are all dirty, so the walk can stop there.
  if (worldDirty_) return;
  worldDirty_ = true;
  inverseDirty_ = true;
  for (auto& c : children_) c->MarkWorldDirty();
}

void Node::MarkTransformChanged() {
  transformStamp_ = NextChangeStamp();
  // If the node is already dirty, so are its descendants, and no walk is needed.
  if (!worldDirty_) {
    MarkWorldDirty();
  } else {
    inverseDirty_ = true;
  }
}

void Node::UpdateWorld() const {
  if (!worldDirty_) return;
  // Read from right to left: a point is scaled, then rotated, then moved.
  Mat4 local = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
               glm::scale(Mat4(1), localScale_);
  if (parent_) {
    // Asking the parent for its matrix updates the ancestors first, however many of them are
    // dirty.
    world_ = parent_->LocalToWorldMatrix() * local;
    // Rotation is carried apart from the matrix, so scale and skew do not mix into it.
    worldRotation_ = glm::normalize(parent_->Rotation() * localRotation_);
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
  }
  worldDirty_ = false;
  inverseDirty_ = true;
}

const Mat4& Node::LocalToWorldMatrix() const {
  UpdateWorld();
  return world_;
}

const Mat4& Node::WorldToLocalMatrix() const {
  UpdateWorld();
  if (inverseDirty_) {
    worldInverse_ = glm::inverse(world_);
    inverseDirty_ = false;
  }
  return worldInverse_;
}

void Node::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  MarkTransformChanged();
}

void Node::SetLocalRotation(const Quat& q) {
  localRotation_ = glm::normalize(q);
  MarkTransformChanged();
}

void Node::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  MarkTransformChanged();
}

void Node::SetLocalPositionAndRotation(const Vec3& p, const Quat& q) {
  localPosition_ = p;
  localRotation_ = glm::normalize(q);
  MarkTransformChanged();
}

Vec3 Node::Position() const {
  return Vec3(LocalToWorldMatrix()[3]);
}

void Node::SetPosition(const Vec3& p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

Quat Node::Rotation() const {
  UpdateWorld();
  return worldRotation_;
}

void Node::SetRotation(const Quat& q) {
  SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * q : q);
}

void Node::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  if (parent_) {
    SetLocalPositionAndRotation(parent_->InverseTransformPoint(p),
                                glm::inverse(parent_->Rotation()) * q);
  } else {
    SetLocalPositionAndRotation(p, q);
  }
}

Vec3 Node::LossyScale() const {
  Mat3 m = Mat3(LocalToWorldMatrix());
  // Undoing the rotation leaves the scale on the diagonal. Skew from parents lands in the other
  // entries, which are dropped.
  Mat3 s = glm::mat3_cast(glm::inverse(Rotation())) * m;
  return {s[0][0], s[1][1], s[2][2]};
}

Vec3 Node::TransformPoint(const Vec3& p) const {
  return Vec3(LocalToWorldMatrix() * Vec4(p, 1.0f));
}

Vec3 Node::InverseTransformPoint(const Vec3& p) const {
  return Vec3(WorldToLocalMatrix() * Vec4(p, 1.0f));
}

Vec3 Node::InverseTransformDirection(const Vec3& d) const {
  return glm::inverse(Rotation()) * d;
}

Vec3 Node::TransformVector(const Vec3& v) const {
  return Mat3(LocalToWorldMatrix()) * v;
}

Vec3 Node::InverseTransformVector(const Vec3& v) const {
  return Mat3(WorldToLocalMatrix()) * v;
}

void Node::Translate(const Vec3& delta, Space space) {
  // TransformDirection ignores scale, so a Self delta of (0, 0, 2) moves the node 2 world units
  // even at scale 3.
  SetPosition(Position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Node::Rotate(const Vec3& eulerDegrees, Space space) {
  if (space == Space::Self) {
    // Multiplying on the right turns about the node's own axes; the World branch multiplies on the
    // left to turn about the world's.
    SetLocalRotation(localRotation_ * Euler(eulerDegrees));
  } else {
    SetRotation(Euler(eulerDegrees) * Rotation());
  }
}

void Node::Rotate(const Vec3& axis, float degrees, Space space) {
  if (space == Space::Self) {
    SetLocalRotation(localRotation_ * AngleAxis(degrees, axis));
  } else {
    SetRotation(AngleAxis(degrees, axis) * Rotation());
  }
}

void Node::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
  Quat q = AngleAxis(degrees, axis);
  // Turns the offset from the point: at (1, 0, 0), 180 degrees about Y through the origin gives
  // (-1, 0, 0). The same turn is applied to the node's rotation.
  Vec3 p = point + q * (Position() - point);
  SetPositionAndRotation(p, q * Rotation());
}

void Node::LookAt(const Vec3& worldTarget, const Vec3& worldUp) {
  Vec3 dir = worldTarget - Position();
  // A target closer than about 1e-10 gives no usable direction, so the rotation stays unchanged.
  if (glm::dot(dir, dir) < 1e-20f) return;
  SetRotation(LookRotation(dir, worldUp));
}

}  // namespace Orvanta::Engine
