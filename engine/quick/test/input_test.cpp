// Qt touch and mouse events through a real window into the engine's touch layer, and the
// viewer's turn / zoom / pan on top of it.
#include <gtest/gtest.h>

#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>

#include "engine/quick/test/quick_fixture.h"
#include "engine/quick/view/view_manipulator.h"
#include "engine/touch.h"

namespace Orvanta::Engine::Quick::Testing {
namespace {

class InputTest : public QuickFixture {
 protected:
  void SetUp() override {
    QuickFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    model_ = scene_.CreateNode("ModelGroup");
    model_->AddComponent<MeshRenderer>(Primitives::MakeSphere(0.5f, 32, 16),
                                       Flat(Color(1, 0, 0, 1)));
    manipulator_ = model_->AddComponent<View::ViewManipulator>(camera_, 0.5f);
    scene_.Step();
    if (!device_) device_ = QTest::createTouchDevice();
  }

  // Qt positions are window pixels from the top left.
  static QPoint Px(int x, int y) { return {x, y}; }

  float Distance() const { return manipulator_->Distance(); }
  Vec3 ScreenOf(const Vec3& world) const { return camera_->WorldToScreenPoint(world); }

  // Qt Quick hands touch moves over at the start of the next window frame (they are
  // compressed until then), so a frame of the window comes before the engine's. A frame
  // already under way when the events came may not carry them (seen on a loaded machine):
  // the second one starts after this call.
  void Frame() {
    for (int i = 0; i < 2; ++i) {
      QSignalSpy swapped(window_, &QQuickWindow::frameSwapped);
      window_->update();
      EXPECT_TRUE(swapped.wait(5000));
    }
    scene_.Step();
  }

  void SendWheel(int angle, QPoint at) {
    QWheelEvent wheel(QPointF(at), window_->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, angle),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window_, &wheel);
  }

  static inline QPointingDevice* device_ = nullptr;
  Node* model_ = nullptr;
  View::ViewManipulator* manipulator_ = nullptr;
};

TEST_F(InputTest, TouchPointsBecomeFingersFromTheBottomLeft) {
  const Touch& touch = scene_.GetTouch();
  std::vector<Vec2> downs;
  auto sub = scene_.GetTouch().OnFingerDown.Connect(
      [&](const Finger& f) { downs.push_back(f.screenPosition); });
  QTest::touchEvent(window_, device_).press(3, Px(10, 20), window_);
  Frame();
  ASSERT_EQ(touch.Fingers().size(), 1u);
  EXPECT_EQ(touch.Fingers()[0]->index, 3);
  EXPECT_EQ(touch.Fingers()[0]->screenPosition, Vec2(10, kSize - 20));
  ASSERT_EQ(downs.size(), 1u);

  QTest::touchEvent(window_, device_).move(3, Px(30, 20), window_).press(4, Px(100, 150), window_);
  Frame();
  ASSERT_EQ(touch.Fingers().size(), 2u);
  EXPECT_EQ(touch.Fingers()[0]->ScreenDelta(), Vec2(20, 0));
  EXPECT_EQ(touch.Fingers()[1]->screenPosition, Vec2(100, kSize - 150));

  QTest::touchEvent(window_, device_).release(3, Px(30, 20), window_).stationary(4);
  Frame();
  ASSERT_EQ(touch.Fingers().size(), 1u);
  EXPECT_EQ(touch.Fingers()[0]->index, 4);
  QTest::touchEvent(window_, device_).release(4, Px(100, 150), window_);
  Frame();
  EXPECT_TRUE(touch.Fingers().empty());
}

TEST_F(InputTest, OneFingerDragTurnsTheModelAboutTheCameraAxes) {
  // Right by 50 px: 20 degrees about the camera's up axis, so the model's front moves right.
  const Vec3 front(0, 0, -0.5f);
  QTest::touchEvent(window_, device_).press(0, Px(60, 100), window_);
  Frame();
  for (int x = 70; x <= 110; x += 10) {
    QTest::touchEvent(window_, device_).move(0, Px(x, 100), window_);
    Frame();
  }
  QTest::touchEvent(window_, device_).release(0, Px(110, 100), window_);
  Frame();
  const Quat expected = AngleAxis(-20, kUp);
  EXPECT_NEAR(std::abs(glm::dot(model_->Rotation(), expected)), 1.0f, 1e-5f)
      << ToString(model_->EulerAngles());
  EXPECT_GT(ScreenOf(model_->TransformPoint(front)).x, ScreenOf(front).x + 10);

  // Up by 25 px (Qt's y goes down): 10 degrees about the camera's right axis on top.
  QTest::touchEvent(window_, device_).press(0, Px(100, 100), window_);
  Frame();
  QTest::touchEvent(window_, device_).move(0, Px(100, 75), window_);
  Frame();
  QTest::touchEvent(window_, device_).release(0, Px(100, 75), window_);
  Frame();
  const Quat both = AngleAxis(10, kRight) * expected;
  EXPECT_NEAR(std::abs(glm::dot(model_->Rotation(), both)), 1.0f, 1e-5f)
      << ToString(model_->EulerAngles());
  EXPECT_EQ(model_->Position(), Vec3(0));  // turning keeps the centre
}

TEST_F(InputTest, PinchZoomsAndTwoFingerDragPans) {
  const float start = Distance();
  QTest::touchEvent(window_, device_)
      .press(0, Px(80, 100), window_)
      .press(1, Px(120, 100), window_);
  Frame();
  // The fingers twice as far apart: the camera comes twice as close.
  QTest::touchEvent(window_, device_).move(0, Px(60, 100), window_).move(1, Px(140, 100), window_);
  Frame();
  EXPECT_NEAR(Distance(), start / 2, 1e-3f);
  QTest::touchEvent(window_, device_)
      .release(0, Px(60, 100), window_)
      .release(1, Px(140, 100), window_);
  Frame();

  // Both fingers 30 px right and 20 px down: the centre follows them on screen.
  const Vec3 before = ScreenOf(model_->Position());
  QTest::touchEvent(window_, device_)
      .press(0, Px(80, 100), window_)
      .press(1, Px(120, 100), window_);
  Frame();
  QTest::touchEvent(window_, device_).move(0, Px(110, 120), window_).move(1, Px(150, 120), window_);
  Frame();
  QTest::touchEvent(window_, device_)
      .release(0, Px(110, 120), window_)
      .release(1, Px(150, 120), window_);
  Frame();
  const Vec3 after = ScreenOf(model_->Position());
  EXPECT_NEAR(after.x - before.x, 30, 0.5f);
  EXPECT_NEAR(after.y - before.y, -20, 0.5f);
  // A pure pan does not zoom: the depth of the centre stays.
  EXPECT_NEAR(glm::dot(model_->Position() - cameraNode_->Position(), cameraNode_->Forward()),
              start / 2, 1e-3f);
}

TEST_F(InputTest, MouseButtonsAndWheel) {
  const Touch& touch = scene_.GetTouch();
  // Left drag: one finger, turning the model.
  QTest::mousePress(window_, Qt::LeftButton, Qt::NoModifier, Px(100, 100));
  Frame();
  ASSERT_EQ(touch.Fingers().size(), 1u);
  EXPECT_EQ(touch.Fingers()[0]->source, FingerSource::Mouse);
  QTest::mouseMove(window_, Px(125, 100));
  Frame();
  QTest::mouseRelease(window_, Qt::LeftButton, Qt::NoModifier, Px(125, 100));
  Frame();
  EXPECT_TRUE(touch.Fingers().empty());
  EXPECT_NEAR(std::abs(glm::dot(model_->Rotation(), AngleAxis(-10, kUp))), 1.0f, 1e-5f);

  // Right and middle drags: a two-finger pan.
  for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
    const Vec3 before = ScreenOf(model_->Position());
    QTest::mousePress(window_, button, Qt::NoModifier, Px(100, 100));
    Frame();
    ASSERT_EQ(touch.Fingers().size(), 2u);
    EXPECT_EQ(touch.Fingers()[0]->source, FingerSource::MousePan);
    QTest::mouseMove(window_, Px(80, 100));
    Frame();
    QTest::mouseRelease(window_, button, Qt::NoModifier, Px(80, 100));
    Frame();
    EXPECT_TRUE(touch.Fingers().empty());
    EXPECT_NEAR(ScreenOf(model_->Position()).x - before.x, -20, 0.5f) << "button " << button;
  }

  // The wheel away from the user pinches outwards: the camera comes closer.
  const float start = Distance();
  SendWheel(120, Px(100, 100));
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_LT(Distance(), start * 0.95f);
  const float closer = Distance();
  SendWheel(-240, Px(100, 100));
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_GT(Distance(), closer * 1.05f);
}

TEST_F(InputTest, NotInteractiveIgnoresInput) {
  view_->setInteractive(false);
  QTest::touchEvent(window_, device_).press(0, Px(100, 100), window_);
  QTest::mousePress(window_, Qt::LeftButton, Qt::NoModifier, Px(100, 100));
  Frame();
  EXPECT_TRUE(scene_.GetTouch().Fingers().empty());
  QTest::touchEvent(window_, device_).release(0, Px(100, 100), window_);
  QTest::mouseRelease(window_, Qt::LeftButton, Qt::NoModifier, Px(100, 100));
  view_->setInteractive(true);
  QTest::mousePress(window_, Qt::LeftButton, Qt::NoModifier, Px(100, 100));
  Frame();
  EXPECT_EQ(scene_.GetTouch().Fingers().size(), 1u);
  QTest::mouseRelease(window_, Qt::LeftButton, Qt::NoModifier, Px(100, 100));
  Frame();
}

}  // namespace
}  // namespace Orvanta::Engine::Quick::Testing
