// Distance measurement on a small scene: taps, labels, drags, the delete zone, the
// stored form and its upload body.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/record/json.h"
#include "core/rx/virtual_scheduler.h"
#include "engine/resources.h"
#include "net/network_link.h"
#include "net/observable_web_request.h"
#include "platform/fake/fake_http_client.h"
#include "tools/measure.h"
#include "tools/overlay_upload.h"
#include "tools/test/tool_fixture.h"

namespace Orvanta::Model::Tools::Testing {
namespace {

using Panel::DistanceLabel;
using Panel::DistanceMeasurement;
using Panel::HoverRenderColor;
using Panel::Measure;
using Panel::MeasurePoint;

// Lengths go in as metres and come out in millimetres: 0.0123 becomes 12.3. Trailing zeros and a
// bare decimal point are dropped, so 0.02 reads "20mm", and zero still gets a unit.
TEST(DistanceLabelTest, MillimetresWithAtMostTwoDecimals) {
  EXPECT_EQ(DistanceLabel(0.0123f), "12.3mm");
  EXPECT_EQ(DistanceLabel(0.02f), "20mm");
  // 12.3456 is rounded to 12.35, not cut to 12.34.
  EXPECT_EQ(DistanceLabel(0.0123456f), "12.35mm");
  EXPECT_EQ(DistanceLabel(0), "0mm");
}

// Fixture for the measuring tool: a switched-on Measure on the tissue group, one wall in front of
// the camera, and counters for added and deleted points. A test taps or drags in screen
// coordinates and then reads the tool's measurements, its scene nodes or its overlay form.
class MeasureTest : public ToolFixture {
 protected:
  void SetUp() override {
    ToolFixture::SetUp();
    // A wall 0.2 m wide facing the camera at z = 0.
    wall = AddTissue("wall", Vec3(-0.1f, -0.1f, 0), Vec3(0.1f, 0.1f, 0.01f));
    // The camera stands on the negative z side, so taps meet the wall's z = 0 face, whose normal
    // is (0, 0, -1).
    LookFrom(Vec3(0, 0, -0.5f));
    measure = tissueGroup->AddComponent<Measure>();
    measure->SetPureColorMaterial(MakePureColorMaterial(Color(1, 1, 1, 1)));
    measure->SetARStudyGUID("study0001");
    // The callbacks capture this and write to the counters, so their subscriptions are kept in
    // subs and must not outlive the fixture.
    auto added = measure->OnAddedPoint.Connect([this](MeasurePoint&) { ++addedPoints; });
    auto deleted = measure->OnDeletedPoint.Connect([this](MeasurePoint&) { ++deletedPoints; });
    subs.Add(std::move(added));
    subs.Add(std::move(deleted));
    Step();
    measure->SetActive(true);
  }
  void TearDown() override { subs.Unsubscribe(); }
  // Turns a point on the wall's front face into the screen position to tap. The wall ends at 0.1
  // in x and y, so larger values miss it.
  Vec2 OnWall(float x, float y) const { return ScreenOf(Vec3(x, y, 0)); }

  Panel::Component::EffectController* wall = nullptr;
  Measure* measure = nullptr;
  int addedPoints = 0, deletedPoints = 0;
  Rx::CompositeSubscription subs;
};

// The first tap only opens a measurement, held by Placing(); the second completes it and moves it
// to Measurements(). Each tap raises OnAddedPoint once, hence the count of 2.
TEST_F(MeasureTest, TwoTapsMakeAMeasurementLabelledInMillimetres) {
  Tap(OnWall(0, 0));
  ASSERT_NE(measure->Placing(), nullptr);
  EXPECT_TRUE(measure->Measurements().empty());
  Tap(OnWall(0.0123f, 0));
  ASSERT_EQ(measure->Measurements().size(), 1u);
  EXPECT_EQ(measure->Placing(), nullptr);
  EXPECT_TRUE(measure->HasChanged);
  EXPECT_EQ(addedPoints, 2);
  DistanceMeasurement* m = measure->Measurements()[0];
  // The point goes to the screen and back through a ray, so the distance is only close to 0.0123.
  EXPECT_NEAR(m->Distance(), 0.0123f, 2e-5);
  // Compared with the measured distance, not a fixed text: an error of 0.02 mm is enough to change
  // the second decimal.
  EXPECT_EQ(m->Label(), DistanceLabel(m->Distance()));
  EXPECT_EQ(m->startMeasurePoint->GetNode().Name(), "Start");
  EXPECT_EQ(m->endMeasurePoint->GetNode().Name(), "End");
  // The node carries the uid as its name, which lets a measurement be looked up under Root() by
  // uid.
  EXPECT_EQ(m->GetNode().Name(), m->Uid());
  EXPECT_EQ(m->GetNode().Parent(), measure->Root());
  ASSERT_NE(m->measureLine, nullptr);
  // The line's y scale is half the distance, about 0.00615 here, which spans the gap with a mesh
  // two units long.
  EXPECT_NEAR(m->measureLine->LocalScale().y, m->Distance() / 2, 1e-6);

  const auto overlays = measure->GetLineOverlays();
  ASSERT_EQ(overlays.size(), 1u);
  const DOs::AROverlayModel& o = overlays[0];
  EXPECT_EQ(o.name, "Line");
  EXPECT_EQ(o.arStudyGUID, "study0001");
  EXPECT_EQ(o.uid->size(), 32u);
  ASSERT_EQ(o.points.size(), 2u);
  // Points repeat the uid of their overlay, and id gives their order, with the start at 0.
  EXPECT_EQ(o.points[0].uid, o.uid);
  EXPECT_EQ(o.points[0].id, 0);
  EXPECT_NEAR(o.points[1].px - o.points[0].px, 0.0123f, 2e-5);
  EXPECT_NEAR(o.points[0].rz, -1, 1e-5);  // the wall's normal, towards the camera
  // The stored form has the line colour in the scale fields: sx, sy and sz hold red, green and
  // blue.
  EXPECT_FLOAT_EQ(o.points[0].sx, m->LineColor().r);
}

TEST_F(MeasureTest, TapsOffTheTissuesOrOnPanelsAddNothing) {
  Tap(ScreenOf(Vec3(0.3f, 0, 0)));  // beside the wall
  const Vec2 panel = OnWall(0, 0);
  // The rectangle is x, y, width, height: a 10 by 10 pixel square centred on the tap.
  measure->AddInterceptTransform(Engine::Vec4(panel.x - 5, panel.y - 5, 10, 10));
  Tap(panel);
  EXPECT_EQ(measure->Placing(), nullptr);
  // Removal is given the same rectangle values. The same tap then places a point, so it was the
  // rectangle that blocked it before.
  measure->RemoveInterceptTransform(Engine::Vec4(panel.x - 5, panel.y - 5, 10, 10));
  Tap(panel);
  EXPECT_NE(measure->Placing(), nullptr);
}

TEST_F(MeasureTest, FadedTissuesAreLookedThrough) {
  // A skin in front of the wall, faded out by the layer display or the user.
  auto* skin = AddTissue("skin", Vec3(-0.2f, -0.2f, -0.05f), Vec3(0.2f, 0.2f, -0.04f));
  Step();
  // At alpha 0 the skin no longer stops the tap, so the start lands on the wall at z = 0 and not
  // on the skin at -0.05.
  skin->SetAlpha(0);
  Tap(OnWall(0, 0));
  ASSERT_NE(measure->Placing(), nullptr);
  EXPECT_NEAR(measure->Placing()->startMeasurePoint->GetNode().Position().z, 0, 1e-5);
  // Opaque again, the skin is hit first, so the end lies on its front face. One measurement may
  // therefore span two tissues.
  skin->SetAlpha(1);
  Tap(OnWall(0.01f, 0));
  ASSERT_EQ(measure->Measurements().size(), 1u);
  EXPECT_NEAR(measure->Measurements()[0]->endMeasurePoint->GetNode().Position().z, -0.05f, 1e-5);
}

// A start without an end is not kept when the tool goes off: it is removed, reported once through
// OnDeletedPoint, and not resumed when the tool comes back on.
TEST_F(MeasureTest, SwitchingOffDropsAHalfMeasurement) {
  Tap(OnWall(0, 0));
  ASSERT_NE(measure->Placing(), nullptr);
  measure->SetActive(false);
  EXPECT_EQ(deletedPoints, 1);
  EXPECT_EQ(measure->Placing(), nullptr);
  Tap(OnWall(0.01f, 0));  // off: nothing
  EXPECT_EQ(measure->Placing(), nullptr);
  measure->SetActive(true);
  Tap(OnWall(0.01f, 0));
  Tap(OnWall(0.02f, 0));
  ASSERT_EQ(measure->Measurements().size(), 1u);
  EXPECT_NEAR(measure->Measurements()[0]->Distance(), 0.01f, 2e-5);
  // A frame runs before the nodes are counted, so that the removal shows in the scene as well as
  // in the tool's list.
  Step();
  EXPECT_TRUE(measure->Root()->Find(measure->Measurements()[0]->Uid()));
  EXPECT_EQ(measure->Root()->ChildCount(), 1u);  // the dropped half is gone
}

TEST_F(MeasureTest, DraggedSphereFollowsTheSurface) {
  Tap(OnWall(0, 0));
  Tap(OnWall(0.02f, 0));
  DistanceMeasurement* m = measure->Measurements()[0];
  // The taps have already set the flag; clearing it here lets the later check prove that the drag
  // sets it again.
  measure->HasChanged = false;
  Step();
  const Vec2 end = ScreenOf(m->endMeasurePoint->GetNode().Position());
  const Vec2 target = OnWall(0.05f, 0.03f);
  // Five moves of a fifth of the way each bring the finger exactly to the target.
  Drag(end, (target - end) / 5.0f, 5);
  EXPECT_NEAR(m->endMeasurePoint->GetNode().Position().x, 0.05f, 1e-3);
  EXPECT_NEAR(m->endMeasurePoint->GetNode().Position().y, 0.03f, 1e-3);
  EXPECT_TRUE(measure->HasChanged);
  // The start stayed at the origin, so the new length is the root of 0.05² + 0.03², about 0.0583.
  EXPECT_NEAR(m->Distance(), std::hypot(0.05f, 0.03f), 2e-3);
  // The overlay is built from the sphere's present position, not from where it was first placed.
  EXPECT_NEAR(measure->GetLineOverlays()[0].points[1].px, 0.05f, 1e-3);
  // Dragged off the wall: the sphere stays at its last place on it.
  const Vec2 now = ScreenOf(m->endMeasurePoint->GetNode().Position());
  // Three moves of 80 pixels carry the finger past the wall's edge at x = 0.1.
  Drag(now, Vec2(80, 0), 3);
  EXPECT_LE(m->endMeasurePoint->GetNode().Position().x, 0.1f + 1e-4f);
}

// Two drags of the same line: one released outside the zone, which must undo the move, and one
// released on it, which must delete the measurement.
TEST_F(MeasureTest, LineDroppedOnTheDeleteZoneDeletesIt) {
  Engine::Node* zoneNode = scene.CreateNode("DeleteZone");
  auto* zone = zoneNode->AddComponent<HoverRenderColor>();
  zone->SetScreenRect(Engine::Vec4(0, 0, kScreen, 60));  // a strip at the bottom
  // The test never hands the zone to the measuring tool; Current() already returns it once the
  // component exists.
  EXPECT_EQ(HoverRenderColor::Current(), zone);
  EXPECT_FALSE(zone->Shown.Value());
  Tap(OnWall(-0.05f, 0.05f));
  Tap(OnWall(0.05f, 0.05f));
  DistanceMeasurement* m = measure->Measurements()[0];
  Step();
  // Kept to compare after the release, since a cancelled drag has to restore exactly this
  // position.
  const Vec3 before = m->GetNode().LocalPosition();
  // Released outside the zone: back where it was.
  Vec2 p = ScreenOf(Vec3(0, 0.05f, 0));
  touch().FingerDown(1, p);
  Step();
  // The zone appears as soon as the line is held, before the finger has moved.
  EXPECT_TRUE(zone->Shown.Value());
  for (int i = 0; i < 4; ++i) {
    p += Vec2(0, -20);
    touch().FingerMove(1, p);
    Step();
  }
  EXPECT_NE(m->GetNode().LocalPosition(), before);
  // After 80 pixels downwards the finger is still above the 60 pixel strip.
  EXPECT_FALSE(zone->IsHoverOn.Value());
  touch().FingerUp(1, p);
  Step();
  EXPECT_EQ(m->GetNode().LocalPosition(), before);
  EXPECT_FALSE(zone->Shown.Value());
  ASSERT_EQ(measure->Measurements().size(), 1u);
  // Dropped on the zone: gone.
  measure->HasChanged = false;
  p = ScreenOf(Vec3(0, 0.05f, 0));
  touch().FingerDown(1, p);
  Step();
  // Steps of 25 pixels stop once y is 30 or less, which leaves it above 5 and so inside the strip
  // from 0 to 60.
  while (p.y > 30) {
    p += Vec2(0, -25);
    touch().FingerMove(1, p);
    Step();
  }
  EXPECT_TRUE(zone->IsHoverOn.Value());
  EXPECT_EQ(zone->CurrentColor(), zone->HoverColor);
  touch().FingerUp(1, p);
  // Frames run after the release before the tool's list and the scene nodes are checked; both have
  // to be empty.
  Step(2);
  EXPECT_TRUE(measure->Measurements().empty());
  EXPECT_TRUE(measure->HasChanged);
  EXPECT_EQ(measure->Root()->ChildCount(), 0u);
  EXPECT_TRUE(measure->GetLineOverlays().empty());
}

// Loads a stored line and writes it out again. The result must equal the input field for field,
// including the colour in the scale fields and the normal.
TEST_F(MeasureTest, StoredOverlaysComeBackWithTheirColour) {
  DOs::AROverlayModel line;
  line.uid = "0123456789abcdef0123456789abcdef";
  line.name = "Line";
  line.arStudyGUID = "study0001";
  DOs::AROverlayPointModel a, b;
  a.px = -0.02f, a.sx = 0.2f, a.sy = 0.4f, a.sz = 0.6f, a.rz = -1;
  b.px = 0.03f, b.py = 0.01f, b.sx = 0.2f, b.sy = 0.4f, b.sz = 0.6f, b.rz = -1;
  line.points = {a, b};
  // A copy that differs in its uid and has a third point, which a measurement with two ends cannot
  // represent.
  DOs::AROverlayModel three = line;
  three.uid = "ffffffffffffffffffffffffffffffff";
  three.points.push_back(b);
  measure->AddLineOverlays({line, three});
  ASSERT_EQ(measure->Measurements().size(), 1u);  // three points: skipped
  DistanceMeasurement* m = measure->Measurements()[0];
  EXPECT_EQ(m->LineColor(), Color(0.2f, 0.4f, 0.6f, 1));
  EXPECT_EQ(m->GetNode().Name(), *line.uid);
  // The ends differ by 0.05 in x and 0.01 in y, which gives about 0.051.
  EXPECT_NEAR(m->Distance(), std::hypot(0.05f, 0.01f), 1e-6);
  EXPECT_EQ(m->Label(), DistanceLabel(m->Distance()));
  // Loading is not an edit, so the flag that marks unsaved work stays clear.
  EXPECT_FALSE(measure->HasChanged);
  EXPECT_EQ(measure->GetLineOverlays(), std::vector<DOs::AROverlayModel>{line});
}

// The upload is made from the load's status code and overlays. Lines are handed to the measuring
// tool; other kinds are held back and sent again unchanged, so that saving measurements does not
// lose them.
TEST(OverlayUploadTest, BodyKeepsOtherKindsAndWritesNulls) {
  DOs::AROverlayModel line, arrow;
  line.uid = "a1";
  line.name = "Line";
  line.points.resize(2);
  arrow.uid = "b2";
  arrow.name = "Arrow";
  arrow.desc = "kept";
  Panel::OverlayUpload upload("study0001", 200, std::vector<DOs::AROverlayModel>{line, arrow});
  ASSERT_EQ(upload.LineOverlays().size(), 1u);
  EXPECT_TRUE(upload.CanUpload());

  Engine::Scene scene;
  // This test does not use ToolFixture, so it registers the templates and builds the node tree
  // itself.
  RegisterToolTemplates();
  Engine::Node* group = scene.CreateNode("TissueGroup", scene.CreateNode("ModelGroup"));
  auto* measure = group->AddComponent<Measure>();
  // Lines come from the tool and the rest from the load. The tool is empty, so the loaded line
  // "a1" is left out.
  const DOs::AROverlayListModel list = upload.QueryOverlayData(*measure);
  EXPECT_EQ(list.arStudyGUID, "study0001");
  ASSERT_EQ(list.overlays.size(), 1u);  // no measurements yet; the arrow goes back as it was
  EXPECT_EQ(list.overlays[0], arrow);
  const Json::Value body = Json::Parse(Panel::OverlayUploadBody(list));
  EXPECT_EQ(body.size(), 2u);
  // The key is spelled arStudyGuid at the top level but arStudyGUID inside an overlay.
  EXPECT_EQ(body["arStudyGuid"], "study0001");
  // Both checks matter: an unset field has to be present with the value null, not left out.
  EXPECT_TRUE(body["overlays"][0].contains("arStudyGUID"));
  EXPECT_TRUE(body["overlays"][0]["arStudyGUID"].is_null());

  // A load that did not answer 200 never uploads.
  Panel::OverlayUpload failed("study0001", 500, std::nullopt);
  EXPECT_FALSE(failed.CanUpload());
  Rx::VirtualScheduler scheduler;
  bool refused = false;
  // The refusal arrives through the error callback as soon as it is subscribed to; the scheduler
  // is never advanced.
  failed.UploadOverlayData(*measure, scheduler)
      .Subscribe([](bool) { ADD_FAILURE() << "uploaded"; },
                 [&refused](std::exception_ptr e) {
                   // The type can only be read by rethrowing. Any other exception leaves refused
                   // false and fails the test.
                   try {
                     std::rethrow_exception(e);
                   } catch (const Panel::OverlaysNotLoaded&) {
                     refused = true;
                   } catch (...) {
                   }
                 });
  EXPECT_TRUE(refused);
}

TEST(OverlayUploadTest, AnswersCodesAndTheTimeOut) {
  Rx::VirtualScheduler scheduler;
  Platform::FakeHttpClient http(scheduler);
  // The client is set globally while http is local to this test, so the last line takes it out
  // again.
  Common::ObservableWebRequest::SetHttpClient(&http);
  Define::NetworkLink::SetHost("https://service.test/");
  Engine::Scene scene;
  RegisterToolTemplates();
  Engine::Node* group = scene.CreateNode("TissueGroup", scene.CreateNode("ModelGroup"));
  auto* measure = group->AddComponent<Measure>();
  Panel::OverlayUpload upload("study0001", 200, std::vector<DOs::AROverlayModel>{});
  struct Outcome {
    std::optional<bool> value;
    bool failed = false;
  };
  // Starts one upload with HasChanged set, so that each case can tell whether the flag was
  // cleared. The outcome is shared with the callbacks because they may run after this function has
  // returned.
  auto run = [&] {
    auto out = std::make_shared<Outcome>();
    measure->HasChanged = true;
    upload.UploadOverlayData(*measure, scheduler)
        .Subscribe([out](bool v) { out->value = v; },
                   [out](std::exception_ptr) { out->failed = true; });
    return out;
  };
  // No answer: after 15 s the upload fails, nothing is cleared.
  auto stalled = run();
  // Checked on both sides of the limit: still waiting at 14 s, failed at 15 s.
  scheduler.AdvanceBy(std::chrono::seconds(14));
  EXPECT_FALSE(stalled->failed);
  scheduler.AdvanceBy(std::chrono::seconds(1));
  EXPECT_TRUE(stalled->failed);
  // A time-out is an error and delivers no value, unlike a refusal by the service, which delivers
  // false.
  EXPECT_FALSE(stalled->value);
  EXPECT_TRUE(measure->HasChanged);
  ASSERT_EQ(http.Requests().size(), 1u);
  EXPECT_EQ(http.Requests()[0].url, "https://service.test/api/AROverlay");
  EXPECT_NE(http.Requests()[0].body.find("\"arStudyGuid\":\"study0001\""), std::string::npos);

  // The HTTP status is 200 but the code in the body is 500; the code in the body decides the
  // outcome.
  http.Script([](const Platform::HttpRequest&) { return true; },
              Platform::FakeHttpClient::Response(200, R"({"code":500,"message":"x","data":null})"),
              {}, 1);
  auto refused = run();
  scheduler.AdvanceBy(std::chrono::milliseconds(1));
  EXPECT_EQ(refused->value, false);
  // The flag survives a refused save, so the measurements still count as unsaved.
  EXPECT_TRUE(measure->HasChanged);
  http.Script([](const Platform::HttpRequest&) { return true; },
              Platform::FakeHttpClient::Response(200, R"({"code":200,"message":"","data":null})"),
              {}, 1);
  auto saved = run();
  scheduler.AdvanceBy(std::chrono::milliseconds(1));
  EXPECT_EQ(saved->value, true);
  // Only an accepted save, code 200 in the body, clears the flag.
  EXPECT_FALSE(measure->HasChanged);
  Common::ObservableWebRequest::SetHttpClient(nullptr);
}

}  // namespace
}  // namespace Orvanta::Model::Tools::Testing
