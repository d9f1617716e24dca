/*
 * Drives touch input through a scene in fixed frames and checks the fingers, gestures and
 * selections that result. Input calls queue events and Step has them processed, so a test queues
 * downs, moves, ups or wheel notches, steps, and then reads finger state or the vectors that the
 * signal handlers fill. Positions are pixels on a 1000 x 1000 screen with y pointing up. The
 * selection tests extend the same fixture with a selector and two selectable spheres, whose events
 * are recorded in one list in the order they happen.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/camera.h"
#include "engine/mesh_renderer.h"
#include "engine/primitives.h"
#include "engine/scene.h"
#include "engine/selection.h"
#include "engine/touch.h"

namespace Orvanta::Engine {
namespace {

// Tap and wheel timing is counted in these steps: Step(60) lets one second pass, Step(30) half a
// second.
constexpr double kFrame = 1.0 / 60.0;

// Base fixture. The handlers record finger ids in arrival order, so a test can compare whole
// sequences and clear a vector when it wants to look at one phase alone.
class EngineTouchTest : public testing::Test {
 protected:
  void SetUp() override {
    // At 160 dpi the tap distance works out at 12 px, half of the 24 px that the 320 dpi case
    // below relies on.
    scene.SetScreen(1000, 1000, 160);
    camera = scene.CreateNode("camera")->AddComponent<Camera>();
    camera->SetFieldOfView(60);
    subs.Add(touch().OnFingerDown.Connect([this](const Finger& f) { downs.push_back(f.index); }));
    subs.Add(touch().OnFingerUp.Connect([this](const Finger& f) { ups.push_back(f.index); }));
    subs.Add(touch().OnFingerTap.Connect([this](const Finger& f) {
      taps.push_back(f.index);
      tapCounts.push_back(f.tapCount);
    }));
  }
  Touch& touch() { return scene.GetTouch(); }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) scene.Step(kFrame);
  }
  // World size of one pixel at `depth` in front of the camera.
  float PixelAt(float depth) const { return 2 * depth * std::tan(30 * kDeg2Rad) / 1000.0f; }

  Scene scene;
  Camera* camera = nullptr;
  // Declared after scene and so destroyed before it: the connections go while the signals they
  // belong to still exist.
  Rx::CompositeSubscription subs;
  std::vector<int> downs, ups, taps, tapCounts;
};

TEST_F(EngineTouchTest, OneFingerDragReportsPerFrameDeltas) {
  touch().FingerDown(7, {100, 100});
  Step();
  ASSERT_EQ(1u, touch().Fingers().size());
  // The pointer may be kept across steps because a finger stays at one address until the Update
  // after the one that lifts it.
  const Finger* f = touch().Fingers()[0];
  EXPECT_EQ((std::vector<int>{7}), downs);
  // A new finger starts with its last position equal to its current one, so the frame of the down
  // has no delta.
  EXPECT_EQ(Vec2(0), f->ScreenDelta());
  touch().FingerMove(7, {105, 98});
  touch().FingerMove(7, {110, 95});  // several moves between frames add up
  Step();
  // The last position is the one at the start of the frame, not that of the first queued move,
  // which is why both moves count: (110, 95) - (100, 100) = (10, -5).
  EXPECT_EQ(Vec2(100, 100), f->lastScreenPosition);
  EXPECT_EQ(Vec2(10, -5), f->ScreenDelta());
  EXPECT_EQ(Vec2(10, -5), Touch::ScreenDelta(touch().Fingers()));
  Step();  // no movement this frame
  EXPECT_EQ(Vec2(0), f->ScreenDelta());
  // The swipe is measured from where the finger went down, so unlike the frame delta it outlives a
  // frame without movement.
  EXPECT_EQ(Vec2(10, -5), f->SwipeScreenDelta());
  // World delta at a depth, through the camera (looking along +Z from the origin).
  touch().FingerMove(7, {130, 95});
  Step();
  Vec3 w = Touch::WorldDelta(touch().Fingers(), 4.0f, *camera);
  // 20 px at depth 4 is 20 * 0.0046188 = about 0.0924 units along x.
  EXPECT_NEAR(20 * PixelAt(4), w.x, 1e-5f);
  EXPECT_NEAR(0.0f, w.y, 1e-6f);
  EXPECT_NEAR(0.0f, w.z, 1e-6f);
  touch().FingerUp(7, {130, 95});
  Step();
  EXPECT_TRUE(touch().Fingers().empty());
  // A lifted finger leaves Fingers() at once but stays in AllFingers() for the frame of the up, so
  // that code polling once per frame can still see it.
  ASSERT_EQ(1u, touch().AllFingers().size());
  EXPECT_TRUE(touch().AllFingers()[0]->up);
  EXPECT_EQ((std::vector<int>{7}), ups);
  EXPECT_TRUE(taps.empty());  // moved 30 px: a drag
  Step();
  EXPECT_TRUE(touch().AllFingers().empty());
}

TEST_F(EngineTouchTest, TapVersusDragThresholds) {
  struct Case {
    const char* what;
    int holdFrames;
    std::vector<Vec2> moves;
    float dpi;
    bool tap;
  };
  // The release comes one frame after the hold, so 3 hold frames make an age of about 4/60 = 0.07
  // s without moves, and 30 make 31/60 = 0.52 s. The case that moves away and back ends where it
  // began, yet fails as a tap because the largest distance reached, 30 px, is what counts.
  const Case cases[] = {
      {"quick, still", 3, {}, 160, true},
      {"quick, small wobble", 3, {{505, 503}}, 160, true},
      {"quick, moved 20 px", 3, {{520, 500}}, 160, false},
      {"moved away and back", 3, {{530, 500}, {500, 500}}, 160, false},
      {"held 0.5 s", 30, {}, 160, false},
      {"20 px at 320 dpi is within 24", 3, {{520, 500}}, 320, true},
  };
  int id = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scene.SetScreen(1000, 1000, c.dpi);
    taps.clear();
    touch().FingerDown(++id, {500, 500});
    Step();
    for (const Vec2& m : c.moves) {
      touch().FingerMove(id, m);
      Step();
    }
    Step(c.holdFrames);
    // The up carries a position of its own that also counts towards the swipe, so it repeats the
    // last one to add no movement.
    touch().FingerUp(id, c.moves.empty() ? Vec2(500, 500) : c.moves.back());
    Step();
    EXPECT_EQ(c.tap, taps.size() == 1);
    Step(60);  // keep taps apart
  }
}

TEST_F(EngineTouchTest, QuickTapsCountUp) {
  // The second release follows the first by 4 frames, about 0.07 s, at the same spot, so it
  // continues the count instead of starting again at 1.
  for (int i = 0; i < 2; ++i) {
    touch().FingerDown(1, {300, 300});
    Step();
    touch().FingerUp(1, {301, 300});
    Step(3);
  }
  EXPECT_EQ((std::vector<int>{1, 2}), tapCounts);
  // A down and up between two frames is still a down, an up and a tap.
  downs.clear();
  ups.clear();
  Step(60);
  // Both events are handled in one Update, giving an age of 0 and no swipe, which passes both tap
  // limits.
  touch().FingerDown(2, {100, 100});
  touch().FingerUp(2, {100, 100});
  Step();
  EXPECT_EQ((std::vector<int>{2}), downs);
  EXPECT_EQ((std::vector<int>{2}), ups);
  EXPECT_EQ(2, taps.back());
}

TEST_F(EngineTouchTest, PinchScaleIsTheSpreadRatio) {
  touch().FingerDown(1, {400, 500});
  touch().FingerDown(2, {600, 500});
  Step();
  // On the frame of the down, last and current positions agree, so the spread ratio is 1.
  EXPECT_FLOAT_EQ(1.0f, touch().PinchScale(touch().Fingers()));
  touch().FingerMove(1, {300, 500});
  touch().FingerMove(2, {700, 500});
  Step();
  auto fingers = touch().Fingers();
  // The centre stays at x = 500 while the summed distances to it grow from 100 + 100 to 200 + 200,
  // hence 2.
  EXPECT_FLOAT_EQ(2.0f, touch().PinchScale(fingers));
  EXPECT_FLOAT_EQ(2.0f, touch().PinchScale(fingers, 0.5f));  // no wheel: sensitivity unused
  EXPECT_LT(glm::dot(fingers[0]->ScreenDelta(), fingers[1]->ScreenDelta()), 0.0f);
  // The deltas of -100 and +100 px average to zero: a symmetric pinch does not pan.
  EXPECT_EQ(Vec2(0), Touch::ScreenDelta(fingers));
  touch().FingerMove(1, {450, 500});
  touch().FingerMove(2, {550, 500});
  Step();
  // The ratio is per frame, not since the down: 50 + 50 against the previous frame's 200 + 200
  // gives 0.25.
  EXPECT_FLOAT_EQ(0.25f, touch().PinchScale(touch().Fingers()));
  // A quarter turn about the centre twists by 90 degrees, counter-clockwise positive.
  touch().FingerMove(1, {500, 450});
  touch().FingerMove(2, {500, 550});
  Step();
  // Finger 1 goes from (-50, 0) to (0, -50) relative to the centre. The cross product is +2500 and
  // the dot product 0, so the angle is +90; finger 2 mirrors it and the average is the same.
  EXPECT_NEAR(90.0f, Touch::TwistDegrees(touch().Fingers()), 1e-3f);
  EXPECT_FLOAT_EQ(1.0f, touch().PinchScale(touch().Fingers()));
  // One finger alone never pinches.
  touch().FingerUp(2, {500, 550});
  Step();
  touch().FingerMove(1, {200, 200});
  Step();
  EXPECT_FLOAT_EQ(1.0f, touch().PinchScale(touch().Fingers()));
}

TEST_F(EngineTouchTest, TwoFingerPanMovesTogether) {
  touch().FingerDown(1, {400, 500});
  touch().FingerDown(2, {600, 500});
  Step();
  touch().FingerMove(1, {410, 520});
  touch().FingerMove(2, {610, 520});
  Step();
  auto fingers = touch().Fingers();
  // The mean is taken over both fingers, so two that move alike pan by the distance of one, not by
  // twice that.
  EXPECT_EQ(Vec2(10, 20), Touch::ScreenDelta(fingers));
  EXPECT_GT(glm::dot(fingers[0]->ScreenDelta(), fingers[1]->ScreenDelta()), 0.0f);
  // Both fingers shift by the same amount, so each stays 100 px from the moving centre.
  EXPECT_FLOAT_EQ(1.0f, touch().PinchScale(fingers));
  Vec3 w = Touch::WorldDelta(fingers, 10.0f, *camera);
  // One pixel at depth 10 is about 0.01155 units, so the 10 and 20 px become about 0.115 and
  // 0.231.
  EXPECT_NEAR(10 * PixelAt(10), w.x, 1e-5f);
  EXPECT_NEAR(20 * PixelAt(10), w.y, 1e-5f);
  EXPECT_EQ(Vec2(510, 520), Touch::ScreenCenter(fingers));
}

TEST_F(EngineTouchTest, MouseMapsToFingers) {
  // Left drag: one finger.
  touch().MousePress(MouseButton::Left, {100, 100});
  Step();
  touch().MouseMove({120, 100});
  Step();
  ASSERT_EQ(1u, touch().Fingers().size());
  EXPECT_EQ(FingerSource::Mouse, touch().Fingers()[0]->source);
  EXPECT_EQ(Vec2(20, 0), Touch::ScreenDelta(touch().Fingers()));
  touch().MouseRelease(MouseButton::Left, {120, 100});
  Step();
  EXPECT_TRUE(touch().Fingers().empty());

  // Right (or middle) drag: two fingers moving the same way.
  touch().MousePress(MouseButton::Right, {300, 300});
  touch().MousePress(MouseButton::Middle, {300, 300});  // a second button adds nothing
  Step();
  touch().MouseMove({310, 290});
  Step();
  auto pan = touch().Fingers();
  // The pan has two fingers even with two buttons held, since the second press finds the pair
  // already down.
  ASSERT_EQ(2u, pan.size());
  EXPECT_GT(glm::dot(pan[0]->ScreenDelta(), pan[1]->ScreenDelta()), 0.0f);
  EXPECT_EQ(Vec2(10, -10), Touch::ScreenDelta(pan));
  // The pan fingers lie on the same point, so their spread is 0 in both frames; the ratio then
  // falls back to 1 instead of dividing by zero.
  EXPECT_FLOAT_EQ(1.0f, touch().PinchScale(pan));
  touch().MouseRelease(MouseButton::Right, {310, 290});
  Step();
  // The middle button still holds the pair down; the fingers lift when the last pan button is
  // released.
  EXPECT_EQ(2u, touch().Fingers().size());
  touch().MouseRelease(MouseButton::Middle, {310, 290});
  Step();
  EXPECT_TRUE(touch().Fingers().empty());
  // The left drag went 20 px, beyond the 12 px limit, and pan fingers do not count as taps however
  // they move.
  EXPECT_TRUE(taps.empty());
}

TEST_F(EngineTouchTest, WheelMakesAPinchWithItsSensitivity) {
  downs.clear();
  touch().Wheel(1, {500, 500});
  Step();
  EXPECT_EQ(2u, downs.size());  // the pinch fingers go down first
  float seen = 0;
  int opposite = 0;
  // The first notch takes effect on the third pass: two frames of rest after the down, then the
  // frame that moves the fingers. The loop stops at the frame where the delta is seen, since it
  // lasts for that frame alone.
  for (int i = 0; i < 4 && seen == 0; ++i) {
    Step();
    if (touch().WheelDelta() != 0) {
      auto f = touch().Fingers();
      ASSERT_EQ(2u, f.size());
      seen = touch().PinchScale(f, 0.5f);
      EXPECT_FLOAT_EQ(1.0f, touch().PinchScale(f, 0));
      // The finger positions give no scale for the wheel; all of it comes from the wheel delta and
      // the sensitivity.
      EXPECT_FLOAT_EQ(1.0f, Touch::PinchRatio(f));
      opposite += glm::dot(f[0]->ScreenDelta(), f[1]->ScreenDelta()) < 0;
      EXPECT_EQ(Vec2(0), Touch::ScreenDelta(f));
    }
  }
  EXPECT_FLOAT_EQ(1.1f, seen);  // 1 + 0.2 x 0.5 per notch
  EXPECT_EQ(1, opposite);
  // Further notches while held, backwards this time.
  touch().Wheel(-2, {700, 700});
  Step();
  // The pinch is still active, so this notch skips the resting frames and acts on the next step.
  // The new position (700, 700) is ignored until the fingers have lifted.
  EXPECT_FLOAT_EQ(-2.0f, touch().WheelDelta());
  // Two notches back divide by 1.1 twice, which is about 0.826. Forward and backward notches
  // therefore cancel exactly in count.
  EXPECT_NEAR(1.0f / (1.1f * 1.1f), touch().PinchScale(touch().Fingers(), 0.5f), 1e-6f);
  EXPECT_LT(glm::dot(touch().Fingers()[0]->ScreenDelta(), touch().Fingers()[1]->ScreenDelta()), 0);
  Step();
  EXPECT_FLOAT_EQ(0.0f, touch().WheelDelta());
  // The fingers lift once the wheel rests, without taps.
  Step(30);
  EXPECT_TRUE(touch().Fingers().empty());
  EXPECT_EQ(2u, ups.size());
  EXPECT_TRUE(taps.empty());
}

TEST_F(EngineTouchTest, DisabledTouchDropsInput) {
  touch().FingerDown(1, {10, 10});
  Step();
  touch().SetEnabled(false);
  // Disabling clears the fingers immediately, without waiting for a step.
  EXPECT_TRUE(touch().Fingers().empty());
  touch().FingerDown(2, {20, 20});
  // The down queued while disabled is discarded by this step, so enabling touch later does not
  // bring finger 2 back.
  Step();
  EXPECT_TRUE(touch().Fingers().empty());
  touch().SetEnabled(true);
  touch().FingerDown(3, {30, 30});
  Step();
  EXPECT_EQ(1u, touch().Fingers().size());
  // Flipping y against the screen height of 1000 turns 300 from the top into 700 from the bottom.
  EXPECT_EQ(Vec2(30, 700), Touch::FromTopLeft({30, 300}, 1000));
}

// Selection as the model page sets it up: one selector, at most one selected node, a
// finger-down selects, lifting the finger deselects.
class EngineSelectionTest : public EngineTouchTest {
 protected:
  // The base SetUp must run first, since it creates the camera that ScreenOf uses and sets the
  // screen size.
  void SetUp() override {
    EngineTouchTest::SetUp();
    SelectByFinger::Options o;
    o.deselectWithFingers = true;
    o.deselectWithNothing = true;
    o.limit = SelectByFinger::Limit::DeselectFirst;
    o.maxSelectables = 1;
    o.reselect = SelectByFinger::Reselect::KeepSelected;
    selector = scene.CreateNode("touch")->AddComponent<SelectByFinger>(o);
    // The selector is wired to finger-down here by hand; in these tests this connection is what
    // makes a touch try to select.
    subs.Add(touch().OnFingerDown.Connect(
        [this](const Finger& f) { selector->SelectScreenPosition(f); }));
    // At depth 10 the spheres project to about (327, 500) and (673, 500), and the tissue to about
    // (500, 673), so a touch aimed at one centre is well away from the others.
    a = MakeSphere({-2, 0, 10}, true);
    b = MakeSphere({2, 0, 10}, true);
    MakeSphere({0, 2, 10}, false);  // a tissue: collider but not selectable
    subs.Add(
        a->OnSelected.Connect([this](const Finger* f) { events.push_back(f ? f->index : -99); }));
    // A deselection is recorded as 0 and a selection as the finger's id, or -99 without a finger,
    // so finger ids in these tests must not be 0.
    subs.Add(a->OnDeselected.Connect([this] { events.push_back(0); }));
  }
  // Returns null for a sphere that is not selectable; the node itself still exists in the scene.
  Selectable* MakeSphere(const Vec3& at, bool selectable) {
    Node* n = Primitives::Create(scene, PrimitiveType::Sphere);
    n->SetPosition(at);
    return selectable ? n->AddComponent<Selectable>() : nullptr;
  }
  Vec2 ScreenOf(const Selectable* s) const {
    return Vec2(camera->WorldToScreenPoint(s->GetNode().Position()));
  }
  SelectByFinger* selector = nullptr;
  Selectable* a = nullptr;
  Selectable* b = nullptr;
  std::vector<int> events;
};

TEST_F(EngineSelectionTest, FingerSelectsWhatItHitsUntilItLifts) {
  touch().FingerDown(5, ScreenOf(a));
  Step();
  EXPECT_TRUE(a->IsSelected());
  EXPECT_EQ(1, selector->SelectedCount());
  EXPECT_EQ(1, touch().SelectedCount());
  ASSERT_EQ(1u, a->SelectingFingers().size());
  EXPECT_EQ(5, a->SelectingFingers()[0]->index);
  touch().FingerMove(5, {0, 0});  // dragging off the node keeps the selection
  Step();
  EXPECT_TRUE(a->IsSelected());
  touch().FingerUp(5, {0, 0});
  Step();
  EXPECT_FALSE(a->IsSelected());
  EXPECT_EQ(0, touch().SelectedCount());
  // Exactly one selection and one deselection: the drag off the sphere adds no event.
  EXPECT_EQ((std::vector<int>{5, 0}), events);
}

TEST_F(EngineSelectionTest, LimitReselectAndNothing) {
  touch().FingerDown(1, ScreenOf(a));
  Step();
  touch().FingerDown(2, ScreenOf(a));  // kept selected, second finger joins
  Step();
  EXPECT_EQ(2u, a->SelectingFingers().size());
  // The joining finger does not raise OnSelected again, because the node was already selected.
  EXPECT_EQ((std::vector<int>{1}), events);
  touch().FingerUp(1, ScreenOf(a));
  Step();
  EXPECT_TRUE(a->IsSelected());        // one selecting finger still down
  touch().FingerDown(3, ScreenOf(b));  // at most one: the first is deselected
  Step();
  EXPECT_FALSE(a->IsSelected());
  EXPECT_TRUE(b->IsSelected());
  touch().FingerDown(4, {500, 900});  // hits nothing: deselect all
  Step();
  EXPECT_FALSE(b->IsSelected());
  touch().FingerDown(6, Vec2(camera->WorldToScreenPoint({0, 2, 10})));  // the tissue
  Step();
  // The tissue is hit but has no Selectable, so the count stays at zero.
  EXPECT_EQ(0, touch().SelectedCount());
}

TEST_F(EngineSelectionTest, WheelAndGuiFingersDoNotSelect) {
  touch().FingerDown(1, ScreenOf(a), /*overGui=*/true);
  Step();
  EXPECT_FALSE(a->IsSelected());
  touch().FingerUp(1, ScreenOf(a));
  // The two wheel fingers go down on the first of the next steps, right on the sphere, and raise
  // OnFingerDown like other fingers; the selection has to tell them apart.
  touch().Wheel(1, ScreenOf(a));
  Step(3);
  EXPECT_FALSE(a->IsSelected());
  // A disabled selectable is passed over, a disabled selector selects nothing.
  Step(30);
  a->SetEnabled(false);
  touch().FingerDown(2, ScreenOf(a));
  Step();
  EXPECT_FALSE(a->IsSelected());
  touch().FingerUp(2, ScreenOf(a));
  // Enabled again before the next touch, so that only the disabled selector can be what prevents
  // the selection.
  a->SetEnabled(true);
  selector->SetEnabled(false);
  touch().FingerDown(3, ScreenOf(a));
  Step();
  EXPECT_FALSE(a->IsSelected());
}

TEST_F(EngineSelectionTest, DragFilterYieldsOnlyTheSelectingFingers) {
  FingerFilter filter;
  filter.requiredSelectable = a;
  touch().FingerDown(1, {900, 900});  // elsewhere (deselects nothing selected)
  Step();
  // While the required node is unselected the filter yields nothing, even though a finger is down.
  EXPECT_TRUE(filter.GetFingers(touch()).empty());
  touch().FingerDown(2, ScreenOf(a));
  Step();
  auto fingers = filter.GetFingers(touch());
  ASSERT_EQ(1u, fingers.size());
  EXPECT_EQ(2, fingers[0]->index);
  touch().FingerMove(1, {950, 950});
  touch().FingerMove(2, ScreenOf(a) + Vec2(30, 0));
  Step();
  // Counting finger 1 as well would average (50, 50) and (30, 0) to (40, 25).
  EXPECT_EQ(Vec2(30, 0), Touch::ScreenDelta(filter.GetFingers(touch())));
  FingerFilter all;
  EXPECT_EQ(2u, all.GetFingers(touch()).size());
  // The required count has to match: with two fingers down, asking for one yields an empty list,
  // not the first finger.
  all.requiredFingerCount = 1;
  EXPECT_TRUE(all.GetFingers(touch()).empty());
  touch().FingerUp(2, {0, 0});
  Step();
  // Lifting finger 2 deselects the node, so the filter is empty although finger 1 is still down.
  EXPECT_TRUE(filter.GetFingers(touch()).empty());
  // Fingers that started over the UI are ignored unless allowed; manual lists.
  touch().FingerDown(9, {10, 10}, true);
  Step();
  FingerFilter gui;
  EXPECT_EQ(1u, gui.GetFingers(touch()).size());  // finger 1 only
  gui.ignoreStartedOverGui = false;
  EXPECT_EQ(2u, gui.GetFingers(touch()).size());
  FingerFilter manual;
  manual.mode = FingerFilter::Mode::ManuallyAddedFingers;
  manual.ignoreStartedOverGui = false;
  // Fingers are listed in the order they went down, and finger 2 has lifted, so index 1 is finger
  // 9.
  manual.AddFinger(*touch().Fingers()[1]);
  ASSERT_EQ(1u, manual.GetFingers(touch()).size());
  EXPECT_EQ(9, manual.GetFingers(touch())[0]->index);
  manual.RemoveAllFingers();
  EXPECT_TRUE(manual.GetFingers(touch()).empty());
}

TEST_F(EngineSelectionTest, SelectableColorRecoloursThroughOverrides) {
  auto* renderer = a->GetNode().GetComponent<MeshRenderer>();
  PropertyBlock block;
  block.SetFloat("_StrokeWidth", 0.004f);
  // Set before the colour component exists, to show that its writes to _Color leave other
  // overrides in place.
  renderer->SetPropertyBlock(block);
  auto* color = a->GetNode().AddComponent<SelectableColor>(Color(1, 0, 0, 1), Color(0, 1, 1, 1));
  // The default colour is applied on attaching, without a step or a selection change.
  EXPECT_EQ(Color(1, 0, 0, 1), renderer->PropertyOverrides().GetColor("_Color"));
  touch().FingerDown(1, ScreenOf(a));
  Step();
  EXPECT_EQ(Color(0, 1, 1, 1), renderer->PropertyOverrides().GetColor("_Color"));
  // Changing the colour of a node that is selected at the time shows up at once.
  color->SetSelectedColor(Color(1, 1, 0, 1));
  EXPECT_EQ(Color(1, 1, 0, 1), renderer->PropertyOverrides().GetColor("_Color"));
  touch().FingerUp(1, ScreenOf(a));
  Step();
  EXPECT_EQ(Color(1, 0, 0, 1), renderer->PropertyOverrides().GetColor("_Color"));
  EXPECT_FLOAT_EQ(0.004f, renderer->PropertyOverrides().GetFloat("_StrokeWidth"));
}

TEST_F(EngineSelectionTest, DestroyingTheSelectedNodeDeselectsIt) {
  touch().FingerDown(1, ScreenOf(a));
  Step();
  ASSERT_EQ(1, touch().SelectedCount());
  a->GetNode().Destroy();
  // The deselection happens inside Destroy, so no step is needed before the count and the event
  // are right.
  EXPECT_EQ(0, touch().SelectedCount());
  EXPECT_EQ((std::vector<int>{1, 0}), events);
  // The finger outlives the node it selected; lifting it afterwards must cope with the node being
  // gone.
  touch().FingerUp(1, {0, 0});
  Step();
}

}  // namespace
}  // namespace Orvanta::Engine
