// Solid cuts: where a clip plane cuts a closed tissue, the cut shows as a filled surface in
// the tissue's colour, a little darker, lit as a face along the plane; what lies inside
// stays visible in front of it; the switch brings the hollow shell back.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engine/quick/test/quick_fixture.h"

namespace Orvanta::Engine::Quick::Testing {
namespace {

constexpr Color kTissue{0.9f, 0.5f, 0.3f, 1};
constexpr Color kInner{0.2f, 0.9f, 0.2f, 1};
constexpr float kAmbient = 0.35f, kCapShade = 0.8f;

class SolidCutTest : public QuickFixture {
 protected:
  Node* AddSphere(const Color& color, float radius, const Vec3& at) {
    auto material = Flat(color);
    material->EnableKeyword("_NORMAL_ON");
    material->EnableKeyword("_CLIPPING_PLANE");
    Node* node = scene_.CreateNode("Sphere");
    node->AddComponent<MeshRenderer>(Primitives::MakeClosedSphere(radius, 96, 48), material);
    node->SetPosition(at);
    PropertyBlock block;
    block.SetVector("_ClipPlane", Vec4(0, 0, -1, 0));  // the near half (z < 0) goes
    node->GetComponent<MeshRenderer>()->SetPropertyBlock(block);
    return node;
  }
  // The cap's colour at a point of the plane z = 0, seen from the camera.
  Rgb CapAt(const Color& tissue, const Vec3& p) const {
    const Vec3 toEye = glm::normalize(cameraNode_->Position() - p);
    const float light = kCapShade * (kAmbient + (1 - kAmbient) * std::abs(toEye.z));
    return Rgb::Of(Color(tissue.r * light, tissue.g * light, tissue.b * light));
  }
};

TEST_F(SolidCutTest, CutDiscIsFilledWithTheCapAndTheBackgroundAroundIt) {
  AddSphere(kTissue, 0.6f, Vec3(0));
  const QImage image = Render();
  for (float r : {0.0f, 0.2f, 0.4f, 0.55f}) {
    for (float a : {0.0f, 1.3f, 2.9f, 4.4f}) {
      const Vec3 p(r * std::cos(a), r * std::sin(a), 0);
      EXPECT_LE(AtWorld(image, p).Distance(CapAt(kTissue, p)), 4)
          << "at " << ToString(p) << ": " << AtWorld(image, p) << " against " << CapAt(kTissue, p);
    }
  }
  for (const Vec3& p : {Vec3(0.66f, 0, 0), Vec3(0, -0.7f, 0), Vec3(-0.5f, 0.5f, 0)})
    EXPECT_LE(AtWorld(image, p).Distance(Rgb::Of(kBackground)), 3) << ToString(p);

  // Switched off: the hollow shell again, its far inside lit like an outside.
  scene_.SetSolidCuts(false);
  const QImage hollow = Render();
  EXPECT_LE(AtWorld(hollow, Vec3(0)).Distance(Rgb::Of(kTissue)), 4) << AtWorld(hollow, Vec3(0));
}

TEST_F(SolidCutTest, TissuesInsideStayVisibleAndAreCutTheSameWay) {
  AddSphere(kTissue, 0.6f, Vec3(0));
  // Wholly on the kept side: drawn in front of the cut, in its own colour.
  AddSphere(kInner, 0.1f, Vec3(0.3f, 0, 0.3f));
  // Across the plane: cut, showing its own cap.
  AddSphere(kInner, 0.15f, Vec3(-0.3f, 0, 0));
  const QImage image = Render();
  const Vec3 front = Vec3(0.3f, 0, 0.2f);  // the near pole of the whole small sphere
  EXPECT_LE(AtWorld(image, front).Distance(Rgb::Of(kInner)), 6) << AtWorld(image, front);
  const Vec3 cut(-0.3f, 0, 0);
  EXPECT_LE(AtWorld(image, cut).Distance(CapAt(kInner, cut)), 4) << AtWorld(image, cut);
  const Vec3 outer(0, -0.4f, 0);
  EXPECT_LE(AtWorld(image, outer).Distance(CapAt(kTissue, outer)), 4) << AtWorld(image, outer);
}

TEST_F(SolidCutTest, ABoxCornerShowsTheFaceTheViewLooksThrough) {
  Node* sphere = AddSphere(kTissue, 0.6f, Vec3(0));
  // A side plane too (x < -0.3 goes): behind the front cut near it, the far wall lies
  // closer to the side plane than to the front one, yet the front cut is what is seen.
  auto* renderer = sphere->GetComponent<MeshRenderer>();
  renderer->GetMaterial()->EnableKeyword("_CLIPPING_PLANE_LEFT");
  PropertyBlock block;
  renderer->GetPropertyBlock(block);
  block.SetVector("_ClipPlaneLeft", Vec4(-1, 0, 0, 0.3f));
  renderer->SetPropertyBlock(block);
  const QImage image = Render();
  for (const Vec3& p : {Vec3(-0.1f, 0, 0), Vec3(-0.1f, 0.3f, 0), Vec3(0, 0, 0)})
    EXPECT_LE(AtWorld(image, p).Distance(CapAt(kTissue, p)), 4)
        << "at " << ToString(p) << ": " << AtWorld(image, p) << " against " << CapAt(kTissue, p);
}

}  // namespace
}  // namespace Orvanta::Engine::Quick::Testing
