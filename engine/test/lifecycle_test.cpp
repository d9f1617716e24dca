/*
 * Checks when component callbacks run in relation to frames, activation and destruction. A logging
 * component appends "name:callback" entries to a log owned by the fixture, and many tests compare
 * the whole log, so a missing, extra or reordered call fails. The scene subscribes to a virtual
 * scheduler, which lets a test run frames one at a time with chosen durations. Clearing the log
 * between steps limits a comparison to one step. The last test uses a component with its own
 * scheduler callback to cover destruction outside the scene's frame.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/rx/virtual_scheduler.h"
#include "engine/scene.h"

namespace Orvanta::Engine {
namespace {

using namespace std::chrono_literals;
using Log = std::vector<std::string>;

// Records its lifecycle calls; optional hooks run inside them.
class Probe : public Component {
 public:
  Probe(Log* log, std::string name) : log_(log), name_(std::move(name)) {}
  std::function<void()> onStart, onUpdate, onDestroy;
  int updates = 0;

 protected:
  void OnCreate() override { Add("create"); }
  void OnEnable() override { Add("enable"); }
  void OnStart() override {
    // Logged before the hook runs, so anything the hook causes appears after this entry.
    Add("start");
    if (onStart) onStart();
  }
  void OnUpdate(double) override {
    ++updates;
    Add("update");
    if (onUpdate) onUpdate();
  }
  void OnLateUpdate(double) override { Add("late"); }
  void OnDisable() override { Add("disable"); }
  void OnDestroy() override {
    Add("destroy");
    if (onDestroy) onDestroy();
  }

 private:
  void Add(const char* what) { log_->push_back(name_ + ":" + what); }
  Log* log_;
  std::string name_;
};

class EngineLifecycleTest : public testing::Test {
 protected:
  Log log;  // outlives the scene, whose teardown still logs
  // Declared before the scene and therefore destroyed after it, since the scene holds a
  // subscription on it.
  Rx::VirtualScheduler scheduler;
  Scene scene{&scheduler};
};

TEST_F(EngineLifecycleTest, CreatedStartedUpdatedDestroyedInOrder) {
  Node* n = scene.CreateNode("n");
  auto* a = n->AddComponent<Probe>(&log, "a");
  EXPECT_EQ((Log{"a:create", "a:enable"}), log);
  EXPECT_FALSE(a->IsStarted());
  log.clear();
  scheduler.RunFrames(1);
  EXPECT_EQ((Log{"a:start", "a:update", "a:late"}), log);
  log.clear();
  scheduler.RunFrames(1);
  EXPECT_EQ((Log{"a:update", "a:late"}), log);
  log.clear();
  n->Destroy();  // outside a frame: at once
  EXPECT_EQ((Log{"a:disable", "a:destroy"}), log);
  EXPECT_TRUE(scene.Roots().empty());
  log.clear();
  // This frame frees the released component, so `a` must not be read from here on.
  scheduler.RunFrames(1);
  EXPECT_TRUE(log.empty());
}

TEST_F(EngineLifecycleTest, InactiveComponentsStartWhenActivated) {
  Node* group = scene.CreateNode("ModelGroup");
  group->SetActive(false);
  Node* child = group->CreateChild("tissue");
  auto* p = child->AddComponent<Probe>(&log, "p");
  EXPECT_EQ((Log{"p:create"}), log);  // created at once, enabled later
  scheduler.RunFrames(1);
  EXPECT_EQ(0, p->updates);
  log.clear();
  group->SetActive(true);
  EXPECT_EQ((Log{"p:enable"}), log);
  scheduler.RunFrames(1);
  // The first entry is left over from the activation above, as the log was not cleared; the frame
  // itself adds only start, update and late.
  EXPECT_EQ((Log{"p:enable", "p:start", "p:update", "p:late"}), log);
  log.clear();
  p->SetEnabled(false);
  scheduler.RunFrames(1);
  EXPECT_EQ((Log{"p:disable"}), log);
  log.clear();
  p->SetEnabled(true);
  // Enabling logs the first enable, and switching the node off and on adds a disable and enable
  // pair at once, before the frame runs. No second start follows.
  child->SetActive(false);
  child->SetActive(true);
  scheduler.RunFrames(1);
  // Started once only.
  EXPECT_EQ((Log{"p:enable", "p:disable", "p:enable", "p:update", "p:late"}), log);
}

TEST_F(EngineLifecycleTest, CreationDuringUpdateStartsNextFrame) {
  Node* n = scene.CreateNode("n");
  auto* a = n->AddComponent<Probe>(&log, "a");
  Probe* b = nullptr;
  a->onUpdate = [&] {
    // The hook runs every frame, so the null check limits it to one child.
    if (!b) b = n->CreateChild("child")->AddComponent<Probe>(&log, "b");
  };
  scheduler.RunFrames(1);
  // b is created and enabled inside a's update, but gets neither update nor late update in that
  // frame.
  EXPECT_EQ((Log{"a:create", "a:enable", "a:start", "a:update", "b:create", "b:enable", "a:late"}),
            log);
  log.clear();
  scheduler.RunFrames(1);
  // Starts run as a pass of their own ahead of the updates, so b:start precedes a:update although
  // a was created first.
  EXPECT_EQ((Log{"b:start", "a:update", "b:update", "a:late", "b:late"}), log);
}

TEST_F(EngineLifecycleTest, DestructionDuringUpdateIsDeferredToTheFrameEnd) {
  Node* n = scene.CreateNode("n");
  Node* child = n->CreateChild("child");
  auto* a = n->AddComponent<Probe>(&log, "a");
  auto* b = child->AddComponent<Probe>(&log, "b");
  auto* c = scene.CreateNode("other")->AddComponent<Probe>(&log, "c");
  scheduler.RunFrames(1);
  log.clear();
  bool checked = false;
  a->onUpdate = [&] {
    // The destroyed state is visible to queries at once, while OnDisable and OnDestroy wait for
    // the end of the frame.
    n->Destroy();  // itself, its child, their components
    EXPECT_TRUE(n->IsDestroyed());
    EXPECT_TRUE(child->IsDestroyed());
    EXPECT_FALSE(n->ActiveInHierarchy());
    EXPECT_EQ(nullptr, scene.Find("n"));
    checked = true;
  };
  scheduler.RunFrames(1);
  // Without this the expectations inside the hook could be skipped unnoticed.
  ASSERT_TRUE(checked);
  // b is not updated once its node is destroyed; c still is; release after late update.
  EXPECT_EQ(
      (Log{"a:update", "c:update", "c:late", "a:disable", "b:disable", "a:destroy", "b:destroy"}),
      log);
  // The remaining root is "other".
  EXPECT_EQ(1u, scene.Roots().size());
  (void)b;
  (void)c;
}

TEST_F(EngineLifecycleTest, DestroyFromDestroyAndComponentDestroy) {
  Node* x = scene.CreateNode("x");
  Node* y = scene.CreateNode("y");
  auto* a = x->AddComponent<Probe>(&log, "a");
  auto* b = y->AddComponent<Probe>(&log, "b");
  auto* c = y->AddComponent<Probe>(&log, "c");
  // The hook destroys a second node while the first is being released, so the release has to pick
  // up work queued during it.
  a->onDestroy = [&] { y->Destroy(); };  // a tool's teardown destroying its container
  scheduler.RunFrames(1);
  log.clear();
  c->Destroy();
  EXPECT_EQ((Log{"c:disable", "c:destroy"}), log);
  EXPECT_EQ(1u, y->Components().size());
  log.clear();
  x->Destroy();
  // y is queued only when a's OnDestroy runs, so a's pair is complete before b's begins. Nodes
  // destroyed together instead get all their disables before the first destroy.
  EXPECT_EQ((Log{"a:disable", "a:destroy", "b:disable", "b:destroy"}), log);
  EXPECT_TRUE(scene.Roots().empty());
  (void)b;
}

TEST_F(EngineLifecycleTest, DestroyedNodesAreReported) {
  Node* n = scene.CreateNode("n");
  n->CreateChild("c");
  std::vector<std::string> gone;
  // Copies the names, because the nodes are freed later. The parent is reported before its child.
  auto sub = scene.OnNodeDestroyed.Connect([&](Node& node) { gone.push_back(node.Name()); });
  n->Destroy();
  EXPECT_EQ((std::vector<std::string>{"n", "c"}), gone);
  // The fixture's scene outlives this function, so the handler must go before `gone` does.
  sub.Unsubscribe();
}

TEST_F(EngineLifecycleTest, SceneFollowsTheSchedulerAndStopsWithIt) {
  Probe* p = scene.CreateNode("n")->AddComponent<Probe>(&log, "p");
  EXPECT_EQ(1u, scheduler.FrameCallbackCount());
  scheduler.RunFrames(1, 500ms);
  scheduler.RunFrames(1, 250ms);
  EXPECT_EQ(2u, scene.FrameCount());
  // Time adds up the frames, 0.5 + 0.25 = 0.75 seconds, while DeltaTime holds just the last one.
  EXPECT_NEAR(0.75, scene.Time(), 1e-9);
  EXPECT_NEAR(0.25, scene.DeltaTime(), 1e-9);
  EXPECT_EQ(2, p->updates);
  {
    Rx::VirtualScheduler other;
    { Scene temporary(&other); }
    EXPECT_EQ(0u, other.FrameCallbackCount());
  }
}

TEST_F(EngineLifecycleTest, AFailingComponentDoesNotStopTheFrame) {
  auto* a = scene.CreateNode("a")->AddComponent<Probe>(&log, "a");
  auto* b = scene.CreateNode("b")->AddComponent<Probe>(&log, "b");
  // a is updated before b, so b's count of 2 shows that both frames carried on past the exception.
  a->onUpdate = [] { throw std::runtime_error("boom"); };
  scheduler.RunFrames(1);
  scheduler.RunFrames(1);
  EXPECT_EQ(2, b->updates);
  // Destruction still works afterwards (the frame ended cleanly).
  a->GetNode().Destroy();
  // The node is gone straight after Destroy, which shows the scene no longer considers itself
  // inside a frame.
  EXPECT_EQ(1u, scene.Roots().size());
}

TEST_F(EngineLifecycleTest, GetComponentsInChildrenSkipsInactiveUnlessAsked) {
  Node* root = scene.CreateNode("root");
  Node* on = root->CreateChild("on");
  Node* off = root->CreateChild("off");
  off->SetActive(false);
  auto* p1 = on->AddComponent<Probe>(&log, "1");
  auto* p2 = off->AddComponent<Probe>(&log, "2");
  p1->SetEnabled(false);  // disabled components are still found
  EXPECT_EQ((std::vector<Probe*>{p1}), root->GetComponentsInChildren<Probe>());
  EXPECT_EQ((std::vector<Probe*>{p1, p2}), root->GetComponentsInChildren<Probe>(true));
  // The search begins at the node itself and finds p2 although that node is inactive.
  EXPECT_EQ(p2, off->GetComponentInParent<Probe>());
  // GetComponent looks at the node's own components, not at its children.
  EXPECT_EQ(nullptr, root->GetComponent<Probe>());
  EXPECT_EQ((std::vector<Probe*>{p1}), scene.FindComponents<Probe>());
}

}  // namespace
}  // namespace Orvanta::Engine

namespace Orvanta::Engine {
namespace {

// A per-frame callback outside the scene's own loop (as tools subscribe on the scheduler)
// that destroys its component's node and then still uses the component.
class SelfDestroying : public Component {
 public:
  explicit SelfDestroying(Rx::VirtualScheduler* s) : scheduler_(s) {}
  bool destroyed = false;
  int after = 0;

 protected:
  void OnCreate() override {
    frame_ = scheduler_->EveryFrame([this](const Rx::FrameTick&) {
      // The scene is not in its frame here, so OnDestroy runs before Destroy returns and `after`
      // becomes 1. A deferred release would leave it 0.
      GetNode().Destroy();
      after = destroyed ? 1 : 0;  // members still readable after the release
    });
  }
  void OnDestroy() override {
    destroyed = true;
    // Cancels the callback from inside its own call; left connected, it would run next frame on a
    // freed component.
    frame_.Unsubscribe();
  }

 private:
  Rx::VirtualScheduler* scheduler_;
  Rx::Subscription frame_;
};

TEST(EngineLifecycleRelease, DestroyFromASchedulerCallbackIsImmediateAndSafe) {
  Rx::VirtualScheduler scheduler;
  Scene scene(&scheduler);
  auto* c = scene.CreateNode("tool")->AddComponent<SelfDestroying>(&scheduler);
  scheduler.RunFrames(1);  // the scene ticks first, then the tool's callback runs
  EXPECT_TRUE(scene.Roots().empty());
  EXPECT_TRUE(c->destroyed);
  // Readable because released objects stay allocated until the next frame starts; `c` must not be
  // used after the RunFrames below.
  EXPECT_EQ(1, c->after);
  scheduler.RunFrames(1);                         // the memory goes now; the tool runs no more
  EXPECT_EQ(1u, scheduler.FrameCallbackCount());  // only the scene
}

}  // namespace
}  // namespace Orvanta::Engine
