// Opaque closed tissues seen from outside skip their inward faces; whatever could show
// them still draws them: a camera inside the tissue, a shell of the mesh that is wound the
// other way (skipped, it would show its far wall from inside and what it holds).
#include <gtest/gtest.h>

#include "engine/quick/test/quick_fixture.h"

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
  const auto sphere = Primitives::MakeClosedSphere(0.3f, 32, 16);
  std::vector<Vec3> positions;
  std::vector<uint32_t> indices;
  for (const float x : {-0.5f, 0.5f}) {
    const auto base = static_cast<uint32_t>(positions.size());
    for (const Vec3& p : sphere->Positions()) positions.push_back(p + Vec3(x, 0, 0));
    const auto& idx = sphere->Indices();
    for (size_t t = 0; t < idx.size(); t += 3) {
      const bool reversed = x > 0;
      indices.insert(indices.end(), {base + idx[t], base + idx[t + (reversed ? 2 : 1)],
                                     base + idx[t + (reversed ? 1 : 2)]});
    }
  }
  auto mesh = std::make_shared<Mesh>();
  mesh->SetPositions(std::move(positions));
  mesh->SetIndices(std::move(indices));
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
