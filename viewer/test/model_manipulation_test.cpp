// Turning, zooming and moving the model with fingers on a real scene and its touch layer;
// the drag of tool handles, the magnifier and the gesture machinery.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/primitives.h"
#include "engine/scene.h"
#include "engine/selection.h"
#include "viewer/drag_translate.h"
#include "viewer/finger_extension.h"
#include "viewer/magnifier.h"
#include "viewer/model_manipulator.h"
#include "viewer/touch_gesture_generator.h"

namespace Orvanta::Panel::Component {
namespace {

using Engine::Vec2;
using Engine::Vec3;

// Scripted finger events go into a scene's touch layer, scene.Step() hands them to the components
// under test, and the checks read the resulting turn, scale, position or material values. A finger
// event takes effect only with the next Step, so the tests step between touch-down, movement and
// release. Turns are measured from the quaternion's w, the cosine of half the angle: fabs folds q
// and -q onto the shorter turn and min keeps rounding above 1 from making acos return NaN. The
// result therefore lies in 0 to 180, and a 270° turn would read as 90. Tests that select by finger
// first load the shared TouchGestureGenerator into their own scene.
float TurnDegrees(const Engine::Node& node) {
  const Engine::Quat q = node.Rotation();
  return glm::degrees(2 * std::acos(std::min(1.0f, std::fabs(q.w))));
}

// The nodes and components behind the raw pointers are created through `scene`, so they are used
// only while the fixture's scene exists.
struct ManipulatorTest : ::testing::Test {
  Engine::Scene scene;
  Engine::Camera* camera = nullptr;
  Engine::Node* group = nullptr;
  ModelManipulator* manipulator = nullptr;

  void SetUp() override { Make(390, 844); }
  // Builds a camera one unit in front of the group and runs one frame, so the components have
  // stepped once before a finger lands. A second call would add another camera and group to the
  // same scene, so a test that needs a different screen makes its own Scene.
  void Make(float w, float h) {
    scene.SetScreen(w, h);
    Engine::Node* eye = scene.CreateNode("Main Camera");
    camera = eye->AddComponent<Engine::Camera>();
    eye->SetPosition(Vec3(0, 0, -1));
    group = scene.CreateNode("ModelGroup");
    manipulator = group->AddComponent<ModelManipulator>();
    scene.Step();
  }
  Engine::Touch& touch() { return scene.GetTouch(); }
  // A one-finger drag from `from` by `by` in `steps` frames.
  void Drag(Vec2 from, Vec2 by, int steps = 4) {
    // The touch-down gets a frame of its own, so tracking starts at `from` before the first move
    // arrives.
    touch().FingerDown(0, from);
    scene.Step();
    for (int i = 1; i <= steps; ++i) {
      // Positions are computed from the start instead of being summed up, so the last one lands
      // exactly on from + by. With by.x = 195 and 4 steps the offsets are 48.75, 97.5, 146.25 and
      // 195. Without the cast, i / steps would be an integer division and stay 0 until the last
      // step.
      touch().FingerMove(0, from + by * (static_cast<float>(i) / steps));
      scene.Step();
    }
    // The finger lifts where it already is, so the release adds no motion; the extra Step lets it
    // take effect before a following drag.
    touch().FingerUp(0, from + by);
    scene.Step();
  }
};

// A drag across the whole short side turns the model by 270°, in portrait and landscape.
TEST_F(ManipulatorTest, ShortSideDragTurns270Degrees) {
  // 195 / 390 x 270 = 135. A full 390 px drag would turn 270°, which TurnDegrees would report as
  // 90.
  Drag(Vec2(10, 400), Vec2(195, 0));  // half the short side of 390 x 844: 135°
  EXPECT_NEAR(TurnDegrees(*group), 135, 0.1);
  // Dragging right turns the front to the right: about -up.
  EXPECT_NEAR(glm::dot(glm::axis(group->Rotation()), Vec3(0, -1, 0)), 1, 1e-4);

  Engine::Scene landscape;
  ManipulatorTest* self = this;
  (void)self;
  landscape.SetScreen(844, 390);
  Engine::Node* eye = landscape.CreateNode("Main Camera");
  eye->AddComponent<Engine::Camera>();
  eye->SetPosition(Vec3(0, 0, -1));
  Engine::Node* g = landscape.CreateNode("ModelGroup");
  g->AddComponent<ModelManipulator>();
  landscape.Step();
  auto& t = landscape.GetTouch();
  t.FingerDown(0, Vec2(100, 10));
  landscape.Step();
  // 130 / 390 x 270 = 90, while measuring against the long side of 844 would give about 42, so the
  // check tells the two sides apart. Screen y grows upward, and an upward drag turns about +x.
  t.FingerMove(0, Vec2(100, 10 + 130));  // a third of the short side 390, upward
  landscape.Step();
  EXPECT_NEAR(TurnDegrees(*g), 90, 0.1);
  EXPECT_NEAR(glm::dot(glm::axis(g->Rotation()), Vec3(1, 0, 0)), 1, 1e-4);
}

TEST_F(ManipulatorTest, FingerThatStartsInAnIgnoredAreaTurnsNothing) {
  const FixedScreenArea list(0, 0, 390, 300);
  manipulator->AddInterceptTransform(&list);
  // Adding the same area twice must leave one entry, otherwise the single removal below would not
  // empty the list.
  manipulator->AddInterceptTransform(&list);
  EXPECT_EQ(manipulator->InterceptAreas().size(), 1u);
  // The start point decides: this drag ends at y = 600, well outside the area, and still turns
  // nothing.
  Drag(Vec2(100, 100), Vec2(0, 500));  // from the list up over the model
  EXPECT_NEAR(TurnDegrees(*group), 0, 1e-3);
  Drag(Vec2(100, 400), Vec2(0, 100));  // outside it
  EXPECT_GT(TurnDegrees(*group), 1);
  // The area is a local registered by address, so it is taken out again before it goes out of
  // scope.
  manipulator->RemoveInterceptTransform(&list);
  EXPECT_TRUE(manipulator->InterceptAreas().empty());
}

// A pinch step that would pass a bound is dropped whole, not clamped to the bound: 4.9 x 1.1 =
// 5.39 leaves 4.9 and 0.42 x 0.9 = 0.378 leaves 0.42, while 4.5 x 1.1 = 4.95 and 1 x 0.5 = 0.5 are
// taken.
TEST_F(ManipulatorTest, PinchScalesInsideTheBoundsOnly) {
  struct Case {
    float scale, factor, expect;
  };
  for (const Case c : {Case{4.9f, 1.1f, 4.9f}, Case{4.5f, 1.1f, 4.95f}, Case{0.42f, 0.9f, 0.42f},
                       Case{1, 0.5f, 0.5f}}) {
    // Each case sets its own starting scale, so the result of the one before does not carry over.
    group->SetLocalScale(Vec3(c.scale));
    // Two fingers 100 px apart spread to 100 x factor about their centre.
    const Vec2 centre(195, 422);
    touch().FingerDown(0, centre - Vec2(50, 0));
    touch().FingerDown(1, centre + Vec2(50, 0));
    scene.Step();
    scene.Step();  // the first frame of a tracking does not count
    // Both fingers move by the same amount in opposite directions, so their midpoint rests and no
    // pan mixes in. For factor 1.1 they stand at x = 140 and 250, 110 px apart.
    touch().FingerMove(0, centre - Vec2(50 * c.factor, 0));
    touch().FingerMove(1, centre + Vec2(50 * c.factor, 0));
    scene.Step();
    EXPECT_NEAR(group->LocalScale().x, c.expect, 1e-4) << c.scale << " x " << c.factor;
    EXPECT_NEAR(group->LocalScale().z, c.expect, 1e-4);
    touch().FingerUp(0, Vec2(0));
    touch().FingerUp(1, Vec2(0));
    scene.Step();
  }
}

TEST_F(ManipulatorTest, LiftingOneOfTwoFingersEndsTheTracking) {
  touch().FingerDown(0, Vec2(100, 400));
  touch().FingerDown(1, Vec2(200, 400));
  scene.Step();
  touch().FingerUp(1, Vec2(200, 400));
  scene.Step();
  EXPECT_FALSE(manipulator->IsTracking());
  // Finger 0 is still down, and 200 px would be a turn of about 138° if it were tracked as a
  // one-finger drag.
  touch().FingerMove(0, Vec2(100, 600));
  scene.Step();
  EXPECT_NEAR(TurnDegrees(*group), 0, 1e-3);
  touch().FingerDown(2, Vec2(300, 400));  // a new finger starts again
  scene.Step();
  EXPECT_TRUE(manipulator->IsTracking());
}

TEST_F(ManipulatorTest, PanFollowsTheFingersButKeepsThePivotOnScreen) {
  // With the camera at z = -1 the pivot lies 2 units in front of it and projects to the screen
  // centre, x = 195.
  group->SetPosition(Vec3(0, 0, 1));
  auto pan = [&](Vec2 by) {
    touch().FingerDown(0, Vec2(180, 400));
    touch().FingerDown(1, Vec2(210, 400));
    scene.Step();
    scene.Step();
    // The same offset on both fingers keeps them 30 px apart, so the gesture pans without scaling.
    touch().FingerMove(0, Vec2(180, 400) + by);
    touch().FingerMove(1, Vec2(210, 400) + by);
    scene.Step();
    // The release point (0, 0) is far from the last move, yet the position read afterwards must
    // still show only the 50 px pan.
    touch().FingerUp(0, Vec2(0));
    touch().FingerUp(1, Vec2(0));
    scene.Step();
  };
  pan(Vec2(50, 0));
  const Vec3 moved = group->Position();
  EXPECT_GT(moved.x, 0.01f);
  EXPECT_NEAR(camera->WorldToScreenPoint(moved).x, 195 + 50, 0.5);
  // The pivot would go from x = 245 to 1245 on a screen 390 wide. The step is refused as a whole,
  // not cut at the edge, hence the exact comparison.
  pan(Vec2(1000, 0));  // would leave the screen: ignored
  EXPECT_EQ(group->Position(), moved);
}

TEST_F(ManipulatorTest, SelectedHandleStopsTheTurn) {
  Engine::Node* handle = Engine::Primitives::Create(scene, Engine::PrimitiveType::Sphere);
  handle->AddComponent<Engine::Selectable>();
  handle->SetPosition(Vec3(0, 0, 1));
  handle->SetLocalScale(Vec3(0.2f));
  // Loading adds the SelectByFinger machinery to this scene; it is what lets a finger select the
  // handle.
  Holo::Utils::TouchGestureGenerator::Instance().Load(scene);
  scene.Step();
  const Vec3 s = camera->WorldToScreenPoint(Vec3(0, 0, 1));
  Drag(Vec2(s.x, s.y), Vec2(100, 0));  // starts on the handle: selected while it drags
  EXPECT_NEAR(TurnDegrees(*group), 0, 1e-3);
  Drag(Vec2(20, 20), Vec2(100, 0));  // starts on nothing
  EXPECT_GT(TurnDegrees(*group), 1);
}

TEST(TouchGestureGeneratorTest, EnabledSwitchesTheTouchLayerOnChangesOnly) {
  Engine::Scene scene;
  // The instance is shared between tests while each scene is local, so a test has to load its own
  // scene before relying on it.
  auto& g = Holo::Utils::TouchGestureGenerator::Instance();
  g.Load(scene);
  g.Load(scene);  // again: one machinery node
  scene.Step();
  EXPECT_EQ(scene.FindComponents<Engine::SelectByFinger>().size(), 1u);
  g.DisableUserInteraction();
  EXPECT_FALSE(scene.GetTouch().Enabled());
  g.EnableUserInteraction();
  EXPECT_TRUE(scene.GetTouch().Enabled());
}

TEST(DragTranslateTest, HandleFollowsTheFingersThatSelectedIt) {
  Engine::Scene scene;
  scene.SetScreen(400, 400);
  Engine::Node* eye = scene.CreateNode("Main Camera");
  auto* camera = eye->AddComponent<Engine::Camera>();
  eye->SetPosition(Vec3(0, 0, -2));
  Engine::Node* handle = Engine::Primitives::Create(scene, Engine::PrimitiveType::Sphere);
  auto* selectable = handle->AddComponent<Engine::Selectable>();
  auto* drag = handle->AddComponent<Utilities::DragTranslate>();
  drag->SetDragTransform(handle);
  Holo::Utils::TouchGestureGenerator::Instance().Load(scene);
  scene.Step();

  // WorldToScreenPoint returns the depth in z, which the check for an unchanged depth further down
  // compares.
  const Vec3 before = camera->WorldToScreenPoint(handle->Position());
  scene.GetTouch().FingerDown(0, Vec2(200, 200));
  scene.Step();
  // An ASSERT, because the movement checks below mean nothing if the finger missed the sphere at
  // the screen centre.
  ASSERT_TRUE(selectable->IsSelected());
  // (240, 180) - (200, 200) = (40, -20): the handle has to shift by the same pixels as the finger.
  scene.GetTouch().FingerMove(0, Vec2(240, 180));
  scene.Step();
  const auto* finger = scene.GetTouch().Fingers().front();
  EXPECT_EQ(Utilities::FingerExtension::FingerTranslateDir(*finger), Vec2(40, -20));
  const Vec3 after = camera->WorldToScreenPoint(handle->Position());
  EXPECT_NEAR(after.x - before.x, 40, 0.01);
  EXPECT_NEAR(after.y - before.y, -20, 0.01);
  EXPECT_NEAR(after.z, before.z, 1e-4);  // same depth

  // A finger that selected nothing moves nothing.
  scene.GetTouch().FingerUp(0, Vec2(240, 180));
  // The release needs its own frame, so the handle is no longer selected when the next finger
  // lands.
  scene.Step();
  const Vec3 rest = handle->Position();
  scene.GetTouch().FingerDown(1, Vec2(10, 10));
  scene.Step();
  scene.GetTouch().FingerMove(1, Vec2(60, 10));
  scene.Step();
  EXPECT_EQ(handle->Position(), rest);
}

TEST(MagnifierTest, OneFingerMovesTheCentreAPinchScales) {
  Engine::Scene scene;
  // Odd sizes show the rounding: 391 / 2 and 845 / 2 give a start centre of 195 and 422, with the
  // half pixel dropped.
  scene.SetScreen(391, 845);
  auto* m = scene.CreateNode("Glass")->AddComponent<Components::Magnifier>();
  m->material = std::make_shared<Engine::Material>("Orvanta/Magnifier");
  scene.Step();
  EXPECT_EQ(m->material->GetVector("_Center"), Engine::Vec4(195, 422, 0, 0));
  EXPECT_FLOAT_EQ(m->material->GetFloat("_Radius"), 400);
  // The centre jumps to the finger on touch-down, without any move.
  scene.GetTouch().FingerDown(0, Vec2(30, 40));
  scene.Step();
  EXPECT_EQ(m->material->GetVector("_Center"), Engine::Vec4(30, 40, 0, 0));
  scene.GetTouch().FingerDown(1, Vec2(130, 40));
  scene.Step();
  // The distance grows from 130 - 30 = 100 px to 150 - 10 = 140 px, so the scale becomes 1.4.
  scene.GetTouch().FingerMove(0, Vec2(10, 40));
  scene.GetTouch().FingerMove(1, Vec2(150, 40));
  scene.Step();
  EXPECT_NEAR(m->Scale(), 1.4f, 1e-4);
  EXPECT_NEAR(m->material->GetFloat("_Scale"), 1.4f, 1e-4);
}

}  // namespace
}  // namespace Orvanta::Panel::Component
