// Opaque closed tissues seen from outside skip their inward faces; whatever could show
// them still draws them: a camera inside the tissue, a shell of the mesh that is wound the
// other way (skipped, it would show its far wall from inside and what it holds).
#include <gtest/gtest.h>

#include "engine/quick/test/quick_fixture.h"
#include "engine/quick/test/shell_mesh.h"

namespace Orvanta::Engine::Quick::Testing {
namespace {

constexpr Color kOpaqueTissue{0.9f, 0.5f, 0.3f, 1};
constexpr Color kHeld{0.2f, 0.9f, 0.2f, 1};

class HiddenFacesTest : public QuickFixture {
 protected:
  bool Shown(const QImage& image, const Vec3& world) const {
    return AtWorld(image, world).Distance(Rgb::Of(kOpaqueTissue)) <= 4;
  }
};

TEST_F(HiddenFacesTest, TheInsideShowsWhenTheCameraIsWithin) {
  Node* node = scene_.CreateNode("Sphere");
  node->AddComponent<MeshRenderer>(Primitives::MakeClosedSphere(0.6f, 48, 24), Flat(kOpaqueTissue));
  EXPECT_TRUE(Shown(Render(), Vec3(0)));
  cameraNode_->SetPosition(Vec3(0, 0, -0.1f));  // inside: only the far, inward faces face it
  const QImage inside = Render();
  EXPECT_LE(At(inside, kSize / 2.0f, kSize / 2.0f).Distance(Rgb::Of(kOpaqueTissue)), 4)
      << At(inside, kSize / 2.0f, kSize / 2.0f);
  cameraNode_->SetPosition(Vec3(0, 0, -2));
  EXPECT_TRUE(Shown(Render(), Vec3(0)));
}

TEST_F(HiddenFacesTest, AShellWoundTheOtherWayStillHidesWhatItHolds) {
  auto mesh = std::make_shared<Mesh>(
      ShellMesh({{Vec3(-0.5f, 0, 0), 0.3f, false}, {Vec3(0.5f, 0, 0), 0.3f, true}}));
  scene_.CreateNode("Shells")->AddComponent<MeshRenderer>(mesh, Flat(kOpaqueTissue));
  for (const float x : {-0.5f, 0.5f}) {
    Node* held = scene_.CreateNode("Held");
    held->AddComponent<MeshRenderer>(Primitives::MakeClosedSphere(0.1f, 16, 8), Flat(kHeld));
    held->SetPosition(Vec3(x, 0, 0));
  }
  const QImage image = Render();
  for (const float x : {-0.5f, 0.5f}) {
    const Rgb seen = AtWorld(image, Vec3(x, 0, -0.3f));
    EXPECT_LE(seen.Distance(Rgb::Of(kOpaqueTissue)), 4) << "shell at x " << x << ": " << seen;
  }
}

}  // namespace
}  // namespace Orvanta::Engine::Quick::Testing
