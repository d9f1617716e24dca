// Translucent shells nest: the far sides of all translucent tissues first, then their near
// sides, each far to near; opaque tissues first, never painted over by a far side.
#include <gtest/gtest.h>

#include "engine/quick/test/quick_fixture.h"

namespace Orvanta::Engine::Quick::Testing {
namespace {

constexpr Color kOuterShell{0.9f, 0.2f, 0.1f, 1};
constexpr Color kInnerShell{0.1f, 0.3f, 0.9f, 1};
constexpr Color kCoreColor{0.95f, 0.95f, 0.2f, 1};

Color Over(const Color& top, const Color& under, float alpha) {
  return Color(top.r * alpha + under.r * (1 - alpha), top.g * alpha + under.g * (1 - alpha),
               top.b * alpha + under.b * (1 - alpha));
}

class NestedTranslucencyTest : public QuickFixture {
 protected:
  Node* AddShell(const Color& color, float radius, float alpha) {
    auto material = Flat(color);
    if (alpha < 1) {
      material->SetFloat("_Alpha", alpha);
      material->SetFloat("_SrcBlend", 5);
      material->SetFloat("_DstBlend", 10);
      material->SetRenderQueue(RenderQueue::AlphaTest);
    }
    Node* node = scene_.CreateNode("Shell");
    node->AddComponent<MeshRenderer>(Primitives::MakeClosedSphere(radius, 64, 32), material);
    return node;
  }
  // Far side of the outer shell, far side of the inner, near side of the inner, near side
  // of the outer, over the background.
  static Rgb Expected() {
    Color c = kBackground;
    for (const Color& layer : {kOuterShell, kInnerShell, kInnerShell, kOuterShell})
      c = Over(layer, c, 0.5f);
    return Rgb::Of(c);
  }
};

TEST_F(NestedTranslucencyTest, ConcentricShellsBlendInsideOutFromEverySide) {
  AddShell(kOuterShell, 0.6f, 0.5f);
  AddShell(kInnerShell, 0.3f, 0.5f);
  const Rgb front = AtWorld(Render(), Vec3(0));
  EXPECT_LE(front.Distance(Expected()), 4) << front << " against " << Expected();

  // Turned round: the camera on the other side, looking back.
  cameraNode_->SetPositionAndRotation(Vec3(0, 0, 2), AngleAxis(180, kUp));
  const Rgb back = AtWorld(Render(), Vec3(0));
  EXPECT_LE(back.Distance(Expected()), 4) << back << " against " << Expected();

  // Without the two passes the shells draw by centre distance, which here is a tie.
  scene_.SetNestedTranslucency(false);
  scene_.Step();
  EXPECT_GT(AtWorld(Render(), Vec3(0)).Distance(Expected()), 4);
}

TEST_F(NestedTranslucencyTest, OpaqueTissueInsideIsNotPaintedOverByTheFarSide) {
  AddShell(kOuterShell, 0.6f, 0.5f);
  AddShell(kCoreColor, 0.2f, 1);
  const Rgb centre = AtWorld(Render(), Vec3(0));
  const Rgb expected = Rgb::Of(Over(kOuterShell, kCoreColor, 0.5f));
  EXPECT_LE(centre.Distance(expected), 4) << centre << " against " << expected;
}

}  // namespace
}  // namespace Orvanta::Engine::Quick::Testing
