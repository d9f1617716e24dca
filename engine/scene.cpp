/*
 * Owns the node tree, drives component callbacks once per tick and takes destroyed objects apart
 * in stages. Destroy requests are queued, and FlushDestroyed runs them at once or, during a tick
 * or a DeferScope, when that ends. Releasing calls the handlers and moves the object to a dead
 * list; its memory is freed at the start of the next tick or with the scene. Component slots in
 * the registry stay fixed during a tick, so handlers may create and destroy freely.
 */
#include "engine/scene.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <string>

#include "core/log/log.h"
#include "engine/camera.h"
#include "engine/touch.h"

namespace Orvanta::Engine {

namespace {

// A failing component must not stop the frame loop for everyone else.
template <class F>
void Guarded(const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(std::string("engine: ") + what + " failed: " + e.what());
  }
}

}  // namespace

// Only the outermost scope flushes. Inside a tick it leaves that to Tick, which flushes after
// clearing `inFrame_`.
Scene::DeferScope::~DeferScope() {
  if (--scene_.deferDepth_ == 0 && !scene_.inFrame_) scene_.FlushDestroyed();
}

Scene::Scene(Rx::Scheduler* scheduler)
    : touch_(std::make_unique<Touch>(*this)), structureStamp_(NextChangeStamp()) {
  if (scheduler) {
    frameSubscription_ = scheduler->EveryFrame([this](const Rx::FrameTick& tick) { Tick(tick); });
  }
}

Scene::~Scene() {
  // The subscription captures `this`, so it has to end before anything is torn down.
  frameSubscription_.Unsubscribe();
  inFrame_ = false;
  {
    // Holds the flush back while `roots_` is walked; otherwise a destroyed root could be detached
    // from the list in the middle of the loop.
    DeferScope scope(*this);
    for (auto& root : roots_) root->Destroy();
  }
  FlushDestroyed();
  FreeReleased();
}

Node* Scene::CreateNode(std::string name, Node* parent) {
  if (parent && &parent->GetScene() != this)
    throw std::invalid_argument("parent belongs to another scene");
  std::unique_ptr<Node> node(new Node(this, std::move(name)));
  Node* raw = node.get();
  if (parent) {
    raw->parent_ = parent;
    // A child added to a dying parent is born destroyed and is released together with it.
    if (parent->destroyed_) raw->destroyed_ = true;
    parent->children_.push_back(std::move(node));
    parent->TouchState();
  } else {
    roots_.push_back(std::move(node));
  }
  TouchStructure();
  return raw;
}

std::vector<Node*> Scene::Roots() const {
  std::vector<Node*> out;
  for (auto& r : roots_)
    if (!r->destroyed_) out.push_back(r.get());
  return out;
}

Node* Scene::Find(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  // "/A/B/C" splits into "A" and "B/C". Several roots may be called "A"; each is tried until one
  // resolves the rest.
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  std::string_view rest =
      slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  for (auto& r : roots_)
    if (!r->destroyed_ && r->name_ == first)
      if (Node* found = r->Find(rest)) return found;
  return nullptr;
}

void Scene::SetScreen(float widthPixels, float heightPixels, float dpi) {
  // A size of 0 becomes 1 pixel, and a dpi of 0 or less falls back to 160.
  screenSize_ = {std::max(widthPixels, 1.0f), std::max(heightPixels, 1.0f)};
  dpi_ = dpi > 0 ? dpi : 160;
  for (Camera* c : cameras_) c->MarkChanged();
}

Camera* Scene::MainCamera() const {
  // The pointer is looked up among the registered cameras before it is followed, since it may
  // outlast its camera. The explicit choice is returned even when inactive; the fallback takes the
  // first active one.
  if (mainCamera_ && std::find(cameras_.begin(), cameras_.end(), mainCamera_) != cameras_.end() &&
      !mainCamera_->IsDestroyed())
    return mainCamera_;
  for (Camera* c : cameras_)
    if (c->IsActiveAndEnabled()) return c;
  return nullptr;
}

void Scene::Step(double deltaSeconds) {
  // Advances the scene by hand on its own clock: at time 2.0 a step of 0.5 produces a tick at 2.5.
  Rx::FrameTick tick;
  tick.frame = frameCount_ + 1;
  tick.deltaSeconds = deltaSeconds;
  tick.time =
      std::chrono::duration_cast<Rx::Duration>(std::chrono::duration<double>(time_ + deltaSeconds));
  Tick(tick);
}

void Scene::Tick(const Rx::FrameTick& tick) {
  if (inFrame_) return;  // a nested tick would re-enter component updates
  // Objects released since the last tick began are freed only now, so code still on the call stack
  // at their release could finish with them.
  FreeReleased();
  inFrame_ = true;
  ++frameCount_;
  time_ = std::chrono::duration<double>(tick.time).count();
  deltaTime_ = tick.deltaSeconds;
  {
    DeferScope scope(*this);
    Guarded("touch update", [&] { touch_->Update(); });
    // Components registered during this tick lie beyond `count` and wait for the next one.
    // Indexing is needed because registering can reallocate the vector.
    const size_t count = registry_.size();
    for (size_t i = 0; i < count; ++i) {
      Component* c = registry_[i];
      if (c && !c->started_ && c->IsActiveAndEnabled()) {
        // Set before the call, so an OnStart that throws is not repeated in each frame.
        c->started_ = true;
        Guarded("OnStart", [&] { c->OnStart(); });
      }
    }
    // Every OnStart has run before the first OnUpdate, and every OnUpdate before the first
    // OnLateUpdate. A component enabled too late to be started is passed over here.
    for (size_t i = 0; i < count; ++i) {
      Component* c = registry_[i];
      if (c && c->started_ && c->IsActiveAndEnabled())
        Guarded("OnUpdate", [&] { c->OnUpdate(deltaTime_); });
    }
    for (size_t i = 0; i < count; ++i) {
      Component* c = registry_[i];
      if (c && c->started_ && c->IsActiveAndEnabled())
        Guarded("OnLateUpdate", [&] { c->OnLateUpdate(deltaTime_); });
    }
  }
  // Cleared before the flush, which closes gaps in the registry only outside a tick.
  inFrame_ = false;
  FlushDestroyed();
  Guarded("OnAfterFrame", [&] { OnAfterFrame.Emit(); });
}

void Scene::Register(Component* c) {
  c->registryIndex_ = registry_.size();
  registry_.push_back(c);
}

void Scene::Unregister(Component* c) {
  // Leaves a hole instead of erasing, so that running loops and the other stored indices stay
  // right. A second call finds the slot empty and changes nothing.
  if (c->registryIndex_ < registry_.size() && registry_[c->registryIndex_] == c) {
    registry_[c->registryIndex_] = nullptr;
    ++registryHoles_;
  }
}

void Scene::QueueDestroy(Node* node) {
  pendingNodes_.push_back(node);
  TouchStructure();
  // Outside a tick and any scope, the handlers run before this returns.
  if (deferDepth_ == 0 && !inFrame_) FlushDestroyed();
}

void Scene::QueueDestroy(Component* component) {
  pendingComponents_.push_back(component);
  TouchStructure();
  if (deferDepth_ == 0 && !inFrame_) FlushDestroyed();
}

void Scene::RefreshEffective(Node& root) {
  // Nodes stay allocated while a DeferScope is alive, so the snapshot cannot dangle.
  DeferScope scope(*this);
  std::vector<Node*> nodes{&root};
  for (size_t i = 0; i < nodes.size(); ++i)
    for (auto& child : nodes[i]->children_) nodes.push_back(child.get());
  for (Node* n : nodes) {
    if (n->destroyed_) continue;
    for (size_t i = 0; i < n->components_.size(); ++i) {
      Component* c = n->components_[i].get();
      bool effective = c->IsActiveAndEnabled();
      if (effective == c->effective_) continue;
      // Stored before the handler runs, so a nested refresh started by it does not report the same
      // change twice.
      c->effective_ = effective;
      if (effective) {
        Guarded("OnEnable", [&] { c->OnEnable(); });
      } else {
        Guarded("OnDisable", [&] { c->OnDisable(); });
      }
    }
  }
}

std::unique_ptr<Node> Scene::Detach(Node* node) {
  auto& list = node->parent_ ? node->parent_->children_ : roots_;
  auto it =
      std::find_if(list.begin(), list.end(), [node](const auto& p) { return p.get() == node; });
  // The node must still be in its parent's list or among the roots. Ownership moves out first, so
  // erasing the slot does not delete it.
  std::unique_ptr<Node> owned = std::move(*it);
  list.erase(it);
  return owned;
}

void Scene::ReleaseComponent(Component* c) {
  if (c->effective_) {
    c->effective_ = false;
    Guarded("OnDisable", [&] { c->OnDisable(); });
  }
  Guarded("OnDestroy", [&] { c->OnDestroy(); });
  Unregister(c);
  auto& list = c->node_->components_;
  auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
  if (it != list.end()) {
    // Kept alive on the dead list, because the component's own code may have asked for its
    // destruction.
    deadComponents_.push_back(std::move(*it));
    list.erase(it);
  }
}

void Scene::ReleaseNode(Node* node) {
  std::vector<Node*> nodes{node};
  for (size_t i = 0; i < nodes.size(); ++i)
    for (auto& child : nodes[i]->children_) nodes.push_back(child.get());
  // The whole subtree is disabled before the first OnDestroy, so no handler there meets a node
  // whose components are still enabled.
  for (Node* n : nodes)
    for (size_t i = 0; i < n->components_.size(); ++i) {
      Component* c = n->components_[i].get();
      if (c->effective_) {
        c->effective_ = false;
        Guarded("OnDisable", [&] { c->OnDisable(); });
      }
    }
  for (Node* n : nodes)
    for (size_t i = 0; i < n->components_.size(); ++i)
      Guarded("OnDestroy", [&] { n->components_[i]->OnDestroy(); });
  // Handlers may have added children to dying nodes; they go with them.
  nodes.assign({node});
  for (size_t i = 0; i < nodes.size(); ++i)
    for (auto& child : nodes[i]->children_) nodes.push_back(child.get());
  for (Node* n : nodes) {
    Guarded("OnNodeDestroyed", [&] { OnNodeDestroyed.Emit(*n); });
    for (auto& c : n->components_) Unregister(c.get());
  }
  if (node->parent_) node->parent_->TouchState();
  // Only the top node is detached; its descendants stay in its child lists and are freed with it.
  deadNodes_.push_back(Detach(node));
}

void Scene::FreeReleased() {
  // Components first: one released alone may sit on a node released later.
  auto components = std::move(deadComponents_);
  deadComponents_.clear();
  components.clear();
  auto nodes = std::move(deadNodes_);
  // The list is moved to a local first, so whatever a destructor adds lands in the member list and
  // not in the one being destroyed.
  deadNodes_.clear();
  nodes.clear();
}

void Scene::FlushDestroyed() {
  // Handlers may destroy more objects during a flush. Those requests are only queued, and the loop
  // below repeats until both queues are empty.
  if (flushing_) return;
  flushing_ = true;
  ++deferDepth_;
  while (!pendingComponents_.empty() || !pendingNodes_.empty()) {
    // Components first: a queued component may sit on a node queued after it.
    auto components = std::move(pendingComponents_);
    pendingComponents_.clear();
    for (Component* c : components) ReleaseComponent(c);
    auto nodes = std::move(pendingNodes_);
    pendingNodes_.clear();
    for (Node* n : nodes) ReleaseNode(n);
  }
  --deferDepth_;
  // Closes the holes and renumbers: [A, empty, B] becomes [A, B], and B's index goes from 2 to 1.
  if (registryHoles_ > 0 && !inFrame_) {
    std::erase(registry_, nullptr);
    for (size_t i = 0; i < registry_.size(); ++i) registry_[i]->registryIndex_ = i;
    registryHoles_ = 0;
  }
  flushing_ = false;
}

}  // namespace Orvanta::Engine
