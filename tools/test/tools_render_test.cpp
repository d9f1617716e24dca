// The tools in a real window (Xvfb + GL): the clip box and the clip plane cut the model,
// switching them off restores every pixel, and mouse and touch events move a box face
// and the plane.
#include <gtest/gtest.h>

#include <QPointingDevice>
#include <QTest>

#include "engine/collider.h"
#include "engine/quick/test/quick_fixture.h"
#include "tools/clip_box.h"
#include "tools/clip_plane_tool.h"
#include "tools/measure.h"
#include "tools/tool_templates.h"

namespace Orvanta::Model::Tools {
namespace {

using Engine::Color;
using Engine::Vec3;
using Engine::Quick::Testing::Rgb;

class ToolsRenderTest : public Engine::Quick::Testing::QuickFixture {
 protected:
  void SetUp() override {
    QuickFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    RegisterToolTemplates();
    Engine::SelectByFinger::Options options;
    options.selectOnFingerDown = true;
    options.deselectWithFingers = true;
    scene_.CreateNode("Selector")->AddComponent<Engine::SelectByFinger>(options);
    modelGroup_ = scene_.CreateNode("ModelGroup");
    tissues_ = scene_.CreateNode("TissueGroup", modelGroup_);
    Engine::Node* ball = scene_.CreateNode("ball", tissues_);
    renderer_ = ball->AddComponent<Engine::MeshRenderer>(
        Engine::Primitives::MakeSphere(0.5f, 48, 24), Flat(kRed));
    ball->AddComponent<Engine::MeshCollider>();
    camera_->SetNearClipPlane(0.05f);
    if (!device_) device_ = QTest::createTouchDevice();
  }

  // A window frame (input handed over) then an engine frame.
  void Frame() {
    for (int i = 0; i < 2; ++i) {
      QSignalSpy swapped(window_, &QQuickWindow::frameSwapped);
      window_->update();
      EXPECT_TRUE(swapped.wait(5000));
    }
    scene_.Step();
  }
  QPoint QtPoint(const Vec3& world) const {
    const Vec3 s = camera_->WorldToScreenPoint(world);
    return {static_cast<int>(s.x), kSize - 1 - static_cast<int>(s.y)};
  }
  bool IsRed(const QImage& image, const Vec3& world) const {
    return AtWorld(image, world).Distance(Rgb::Of(kRed)) < 60;
  }
  bool IsBackground(const QImage& image, const Vec3& world) const {
    return AtWorld(image, world).Distance(Rgb::Of(kBackground)) < 20;
  }
  static int RedPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        n += Rgb{c.red(), c.green(), c.blue()}.Distance(Rgb::Of(kRed)) < 60;
      }
    return n;
  }
  static int Differing(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
  }

  static constexpr Color kRed{0.85f, 0.15f, 0.1f, 1};
  static inline QPointingDevice* device_ = nullptr;
  Engine::Node* modelGroup_ = nullptr;
  Engine::Node* tissues_ = nullptr;
  Engine::MeshRenderer* renderer_ = nullptr;
};

TEST_F(ToolsRenderTest, BoxAndPlaneCutTheModelAndOffRestoresItExactly) {
  auto* box = tissues_->AddComponent<ClipBox>();
  auto* plane = tissues_->AddComponent<ClipPlaneTool>();
  std::vector<Engine::MeshRenderer*> renderers{renderer_};
  plane->SetClippedRenderers(&renderers);
  const QImage whole = Render();
  const Vec3 upper(0, 0.3f, -0.35f), lower(0, -0.3f, -0.35f);
  ASSERT_TRUE(IsRed(whole, upper));
  ASSERT_TRUE(IsRed(whole, lower));

  // The box with its top face pulled down to y = 0.05: the upper part is gone.
  box->SetActive(true);
  box->SetOffset(Coordinate::BoxPlaneOffset(0.05f - 0.55f, 0, 0, 0, 0, 0));
  const QImage boxed = Render();
  EXPECT_TRUE(IsBackground(boxed, upper)) << AtWorld(boxed, upper);
  EXPECT_TRUE(IsRed(boxed, lower)) << AtWorld(boxed, lower);
  box->SetActive(false);
  EXPECT_EQ(Differing(Render(), whole), 0);

  // The plane through the centre, normal up: the upper half is gone.
  plane->SetActive(true);
  for (int i = 0; i < 15; ++i) scene_.Step();  // the first pose comes 0.2 s later
  const QImage cut = Render();
  EXPECT_TRUE(IsBackground(cut, upper)) << AtWorld(cut, upper);
  EXPECT_TRUE(IsRed(cut, lower)) << AtWorld(cut, lower);
  plane->SetActive(false);
  EXPECT_EQ(Differing(Render(), whole), 0);
}

TEST_F(ToolsRenderTest, MouseDragsTheTopFaceAndTouchDragsThePlane) {
  // From above and in front, so the top face shows and a vertical drag runs along y.
  cameraNode_->SetPosition(Vec3(0, 1.6f, -1.6f));
  cameraNode_->SetRotation(Engine::LookRotation(Vec3(0, -1.6f, 1.6f)));
  auto* box = tissues_->AddComponent<ClipBox>();
  Render();
  box->SetActive(true);
  Render();
  const int before = RedPixels(Render());
  QPoint at = QtPoint(box->Top->Position() + Vec3(0, 0, 0.2f));
  QTest::mousePress(window_, Qt::LeftButton, Qt::NoModifier, at);
  Frame();
  for (int i = 0; i < 10; ++i) {
    at += QPoint(0, 6);
    QTest::mouseMove(window_, at);
    Frame();
  }
  QTest::mouseRelease(window_, Qt::LeftButton, Qt::NoModifier, at);
  Frame();
  EXPECT_LT(box->top.Value(), 0.15f);
  EXPECT_GT(box->top.Value(), -0.44f);
  // Seen from above the cut shows the ball's inside; its outline is lower and smaller.
  EXPECT_LT(RedPixels(Render()), before * 0.9);
  box->SetActive(false);
  Render();

  // The plane's cylinder handle pushed up by a finger.
  auto* plane = tissues_->AddComponent<ClipPlaneTool>();
  std::vector<Engine::MeshRenderer*> renderers{renderer_};
  plane->SetClippedRenderers(&renderers);
  plane->SetActive(true);
  for (int i = 0; i < 15; ++i) scene_.Step();
  Render();
  ASSERT_NEAR(plane->ClipPlaneToolObject()->LocalPosition().y, 0, 1e-5);
  const Vec3 above(0, 0.3f, -0.3f);
  EXPECT_FALSE(IsRed(Render(), above));
  at = QtPoint(plane->Manipulator()->CylinderHandler->Position());
  QTest::touchEvent(window_, device_).press(0, at, window_);
  Frame();
  for (int i = 0; i < 5; ++i) {
    at += QPoint(0, -5);
    QTest::touchEvent(window_, device_).move(0, at, window_);
    Frame();
  }
  QTest::touchEvent(window_, device_).release(0, at, window_);
  Frame();
  const float y = plane->ClipPlaneToolObject()->LocalPosition().y;
  EXPECT_GT(y, 0.1f);
  EXPECT_LE(y, 0.45f);
  const QImage moved = Render();
  EXPECT_TRUE(
      IsRed(moved, Vec3(0, y - 0.08f, -std::sqrt(0.25f - (y - 0.08f) * (y - 0.08f)) + 0.01f)))
      << AtWorld(moved, Vec3(0, y - 0.08f, -0.3f));
}

TEST_F(ToolsRenderTest, TwoTapsDrawTheLineAndItsLabel) {
  // Close to the ball's front: a view some 0.2 m wide, as a model page shows an organ.
  cameraNode_->SetPosition(Vec3(0, 0, -0.72f));
  auto* measure = tissues_->AddComponent<Panel::Measure>();
  measure->SetPureColorMaterial(MakePureColorMaterial(Color(1, 1, 1, 1)));
  Render();
  // A flat wall in front of the ball, so the line lies on the surface.
  Engine::Node* wall = scene_.CreateNode("wall", tissues_);
  wall->AddComponent<Engine::MeshRenderer>(Engine::Primitives::QuadMesh(), Flat(kRed));
  wall->AddComponent<Engine::MeshCollider>();
  wall->SetLocalEulerAngles(Vec3(-90, 0, 0));
  wall->SetLocalScale(Vec3(0.05f));
  wall->SetPosition(Vec3(0, 0, -0.55f));
  auto onBall = [](float x, float y) { return Vec3(x, y, -0.55f); };
  measure->SetActive(true);
  auto tap = [&](const Vec3& world) {
    const QPoint at = QtPoint(world);
    QTest::touchEvent(window_, device_).press(0, at, window_);
    Frame();
    QTest::touchEvent(window_, device_).release(0, at, window_);
    Frame();
  };
  tap(onBall(-0.05f, -0.02f));
  tap(onBall(0.03f, -0.02f));
  ASSERT_EQ(measure->Measurements().size(), 1u);
  Panel::DistanceMeasurement* m = measure->Measurements()[0];
  const Rgb line = Rgb::Of(m->LineColor());
  const QImage image = Render();
  // The line's colour between the two spheres, and the label's ink near the end point.
  auto inks = [&](int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += At(image, x, y).Distance(line) < 60;
    return n;
  };
  auto notWall = [&](int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += At(image, x, y).Distance(Rgb::Of(kRed)) > 60;
    return n;
  };
  const Vec3 s = camera_->WorldToScreenPoint(m->startMeasurePoint->GetNode().Position());
  const Vec3 e = camera_->WorldToScreenPoint(m->endMeasurePoint->GetNode().Position());
  const Vec3 mid = (s + e) * 0.5f;
  EXPECT_GT(inks(int(mid.x) - 2, int(mid.x) + 3, int(mid.y) - 4, int(mid.y) + 5), 0);
  // The label is centred on the end point: ink right of the sphere.
  EXPECT_GT(notWall(int(e.x) + 7, int(e.x) + 40, int(e.y) - 6, int(e.y) + 6), 10) << m->Label();
  EXPECT_EQ(m->Label(), Panel::DistanceLabel(m->Distance()));
}

}  // namespace
}  // namespace Orvanta::Model::Tools
