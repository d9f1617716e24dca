// What the tissue controller's settings look like on screen (Qt Quick 3D on GL): a new
// colour, half opacity over what lies behind, hiding, and the highlight outline.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/quick/material_state.h"
#include "engine/quick/test/quick_fixture.h"
#include "ui/widgets/color_util.h"
#include "viewer/effect_controller.h"
#include "viewer/model_scene.h"
#include "viewer/page/qt_color.h"

namespace Orvanta::Panel::Component {
namespace {

using Engine::Color;
using Engine::Vec3;
using Engine::Quick::Testing::Rgb;

// Largest Rgb distance at which a rendered pixel still counts as the expected colour, so small
// rounding differences do not fail a test.
constexpr int kTolerance = 3;
constexpr Color kRed{1, 0, 0, 1};

class AppearanceRenderTest : public Engine::Quick::Testing::QuickFixture {
 protected:
  // Puts the mesh with the model material on a new node of the fixture's scene and returns its
  // controller, through which the tests change colour, opacity and highlight.
  EffectController* Tissue(std::shared_ptr<Engine::Mesh> mesh, const Vec3& at, float scale) {
    Engine::Node* node = scene_.CreateNode("Tissue");
    node->AddComponent<Engine::MeshRenderer>(std::move(mesh), MakeModelMaterial());
    node->SetPosition(at);
    node->SetLocalScale(Vec3(scale));
    auto* c = node->AddComponent<EffectController>();
    c->SetNormalEnabled(false);  // flat colour: pixels compare exactly
    return c;
  }
  EffectController* QuadTissue(const Vec3& at) {
    EffectController* c = Tissue(Engine::Primitives::QuadMesh(), at, 0.2f);
    // Turned about x so that the flat quad faces the camera; edge-on it would leave no pixels to
    // read.
    c->GetNode().SetLocalEulerAngles(Vec3(-90, 0, 0));
    return c;
  }
  // The expected result of drawing `a` with opacity t over an opaque `b`, channel by channel. For
  // #76BB40 at 0.5 over red, red becomes 0.463 * 0.5 + 1 * 0.5 = 0.731 and green 0.733 * 0.5 =
  // 0.367.
  static Rgb Mix(const Color& a, const Color& b, float t) {
    return Rgb::Of(
        Color(a.r * t + b.r * (1 - t), a.g * t + b.g * (1 - t), a.b * t + b.b * (1 - t)));
  }
};

#define EXPECT_RGB_NEAR(actual, expected)            \
  EXPECT_LE((actual).Distance(expected), kTolerance) \
      << "actual " << (actual) << ", expected " << (expected)

// Reads the same centre pixel after each change, so the steps build on one another and their order
// matters.
TEST_F(AppearanceRenderTest, PaletteColourOpacityAndHiding) {
  AddQuad(Flat(kRed), Vec3(0, 0, 0.5f), 2);  // what lies behind
  EffectController* liver = QuadTissue(Vec3(0));
  const Rgb before = AtWorld(Render(), Vec3(0));
  EXPECT_RGB_NEAR(before, Rgb::Of(Color(0.9f, 0.75f, 0.65f, 1)));  // the model colour

  const Color chosen =
      ToEngineColor(Utilities::ColorUtil::GetColorWithHeaxStr(QStringLiteral("#76BB40")));
  liver->SetMaterialColor(chosen);
  liver->SetAlpha(1);
  EXPECT_RGB_NEAR(AtWorld(Render(), Vec3(0)), Rgb::Of(chosen));

  liver->SetAlpha(0.5f);
  EXPECT_TRUE(liver->IsTransparent());
  EXPECT_RGB_NEAR(AtWorld(Render(), Vec3(0)), Mix(chosen, kRed, 0.5f));

  // With the node inactive the pixel falls back to the red quad. The chosen colour has to survive
  // this, which the last check reads after the node is active again.
  liver->GetNode().SetActive(false);
  EXPECT_RGB_NEAR(AtWorld(Render(), Vec3(0)), Rgb::Of(kRed));
  liver->GetNode().SetActive(true);
  liver->SetAlpha(1);
  EXPECT_RGB_NEAR(AtWorld(Render(), Vec3(0)), Rgb::Of(chosen));
}

TEST_F(AppearanceRenderTest, HighlightedTissueShowsItsOutline) {
  // A lesion 4 cm across seen from 10 cm: the 2 mm outline is several pixels wide.
  cameraNode_->SetPosition(Vec3(0, 0, -0.1f));
  camera_->SetNearClipPlane(0.01f);
  camera_->SetFarClipPlane(10);
  // Radius 0.5 scaled by 0.04 gives 0.02, the x offset that `edge` projects below.
  EffectController* lesion = Tissue(Engine::Primitives::MakeSphere(0.5f, 64, 32), Vec3(0), 0.04f);
  lesion->SetMaterialColor(Color(0, 0, 1, 1));
  const Vec3 centre = camera_->WorldToScreenPoint(Vec3(0));
  const Vec3 edge = camera_->WorldToScreenPoint(Vec3(0.02f, 0, 0));
  const float radius = edge.x - centre.x;
  // Counts outline-coloured pixels right of the centre, in the 28 columns from radius + 2 to
  // radius + 29. The gap skips the sphere's own edge, which perspective pushes a little past the
  // projected radius: from 0.1 away its slope is tan(asin(0.2)) = 0.204, not 0.2.
  auto rim = [&](const QImage& image) {
    int n = 0;
    for (int dx = static_cast<int>(radius) + 2; dx < static_cast<int>(radius) + 30; ++dx)
      if (At(image, centre.x + dx, centre.y)
              .Distance(Rgb::Of(Engine::Quick::kDefaultOutlineColor)) <= kTolerance)
        ++n;
    return n;
  };
  // A count of zero before the highlight shows that the later matches come from the outline and
  // not from the background.
  EXPECT_EQ(rim(Render()), 0);
  lesion->SetHighLight(true);
  const QImage lit = Render();
  EXPECT_GE(rim(lit), 3);
  EXPECT_RGB_NEAR(At(lit, centre.x, centre.y), Rgb::Of(Color(0, 0, 1, 1)));
  lesion->SetHighLight(false);
  EXPECT_EQ(rim(Render()), 0);
}

}  // namespace
}  // namespace Orvanta::Panel::Component
