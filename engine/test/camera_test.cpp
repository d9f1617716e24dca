#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera.h"
#include "engine/scene.h"
#include "engine/test/expect_vec.h"

namespace Orvanta::Engine {
namespace {

using Testing::ExpectVec;

class EngineCameraTest : public testing::Test {
 protected:
  void SetUp() override {
    scene.SetScreen(1600, 900);
    camera = scene.CreateNode("Main Camera")->AddComponent<Camera>();
    camera->SetFieldOfView(60);
  }
  Scene scene;
  Camera* camera = nullptr;
};

TEST_F(EngineCameraTest, WorldToViewportOfKnownPoints) {
  const float t = std::tan(30 * kDeg2Rad);  // half the vertical field of view
  const float aspect = 1600.0f / 900.0f;
  struct Case {
    Vec3 world;
    Vec3 viewport;
  };
  const Case cases[] = {
      {{0, 0, 5}, {0.5f, 0.5f, 5}},               // straight ahead
      {{0, 5 * t, 5}, {0.5f, 1, 5}},              // top edge
      {{0, -5 * t, 5}, {0.5f, 0, 5}},             // bottom edge
      {{5 * t * aspect, 0, 5}, {1, 0.5f, 5}},     // +X is to the right
      {{-5 * t * aspect, -5 * t, 5}, {0, 0, 5}},  // bottom left corner is (0, 0)
      {{0, 10 * t, 20}, {0.5f, 0.75f, 20}},       // depth is the distance along forward
      {{1, 1, -5}, {0.5f - 0.5f / (5 * t * aspect), 0.5f - 0.5f / (5 * t), -5}},  // behind
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.world.x << "," << c.world.y << "," << c.world.z);
    ExpectVec(c.viewport, camera->WorldToViewportPoint(c.world));
    ExpectVec(c.viewport * Vec3(1600, 900, 1), camera->WorldToScreenPoint(c.world), 2e-2f);
  }
}

TEST_F(EngineCameraTest, ViewportFollowsTheCameraPose) {
  Node& n = camera->GetNode();
  n.SetPosition({0, 0, -10});
  ExpectVec({0.5f, 0.5f, 10}, camera->WorldToViewportPoint({0, 0, 0}));
  // Turned to look along +X: its right is world -Z, so a point at -Z is right of centre.
  n.SetPosition({0, 0, 0});
  n.SetRotation(Euler(0, 90, 0));
  Vec3 ahead = camera->WorldToViewportPoint({5, 0, 0});
  ExpectVec({0.5f, 0.5f, 5}, ahead);
  EXPECT_GT(camera->WorldToViewportPoint({5, 0, -1}).x, 0.5f);
  EXPECT_GT(camera->WorldToViewportPoint({5, 1, 0}).y, 0.5f);
  // Node scale does not distort the view.
  n.SetLocalScale({3, 3, 3});
  ExpectVec(ahead, camera->WorldToViewportPoint({5, 0, 0}));
}

TEST_F(EngineCameraTest, ScreenPointToRayThroughKnownPoints) {
  Node& n = camera->GetNode();
  n.SetPosition({1, 2, 3});
  n.SetRotation(Euler(20, -30, 0));
  camera->SetNearClipPlane(0.5f);
  // The centre pixel looks straight ahead and starts on the near plane.
  Ray centre = camera->ScreenPointToRay({800, 450});
  ExpectVec(n.Forward(), centre.direction);
  ExpectVec(n.Position() + n.Forward() * 0.5f, centre.origin);
  const Vec2 pixels[] = {{0, 0}, {1600, 900}, {123, 777}, {1599, 1}};
  for (const Vec2& px : pixels) {
    Ray ray = camera->ScreenPointToRay(px);
    EXPECT_NEAR(1.0f, glm::length(ray.direction), 1e-5f);
    // Every point of the ray projects back onto the same pixel.
    for (float d : {1.0f, 7.5f, 40.0f}) {
      Vec3 s = camera->WorldToScreenPoint(ray.GetPoint(d));
      EXPECT_NEAR(px.x, s.x, 0.05f);
      EXPECT_NEAR(px.y, s.y, 0.05f);
    }
    // ScreenToWorldPoint at a depth lands on the ray at that depth.
    Vec3 w = camera->ScreenToWorldPoint({px.x, px.y, 12});
    EXPECT_NEAR(12.0f, glm::dot(w - n.Position(), n.Forward()), 1e-3f);
    EXPECT_NEAR(0.0f, glm::length(glm::cross(w - ray.origin, ray.direction)), 1e-3f);
  }
}

TEST_F(EngineCameraTest, AspectFollowsTheScreen) {
  const float t = std::tan(30 * kDeg2Rad);
  scene.SetScreen(390, 844);
  EXPECT_NEAR(390.0f / 844.0f, camera->Aspect(), 1e-6f);
  ExpectVec({1, 0.5f, 1}, camera->WorldToViewportPoint({t * 390.0f / 844.0f, 0, 1}));
}

TEST_F(EngineCameraTest, OrthographicProjection) {
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(2);
  scene.SetScreen(400, 400);
  ExpectVec({0.75f, 1, 9}, camera->WorldToViewportPoint({1, 2, 9}));
  Ray ray = camera->ScreenPointToRay({100, 200});
  ExpectVec(kForward, ray.direction);
  ExpectVec({-1, 0, camera->NearClipPlane()}, ray.origin);
}

TEST_F(EngineCameraTest, MatricesAgreeWithTheProjection) {
  Node& n = camera->GetNode();
  n.SetPosition({3, -1, 2});
  n.SetRotation(Euler(10, 45, 5));
  Vec3 p(4, 0, 9);
  Vec4 clip = camera->ProjectionMatrix() * camera->ViewMatrix() * Vec4(p, 1);
  Vec3 vp = camera->WorldToViewportPoint(p);
  EXPECT_NEAR(vp.x, clip.x / clip.w * 0.5f + 0.5f, 1e-4f);
  EXPECT_NEAR(vp.y, clip.y / clip.w * 0.5f + 0.5f, 1e-4f);
  EXPECT_NEAR(vp.z, clip.w, 1e-4f);
}

TEST_F(EngineCameraTest, MainCameraIsTheSetOneOrTheFirstActive) {
  EXPECT_EQ(camera, scene.MainCamera());
  auto* second = scene.CreateNode("second")->AddComponent<Camera>();
  EXPECT_EQ(camera, scene.MainCamera());
  scene.SetMainCamera(second);
  EXPECT_EQ(second, scene.MainCamera());
  second->GetNode().Destroy();
  EXPECT_EQ(camera, scene.MainCamera());
  camera->GetNode().SetActive(false);
  EXPECT_EQ(nullptr, scene.MainCamera());
}

}  // namespace
}  // namespace Orvanta::Engine
