// Clip planes, the clip box and the oblique plane on a small scene driven by fingers.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/clip_box.h"
#include "tools/clip_plane_tool.h"
#include "tools/color_hex.h"
#include "tools/cube_coord.h"
#include "tools/test/tool_fixture.h"

namespace Orvanta::Model::Tools::Testing {
namespace {

using Coordinate::BoxPlaneOffset;
using Coordinate::CubeCoord;
using Engine::MeshRenderer;
using Engine::Vec4;

TEST(CubeCoordTest, MeasuresContainsAndSubtracts) {
  // The arguments run top, bottom, left, right, front, back, so x spans -2 to 2, y spans -1 to 1
  // and z spans -3 to 3.
  const CubeCoord c(1, -1, -2, 2, -3, 3);
  EXPECT_FLOAT_EQ(c.XDistance(), 4);
  EXPECT_FLOAT_EQ(c.YDistance(), 2);
  EXPECT_FLOAT_EQ(c.ZDistance(), 6);
  EXPECT_EQ(c.Center(), Vec3(0, 0, 0));
  EXPECT_TRUE(c.Contain(Vec3(2, 1, -3)));  // bounds inclusive
  EXPECT_FALSE(c.Contain(Vec3(2.001f, 0, 0)));
  EXPECT_EQ(c.ToString(), "top: 1, bottom: -1, left: -2, right: 2, front: -3, back: 3");
  // Subtraction works side by side: top is 1.5 - 1 = 0.5 and back is 2 - 3 = -1, while the equal
  // sides give 0.
  const BoxPlaneOffset d = CubeCoord(1.5f, -1, -2, 2, -3, 2) - c;
  EXPECT_EQ(d, BoxPlaneOffset(0.5f, 0, 0, 0, 0, -1));
  EXPECT_EQ(BoxPlaneOffset::Zero(), BoxPlaneOffset());
}

class ClipTest : public ToolFixture {};

TEST_F(ClipTest, PlaneTypesNameTheirKeywordAndVector) {
  struct Case {
    ClipPlaneType type;
    const char* keyword;
    const char* vector;
  } cases[] = {
      {ClipPlaneType::Plane, "_CLIPPING_PLANE", "_ClipPlane"},
      {ClipPlaneType::BoxTop, "_CLIPPING_PLANE_TOP", "_ClipPlaneTop"},
      {ClipPlaneType::BoxBottom, "_CLIPPING_PLANE_BOTTOM", "_ClipPlaneBottom"},
      {ClipPlaneType::BoxLeft, "_CLIPPING_PLANE_LEFT", "_ClipPlaneLeft"},
      {ClipPlaneType::BoxRight, "_CLIPPING_PLANE_RIGHT", "_ClipPlaneRight"},
      {ClipPlaneType::BoxFront, "_CLIPPING_PLANE_FRONT", "_ClipPlaneFront"},
      {ClipPlaneType::BoxBack, "_CLIPPING_PLANE_BACK", "_ClipPlaneBack"},
  };
  auto* plane = scene.CreateNode("plane")->AddComponent<ClippingPlane>();
  // One plane runs through all the types, so each SetPlaneType has to replace the names and the id
  // left by the one before.
  for (const Case& c : cases) {
    plane->SetPlaneType(c.type);
    EXPECT_EQ(plane->Keyword(), c.keyword);
    EXPECT_EQ(plane->PropertyName(), c.vector);
    EXPECT_EQ(plane->ClipPlaneID(), Engine::PropertyToId(c.vector));
  }
  plane->SetPlaneType(static_cast<ClipPlaneType>(9));  // outside the table: names kept
  EXPECT_EQ(plane->Keyword(), "_CLIPPING_PLANE_BACK");
}

TEST_F(ClipTest, PlanesWriteTheirVectorsAndKeywords) {
  auto* tissue = AddTissue("liver", Vec3(-0.5f), Vec3(0.5f));
  MeshRenderer* r = tissue->meshRenderer();
  Engine::Node* a = scene.CreateNode("a");
  a->SetPosition(Vec3(0, 0.25f, 0));  // up +y through y = 0.25
  auto* top = a->AddComponent<ClippingPlane>();
  top->SetPlaneType(ClipPlaneType::BoxTop);
  Engine::Node* b = scene.CreateNode("b");
  // A turn of -90 degrees about z takes the node's up from +y to +x, and up is the plane's normal.
  b->SetLocalEulerAngles(Vec3(0, 0, -90));  // up +x
  b->SetPosition(Vec3(0.1f, 0, 0));
  auto* right = b->AddComponent<ClippingPlane>();
  right->SetPlaneType(ClipPlaneType::BoxRight);

  top->AddRenderer(r);
  top->AddRenderer(r);  // kept once
  top->AddRenderer(nullptr);
  right->AddRenderer(r);
  // Three calls, one entry: the duplicate and the null were both dropped.
  EXPECT_EQ(top->Renderers().size(), 1u);
  top->SetActive(true);
  right->SetActive(true);
  Step();
  const Engine::Material& m = *r->SharedMaterial();
  EXPECT_TRUE(m.IsKeywordEnabled("_CLIPPING_PLANE_TOP"));
  EXPECT_TRUE(m.IsKeywordEnabled("_CLIPPING_PLANE_RIGHT"));
  // Each plane read the overrides before writing: both vectors and the colour stay.
  const auto& block = r->PropertyOverrides();
  // The vector holds the normal in x, y, z and the plane's distance from the origin along that
  // normal in w. The top plane at y = 0.25 gives (0, 1, 0, 0.25), the right one at x = 0.1 gives
  // (1, 0, 0, 0.1).
  const Vec4 t = block.GetVector("_ClipPlaneTop"), k = block.GetVector("_ClipPlaneRight");
  EXPECT_NEAR(t.y, 1, 1e-6);
  EXPECT_NEAR(t.w, 0.25f, 1e-6);
  EXPECT_NEAR(k.x, 1, 1e-6);
  EXPECT_NEAR(k.w, 0.1f, 1e-6);
  EXPECT_TRUE(block.HasProperty("_Color"));

  // The vector follows the node every frame while on.
  a->SetPosition(Vec3(0, -0.2f, 0));
  Step();
  // The normal is still +y, so w is simply the node's new height.
  EXPECT_NEAR(r->PropertyOverrides().GetVector("_ClipPlaneTop").w, -0.2f, 1e-6);

  // Adding again re-applies the keyword state; removing all leaves the keyword;
  // removing one renderer switches it off there.
  r->SharedMaterial()->DisableKeyword("_CLIPPING_PLANE_TOP");
  top->AddRenderer(r);
  EXPECT_TRUE(m.IsKeywordEnabled("_CLIPPING_PLANE_TOP"));
  right->RemoveAllRenderer();
  EXPECT_TRUE(m.IsKeywordEnabled("_CLIPPING_PLANE_RIGHT"));
  top->RemoveRenderer(r);
  EXPECT_FALSE(m.IsKeywordEnabled("_CLIPPING_PLANE_TOP"));
  top->SetActive(false);
  EXPECT_TRUE(top->Renderers().empty());
}

// A clip box switched on over one tissue, with the camera placed so that the top face can be
// dragged. The tests share the face order Top, Bottom, Left, Right, Front, Back, so Face(0) is the
// top and Face(2) the left.
class ClipBoxTest : public ToolFixture {
 protected:
  void SetUp() override {
    ToolFixture::SetUp();
    // Tallest along y: 0.2 wide, 1 high, 0.4 deep, centred at (0.1, 0, 0).
    liver = AddTissue("liver", Vec3(0, -0.5f, -0.2f), Vec3(0.2f, 0.5f, 0.2f));
    // The tissue is added first because a box that finds none stays in its Prepare state, as
    // BoxWithoutTissuesStaysInert shows.
    box = tissueGroup->AddComponent<ClipBox>();
    Step();
    box->SetActive(true);
    // From above and in front, so the top face shows and screen motion has a part along y.
    LookFrom(Vec3(0, 2, -2.5f));
    Step();
  }
  Engine::Node* Face(size_t i) const { return box->Faces()[i]; }
  // The face's local height, which the tests compare with the box's own top value and with its
  // offset.
  float TopY() const { return Face(0)->LocalPosition().y; }

  Panel::Component::EffectController* liver = nullptr;
  ClipBox* box = nullptr;
};

TEST_F(ClipBoxTest, CubeIsTheLargestExtentPlusTenPercentOnEveryAxis) {
  // The largest extent is the height of 1, and 1 × 1.1 = 1.1 is used on all three axes. Half of it
  // is 0.55 around the centre (0.1, 0, 0), so left is -0.45 and right is 0.65.
  EXPECT_FLOAT_EQ(box->edgeLength(), 1.1f);
  const CubeCoord& c = box->InitialCube();
  EXPECT_NEAR(c.top, 0.55f, 1e-6);
  EXPECT_NEAR(c.bottom, -0.55f, 1e-6);
  EXPECT_NEAR(c.left, 0.1f - 0.55f, 1e-6);
  EXPECT_NEAR(c.right, 0.1f + 0.55f, 1e-6);
  EXPECT_NEAR(c.front, -0.55f, 1e-6);
  EXPECT_EQ(box->State.Value(), ClipBox::LifeCycleState::Initialize);
  ASSERT_NE(box->ClippingBox, nullptr);
  EXPECT_EQ(box->ClippingBox->Parent(), modelGroup);  // beside the tissue group
  // Faces: names, outward normals, sizes spanning the box.
  const char* names[] = {"Top", "Bottom", "Left", "Right", "Front", "Back"};
  const Vec3 normals[] = {{0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(Face(i)->Name(), names[i]);
    // A face's up vector is its outward normal; a dot product of 1 means that both unit vectors
    // point the same way.
    const Vec3 up = Face(i)->Up();
    EXPECT_NEAR(glm::dot(up, normals[i]), 1, 1e-5) << names[i];
    // The scale is a tenth of the length the face covers: 1.1 × 0.1 = 0.11.
    EXPECT_NEAR(Face(i)->LocalScale().x, 0.11f, 1e-6);
  }
  // A side face sits on its own bound and at the cube's centre on the other two axes, both 0 here.
  EXPECT_EQ(Face(2)->LocalPosition(), Vec3(c.left, 0, 0));
}

TEST_F(ClipBoxTest, ClipsTheTissuesAndTakesTheirTouchesWhileOn) {
  const Engine::Material& m = *liver->meshRenderer()->SharedMaterial();
  const auto* collider = liver->GetNode().GetComponent<Engine::Collider>();
  EXPECT_TRUE(m.IsKeywordEnabled("_CLIPPING_PLANE_TOP"));
  EXPECT_TRUE(m.IsKeywordEnabled("_CLIPPING_PLANE_BACK"));
  // While the box is on, the tissue's collider is off, so a touch reaches the faces and not the
  // tissue behind them.
  EXPECT_FALSE(collider->Enabled());
  EXPECT_TRUE(box->ClippingBox->ActiveSelf());
  const Vec4 top = liver->meshRenderer()->PropertyOverrides().GetVector("_ClipPlaneTop");
  EXPECT_NEAR(top.w, 0.55f, 1e-5);

  // Switching off has to undo all of it: the keywords, the collider and the visible box.
  box->Toggle();
  EXPECT_FALSE(m.IsKeywordEnabled("_CLIPPING_PLANE_TOP"));
  EXPECT_FALSE(m.IsKeywordEnabled("_CLIPPING_PLANE_FRONT"));
  EXPECT_TRUE(collider->Enabled());
  EXPECT_FALSE(box->ClippingBox->ActiveSelf());
}

TEST_F(ClipBoxTest, TopFaceStopsATenthOfTheEdgeAboveTheBottom) {
  int dragging = 0, ended = 0;
  auto a = box->OnManipulatorDragging.Connect([&] { ++dragging; });
  auto b = box->OnManipulatorEnded.Connect([&] { ++ended; });
  const Vec2 at = ScreenOf(Face(0)->Position());
  // The first frame of the touch moves nothing.
  touch().FingerDown(1, at);
  // This move of 20 pixels only sets the point from which later moves are measured, so the face
  // must still be at 0.55.
  touch().FingerMove(1, at + Vec2(0, -20));
  Step();
  EXPECT_NEAR(TopY(), 0.55f, 1e-6);
  Vec2 p = at + Vec2(0, -20);
  for (int i = 0; i < 8; ++i) {
    p += Vec2(0, -10);
    touch().FingerMove(1, p);
    Step();
  }
  Step();  // a move made after the box's check is checked in the next frame
  EXPECT_LT(TopY(), 0.5f);
  EXPECT_GT(dragging, 0);
  // Three views of one drag must agree: the face's position, the observable top, and the offset,
  // which is the change from the initial 0.55.
  EXPECT_NEAR(box->top.Value(), TopY(), 1e-4);
  EXPECT_NEAR(box->Offset().top, TopY() - 0.55f, 1e-4);
  // The side faces follow: re-centred, re-sized.
  EXPECT_NEAR(Face(2)->LocalPosition().y, (TopY() - 0.55f) / 2, 1e-4);
  EXPECT_NEAR(Face(2)->LocalScale().x, (TopY() + 0.55f) * 0.1f, 1e-4);
  // A hundred coarse steps reach the limit and two hundred single pixels follow. A step that would
  // pass the limit is refused, so coarse steps alone could leave the face too far short for the
  // 0.01 check below.
  for (int i = 0; i < 300; ++i) {
    p += Vec2(0, i < 100 ? -10 : -1);  // fine steps at the end to come close
    touch().FingerMove(1, p);
    Step();
  }
  touch().FingerUp(1, p);
  Step(2);
  // One touch gives one end event, however many drag events came before it.
  EXPECT_EQ(ended, 1);
  // The bottom is at -0.55 and a tenth of the edge is 0.11, so the top has to stay above -0.44.
  const float limit = -0.55f + 0.11f;
  EXPECT_GT(TopY(), limit);
  EXPECT_LT(TopY(), limit + 0.01f);
  // Released and dragged again: still not past the limit.
  Drag(ScreenOf(Face(0)->Position()), Vec2(0, -15), 40);
  EXPECT_GT(TopY(), limit);
  EXPECT_NEAR(box->top.Value(), TopY(), 1e-4);
}

TEST_F(ClipBoxTest, OutwardDragsAndSideFacesStayInsideTheCube) {
  // Pull the top face up: beyond the initial cube it is refused.
  Drag(ScreenOf(Face(0)->Position()), Vec2(0, 10), 30);
  // The small tolerance covers rounding; the initial cube is the outer bound for the face.
  EXPECT_LE(TopY(), 0.55f + 1e-4f);
  EXPECT_NEAR(box->top.Value(), TopY(), 1e-4);
  // Move the top face down, then a side face still moves inward (its centre is off the
  // cube centre now).
  Drag(ScreenOf(Face(0)->Position()), Vec2(0, -10), 10);
  const float top = TopY();
  ASSERT_LT(top, 0.5f);
  // The eye stands off the x axis, so the left face's travel along x still shows as motion across
  // the screen that a sideways drag can follow.
  LookFrom(Vec3(-2.5f, 0.5f, -0.5f));  // the left face in view
  Step();
  const float left = Face(2)->LocalPosition().x;
  Drag(ScreenOf(Face(2)->Position()), Vec2(10, 0), 6);
  EXPECT_GT(Face(2)->LocalPosition().x, left + 0.01f);
  // Dragging the left face must leave the top where the earlier drag put it.
  EXPECT_NEAR(TopY(), top, 1e-5);
}

TEST_F(ClipBoxTest, OffsetAndResetMoveAndForgetTheFaces) {
  // Offsets count from the initial cube: 0.55 - 0.2 = 0.35.
  box->SetOffset(BoxPlaneOffset(-0.2f, 0, 0, 0, 0, 0));
  EXPECT_NEAR(TopY(), 0.35f, 1e-6);
  EXPECT_NEAR(box->Offset().top, -0.2f, 1e-6);
  box->Reset();  // offset zeroed, faces stay
  EXPECT_EQ(box->State.Value(), ClipBox::LifeCycleState::Reset);
  EXPECT_EQ(box->Offset(), BoxPlaneOffset::Zero());
  EXPECT_NEAR(TopY(), 0.35f, 1e-6);
  // After Reset the faces still stood at 0.35. A zero offset brings the top back to 0.55, which
  // shows that SetOffset measures from the initial cube and not from the present position.
  box->SetOffset(BoxPlaneOffset::Zero());
  EXPECT_NEAR(TopY(), 0.55f, 1e-6);
  // A new renderer list re-registers the six planes.
  std::vector<MeshRenderer*> none;
  // An empty list is a valid new list and clears the planes, unlike the null pointer below.
  box->SetClippedRenderers(&none);
  EXPECT_TRUE(box->Planes()[0]->Renderers().empty());
  box->SetClippedRenderers(nullptr);  // ignored
}

TEST_F(ClipBoxTest, FacesLightUpWhileHeld) {
  const auto& block = Face(0)->GetComponent<MeshRenderer>()->PropertyOverrides();
  EXPECT_FLOAT_EQ(block.GetFloat("_StrokeWidth"), 0.004f);
  touch().FingerDown(1, ScreenOf(Face(0)->Position()));
  Step();
  const auto& held = Face(0)->GetComponent<MeshRenderer>()->PropertyOverrides();
  // Holding a face doubles its stroke from 0.004 to 0.008 and colours it, while its fill stays
  // fully transparent. Release must bring back both the width and the white stroke.
  EXPECT_FLOAT_EQ(held.GetFloat("_StrokeWidth"), 0.008f);
  EXPECT_EQ(held.GetColor("_StrokeColor"), ColorFromHex("#69D8C6"));
  EXPECT_EQ(held.GetColor("_Color"), Color(0, 0, 0, 0));
  touch().FingerUp(1, ScreenOf(Face(0)->Position()));
  Step();
  const auto& released = Face(0)->GetComponent<MeshRenderer>()->PropertyOverrides();
  EXPECT_FLOAT_EQ(released.GetFloat("_StrokeWidth"), 0.004f);
  EXPECT_EQ(released.GetColor("_StrokeColor"), Color(1, 1, 1, 1));
}

TEST_F(ClipTest, TemplatePlaneFollowsItsNode) {
  auto* tissue = AddTissue("liver", Vec3(-0.5f), Vec3(0.5f));
  Engine::Node* node = scene.CreateNode("templatePlane");
  // Made inactive before the component is added, so the plane begins switched off and adding a
  // renderer must not enable the keyword.
  node->SetActive(false);
  // Components::ClippingPlane follows the active state of its node, unlike the ClippingPlane of
  // the tests above, which is switched through SetActive.
  auto* plane = node->AddComponent<Components::ClippingPlane>();
  plane->AddRenderer(tissue->meshRenderer());
  // The renderer's material of the moment: the tissue's effects take their own instance
  // on the first step, and the first material goes.
  const auto clipped = [&] {
    return tissue->meshRenderer()->SharedMaterial()->IsKeywordEnabled("_CLIPPING_PLANE");
  };
  EXPECT_FALSE(clipped());
  node->SetActive(true);
  EXPECT_TRUE(clipped());
  Step();
  // The node is unrotated at the origin, so the normal is +y and the distance is 0.
  EXPECT_EQ(tissue->meshRenderer()->PropertyOverrides().GetVector("_ClipPlane"), Vec4(0, 1, 0, 0));
  node->SetActive(false);
  EXPECT_FALSE(clipped());
}

TEST_F(ClipTest, DestroyedBoxTakesItsFacesWithIt) {
  AddTissue("liver", Vec3(-0.5f), Vec3(0.5f));
  auto* box = tissueGroup->AddComponent<ClipBox>();
  Step();
  std::vector<ClipBox::LifeCycleState> states;
  bool completed = false;
  // The three arguments take the values, the errors (none wanted here) and the completion.
  auto s = box->State.Subscribe([&](ClipBox::LifeCycleState st) { states.push_back(st); }, nullptr,
                                [&] { completed = true; });
  box->Destroy();
  Step();
  EXPECT_EQ(states.back(), ClipBox::LifeCycleState::Destroyed);
  EXPECT_TRUE(completed);
  // The faces hang under ModelGroup and not under the box's own node, so they go only if the box
  // removes them itself.
  EXPECT_EQ(scene.Find("ModelGroup/ClippingBox"), nullptr);
}

TEST_F(ClipTest, BoxWithoutTissuesStaysInert) {
  auto* box = tissueGroup->AddComponent<ClipBox>();
  std::vector<MeshRenderer*> list;
  box->SetClippedRenderers(&list);  // stored in Prepare, nothing else
  box->SetActive(true);
  Step();
  EXPECT_EQ(box->State.Value(), ClipBox::LifeCycleState::Prepare);
  EXPECT_EQ(box->ClippingBox, nullptr);
}

// A clip plane tool switched on over a tissue one unit wide and centred on the origin. The tests
// move the plane by its cylinder handle and turn it by its sphere handle.
class ClipPlaneToolTest : public ToolFixture {
 protected:
  void SetUp() override {
    ToolFixture::SetUp();
    liver = AddTissue("liver", Vec3(-0.5f), Vec3(0.5f));
    tool = tissueGroup->AddComponent<ClipPlaneTool>();
    std::vector<MeshRenderer*> renderers{liver->meshRenderer()};
    tool->SetClippedRenderers(&renderers);
    LookFrom(Vec3(0, 2, -3));
    tool->SetActive(true);
    Step(20);  // the first pose reset waits 0.2 s for the cube
  }
  Engine::Node* Root() const { return tool->ClipPlaneToolObject(); }
  Engine::Node* Handle() const { return tool->Manipulator()->CylinderHandler; }
  // The colour drawn: the override, else the material's.
  Color PlaneColor() const {
    auto* r = tool->Manipulator()->clippingPlane->GetNode().GetComponent<MeshRenderer>();
    if (auto c = r->PropertyOverrides().FindColor(Engine::PropertyToId("_Color"))) return *c;
    return r->SharedMaterial()->GetColor("_Color");
  }

  Panel::Component::EffectController* liver = nullptr;
  ClipPlaneTool* tool = nullptr;
};

TEST_F(ClipPlaneToolTest, PlaneCutsThroughTheCentreWhileOn) {
  EXPECT_EQ(Root()->Parent(), modelGroup);
  EXPECT_TRUE(Root()->ActiveSelf());
  ASSERT_TRUE(tool->Manipulator()->cubeCoord());
  // The plain extent of the tissue, without the ten percent that the clip box adds.
  EXPECT_FLOAT_EQ(tool->Manipulator()->edge(), 1);
  EXPECT_NEAR(glm::length(Root()->LocalPosition()), 0, 1e-6);
  const Engine::Material& m = *liver->meshRenderer()->SharedMaterial();
  EXPECT_TRUE(m.IsKeywordEnabled("_CLIPPING_PLANE"));
  // The plane lies level through the centre: normal +y, distance 0.
  EXPECT_EQ(liver->meshRenderer()->PropertyOverrides().GetVector("_ClipPlane"), Vec4(0, 1, 0, 0));
  EXPECT_FALSE(liver->GetNode().GetComponent<Engine::Collider>()->Enabled());
  tool->Toggle();
  EXPECT_FALSE(m.IsKeywordEnabled("_CLIPPING_PLANE"));
  EXPECT_FALSE(Root()->ActiveSelf());
  EXPECT_TRUE(liver->GetNode().GetComponent<Engine::Collider>()->Enabled());
}

TEST_F(ClipPlaneToolTest, TranslationStopsAtTheLimitInOrange) {
  int dragging = 0;
  auto s = tool->OnManipulatorDragging.Connect([&] { ++dragging; });
  Vec2 p = ScreenOf(Handle()->Position());
  touch().FingerDown(1, p);
  Step();
  // Four moves of 6 pixels are few enough to stay short of the limit, so this part checks free
  // movement and its colour.
  for (int i = 0; i < 4; ++i) {
    p += Vec2(0, 6);
    touch().FingerMove(1, p);
    Step();
  }
  const float y = Root()->LocalPosition().y;
  EXPECT_GT(y, 0.05f);
  EXPECT_LE(y, 0.45f + 1e-5f);
  EXPECT_GT(dragging, 0);
  EXPECT_EQ(PlaneColor(), ColorFromHex("#69D8C6"));
  // The plane is still level, so its distance from the origin equals the height of its root.
  EXPECT_NEAR(liver->meshRenderer()->PropertyOverrides().GetVector("_ClipPlane").w, y, 1e-5);
  // Another 480 pixels, far more than the plane can follow, to hold it against the limit.
  for (int i = 0; i < 60; ++i) {
    p += Vec2(0, 8);
    touch().FingerMove(1, p);
    Step();
  }
  EXPECT_LE(Root()->LocalPosition().y, 0.45f + 1e-5f);  // 0.45 × edge from the centre
  // The plane has to stop near the limit; the lower bound fails a plane that jumps back or stops
  // early.
  EXPECT_GT(Root()->LocalPosition().y, 0.35f);
  EXPECT_EQ(PlaneColor(), ColorFromHex("#E36732"));
  EXPECT_FALSE(tool->Manipulator()->ClipPlaneCanMove());
  touch().FingerUp(1, p);
  Step();
  // Release clears the blocked state and its colour, although nothing has moved the plane away
  // from the limit.
  EXPECT_EQ(PlaneColor(), ColorFromHex("#69D8C6"));
  EXPECT_TRUE(tool->Manipulator()->ClipPlaneCanMove());
  // Off and on again: back through the centre, template orientation.
  tool->SetActive(false);
  tool->SetActive(true);
  // Switching on again puts the plane back at the centre and does not keep the dragged position.
  EXPECT_NEAR(glm::length(Root()->LocalPosition()), 0, 1e-6);
}

TEST_F(ClipPlaneToolTest, FullShorterSideTurnsThreeQuarters) {
  const Engine::Node* sphere = tool->Manipulator()->SphereHandler;
  const Vec2 from = ScreenOf(sphere->Position());
  touch().FingerDown(1, from);
  Step();
  touch().FingerMove(1, from + Vec2(0, 1));  // the first frame is skipped
  Step();
  // The skipped first move ended one pixel from the start, so the counted motion is exactly
  // kScreen pixels, which stands for 270 degrees.
  touch().FingerMove(1, from + Vec2(0, 1 + kScreen));
  Step();
  touch().FingerUp(1, from + Vec2(0, 1 + kScreen));
  Step();
  // 270° about the camera's right axis: the normal ends a quarter turn from where it
  // started.
  const Vec3 right = camera->GetNode().Right();
  // The starting normal +y is turned by the same angle about the camera's right axis; a dot
  // product near 1 confirms the direction of the turn as well as its size.
  const Vec3 expected = Engine::AngleAxis(270, right) * Vec3(0, 1, 0);
  EXPECT_NEAR(glm::dot(Root()->Up(), expected), 1, 1e-3);
}

}  // namespace
}  // namespace Orvanta::Model::Tools::Testing
