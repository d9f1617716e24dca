// Pixels of the tissue, face and line materials as drawn by Qt Quick 3D on GL.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <vector>

#include "engine/bvh_job.h"
#include "engine/collider.h"
#include "engine/quick/material_state.h"
#include "engine/quick/test/quick_fixture.h"
#include "engine/text_mesh.h"

namespace Orvanta::Engine::Quick::Testing {
namespace {

// Draws small scenes through the Qt Quick 3D view and compares the pixels, and in places the
// mirror's counters, with values worked out from the same camera and colours. A test builds nodes
// in a scene, sets keywords and values on materials or property blocks on renderers, calls
// Render() for an image, then reads it with At by pixel or AtWorld by world point. A change shows
// only in an image rendered after it, so tests that switch something render again before they
// compare. The two parameterised suites, for clip planes and for outline windings, run one body
// over several inputs.
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
// Largest accepted Rgb::Distance, inclusive. It absorbs the rounding of blended or lit colours to
// whole channel values; tests that round twice on the way to the expected colour add 1.
constexpr int kTolerance = 3;

::testing::AssertionResult RgbNear(const Rgb& actual, const Rgb& expected, int tolerance) {
  if (actual.Distance(expected) <= tolerance) return ::testing::AssertionSuccess();
  // The failure text carries both colours, since EXPECT_TRUE alone would report just a false
  // condition.
  std::ostringstream text;
  text << "actual " << actual << ", expected " << expected;
  return ::testing::AssertionFailure() << text.str();
}
// Variadic because the preprocessor splits an argument such as Rgb{0, 0, 0} at its commas;
// __VA_ARGS__ puts the pieces together again. It expands to a plain EXPECT_TRUE, so callers can
// still append a message with <<.
#define EXPECT_RGB_NEAR(...) EXPECT_TRUE(RgbNear(__VA_ARGS__))

class RenderTest : public QuickFixture {};

// --- clipping ----------------------------------------------------------------------------

struct PlaneCase {
  int plane;    // index into kClipPlanes
  Vec3 normal;  // engine world
  // Offset along the unit normal: a point p is removed where dot(normal, p) > w. With normal (-1,
  // 0, 0) and w 0.4 that is -x > 0.4, so everything left of x = -0.4 goes.
  float w;
  float quadZ;      // depth of the quad
  // Has to lie between -0.9 and 0.9, the ends of the scanned stretch; beyond them one of the two
  // pixel loops would run zero times and check nothing.
  float boundaryX;  // world x on the quad where the cut starts
  bool cutRight;    // the side of larger x is removed
};

class ClipPlaneTest : public QuickFixture, public ::testing::WithParamInterface<PlaneCase> {};

TEST_P(ClipPlaneTest, RemovesExactlyTheSideTheNormalPointsTo) {
  const PlaneCase& c = GetParam();
  auto material = Flat(kRed);
  // Keyword and vector go in by different routes: the keyword on the material switches the plane
  // on, the property block on the renderer says where it lies.
  material->EnableKeyword(kClipPlanes[c.plane].keyword);
  Node* quad = AddQuad(material, Vec3(0, 0, c.quadZ));
  PropertyBlock block;
  // Only the normal is normalised here, w is passed as it is. A case with a slanted normal must
  // therefore give w for the unit normal: x + z > 0.5 becomes w = 0.5 / sqrt(2).
  block.SetVector(kClipPlanes[c.plane].vector, Vec4(glm::normalize(c.normal), c.w));
  quad->GetComponent<MeshRenderer>()->SetPropertyBlock(block);

  const QImage image = Render();
  // The boundary is projected at the quad's own depth. Under perspective the same world x lands on
  // another pixel column at another z, so projecting at z = 0 would misplace the cut for the quads
  // at 0.5 and -0.5.
  const Vec3 boundary = camera_->WorldToScreenPoint(Vec3(c.boundaryX, 0, c.quadZ));
  const Vec3 left = camera_->WorldToScreenPoint(Vec3(-0.9f, 0, c.quadZ));
  const Vec3 right = camera_->WorldToScreenPoint(Vec3(0.9f, 0, c.quadZ));
  const Rgb red = Rgb::Of(kRed), bg = Rgb::Of(kBackground);
  // Every pixel column two pixels away from the projected boundary, on several rows.
  for (float y : {boundary.y - 40, boundary.y, boundary.y + 40}) {
    // Both loops stay two pixels clear of the boundary, where a pixel may be partly covered, and
    // the ends at ±0.9 keep them off the quad's own edges, which would look like a cut.
    for (float x = left.x; x < boundary.x - 2; x += 1) {
      EXPECT_RGB_NEAR(At(image, x, y), c.cutRight ? red : bg, kTolerance) << "x " << x;
    }
    for (float x = boundary.x + 2; x < right.x; x += 1) {
      EXPECT_RGB_NEAR(At(image, x, y), c.cutRight ? bg : red, kTolerance) << "x " << x;
    }
  }
}

const float kInvSqrt2 = 1.0f / std::sqrt(2.0f);

// The last case worked through: normal (1, 0, -1) with w 0.2 removes (x - z) / sqrt(2) > 0.2, so
// on the quad at z = -0.5 the cut starts at x = 0.283 - 0.5, about -0.217. Its sign differs from
// the x + z case, so a plane that ignored depth or flipped z would fail one of them.
INSTANTIATE_TEST_SUITE_P(
    EveryKeyword, ClipPlaneTest,
    ::testing::Values(PlaneCase{0, Vec3(1, 0, 0), 0.3f, 0, 0.3f, true},
                      PlaneCase{1, Vec3(1, 0, 0), -0.2f, 0, -0.2f, true},
                      PlaneCase{2, Vec3(-1, 0, 0), 0.4f, 0, -0.4f, false},
                      PlaneCase{3, Vec3(-1, 0, 0), -0.1f, 0, 0.1f, false},
                      PlaneCase{4, Vec3(1, 0, 0), 0.5f, 0, 0.5f, true},
                      PlaneCase{5, Vec3(1, 0, 0), 0, 0, 0, true},
                      // A normal with depth: the cut line moves with the quad's z (x + z > 0.5).
                      PlaneCase{6, Vec3(1, 0, 1), 0.5f * kInvSqrt2, 0.5f, 0, true},
                      PlaneCase{0, Vec3(1, 0, -1), 0.2f, -0.5f, 0.2f * std::sqrt(2.0f) - 0.5f,
                                true}));

TEST_F(RenderTest, ClipPlaneVectorWithoutItsKeywordCutsNothing) {
  Node* quad = AddQuad(Flat(kRed));
  PropertyBlock block;
  // If the vector alone were enough, this plane would remove x > 0 and the probe at x = 0.5 would
  // show the background.
  block.SetVector("_ClipPlane", Vec4(1, 0, 0, 0));
  quad->GetComponent<MeshRenderer>()->SetPropertyBlock(block);
  const QImage image = Render();
  EXPECT_RGB_NEAR(AtWorld(image, Vec3(0.5f, 0, 0)), Rgb::Of(kRed), kTolerance);
  EXPECT_RGB_NEAR(AtWorld(image, Vec3(-0.5f, 0, 0)), Rgb::Of(kRed), kTolerance);
}

TEST_F(RenderTest, TwoPlanesApplyTogether) {
  auto material = Flat(kRed);
  material->EnableKeyword("_CLIPPING_PLANE_LEFT");
  material->EnableKeyword("_CLIPPING_PLANE_TOP");
  Node* quad = AddQuad(material);
  PropertyBlock block;
  block.SetVector("_ClipPlaneLeft", Vec4(-1, 0, 0, 0.3f));  // cuts x < -0.3
  block.SetVector("_ClipPlaneTop", Vec4(0, 1, 0, 0.2f));    // cuts y > 0.2
  quad->GetComponent<MeshRenderer>()->SetPropertyBlock(block);
  const QImage image = Render();
  const Rgb red = Rgb::Of(kRed), bg = Rgb::Of(kBackground);
  // The removed half-spaces add up: a point stays only if both planes keep it. The probes cover
  // the kept region, each plane cutting alone, and the corner (-0.6, 0.6) that both remove.
  struct Probe {
    Vec3 at;
    Rgb expected;
  };
  for (const Probe& p :
       {Probe{{0, 0, 0}, red}, Probe{{0.6f, -0.6f, 0}, red}, Probe{{-0.6f, 0, 0}, bg},
        Probe{{0, 0.6f, 0}, bg}, Probe{{-0.6f, 0.6f, 0}, bg}, Probe{{0.6f, 0.6f, 0}, bg},
        Probe{{-0.6f, -0.6f, 0}, bg}}) {
    EXPECT_RGB_NEAR(AtWorld(image, p.at), p.expected, kTolerance) << "at " << ToString(p.at);
  }
  // Switching one keyword off brings its side back; the other plane still cuts.
  material->DisableKeyword("_CLIPPING_PLANE_TOP");
  // The property block still holds _ClipPlaneTop at this point, so the returning side shows that
  // the keyword alone decides whether a plane acts.
  const QImage after = Render();
  EXPECT_RGB_NEAR(AtWorld(after, Vec3(0, 0.6f, 0)), red, kTolerance);
  EXPECT_RGB_NEAR(AtWorld(after, Vec3(-0.6f, 0, 0)), bg, kTolerance);
}

TEST_F(RenderTest, CutSurfacesAreLitFromInside) {
  // A sphere cut by a plane facing the camera shows its far inside half, lit like the
  // outside where its normal looks straight away from the eye.
  auto mesh = Primitives::MakeSphere(0.6f, 64, 32);
  auto material = Flat(Color(0.8f, 0.8f, 0.8f, 1));
  material->EnableKeyword("_NORMAL_ON");
  Node* sphere = scene_.CreateNode("Sphere");
  sphere->AddComponent<MeshRenderer>(mesh, material);
  const QImage whole = Render();
  // Taken from the uncut sphere as the reference. The near pole (0, 0, -0.6) and the far pole (0,
  // 0, 0.6) both lie on the view axis, so the same pixel shows first the outside and, after the
  // cut, the inside.
  const Rgb outside = AtWorld(whole, Vec3(0, 0, -0.6f));

  material->EnableKeyword("_CLIPPING_PLANE");
  PropertyBlock block;
  block.SetVector("_ClipPlane", Vec4(0, 0, -1, 0));  // cuts the near half (z < 0)
  sphere->GetComponent<MeshRenderer>()->SetPropertyBlock(block);
  const QImage cut = Render();
  const Rgb inside = AtWorld(cut, Vec3(0, 0, 0.6f));
  EXPECT_GT(outside.r, 150) << outside;
  // At the far pole the outward normal points away from the eye. Shading that did not treat both
  // sides alike would give a different brightness here than on the near pole.
  EXPECT_LE(inside.Distance(outside), 8) << "inside " << inside << ", outside " << outside;
  // Off-centre, the inside is darker than straight on but far from black.
  const Rgb side = AtWorld(cut, Vec3(0.45f, 0, 0.35f));
  EXPECT_LT(side.r, inside.r);
  EXPECT_GT(side.r, 60);
}

// --- colour, alpha, blending -------------------------------------------------------------

std::shared_ptr<Material> Transparent(const Color& color, float alpha) {
  // Called from a free function, so Flat has to stay a public static member of the fixture.
  auto m = QuickFixture::Flat(color);
  m->SetFloat("_Alpha", alpha);
  m->SetFloat("_SrcBlend", 5);
  m->SetFloat("_DstBlend", 10);
  // AlphaTest is drawn after the opaque materials but before RenderQueue::Transparent;
  // HigherTransparentQueueDrawsLater relies on that gap to move one quad behind the other in draw
  // order.
  m->SetRenderQueue(RenderQueue::AlphaTest);
  return m;
}

Rgb Mix(const Color& a, const Color& b, float t) {
  // Linear blend with t as the weight of a: Mix(kRed, kBlue, 0.5f) is half red and half blue. The
  // result is already an Rgb in 0 to 255, so using it as the background of a second blend needs a
  // division by 255 first.
  return Rgb::Of(Color(a.r * t + b.r * (1 - t), a.g * t + b.g * (1 - t), a.b * t + b.b * (1 - t)));
}

TEST_F(RenderTest, HalfAlphaBlendsWithTheBackground) {
  AddQuad(Transparent(kRed, 0.5f));
  const QImage image = Render();
  EXPECT_RGB_NEAR(AtWorld(image, Vec3(0)), Mix(kRed, kBackground, 0.5f), kTolerance);
}

TEST_F(RenderTest, OpaqueQueueDrawsBeforeTransparentQueue) {
  // A transparent quad in front of an opaque one blends with it; one behind is hidden.
  AddQuad(Flat(kBlue), Vec3(0.5f, 0, 0.5f), 1);
  AddQuad(Transparent(kRed, 0.5f), Vec3(0, 0, 0), 1);
  // Green lies behind both other quads. Where blue covers it, it must not show at all; left of
  // blue, it is seen through red.
  AddQuad(Transparent(Color(0, 1, 0, 1), 0.5f), Vec3(0.5f, 0, 1.0f), 2.5f);
  const QImage image = Render();
  // The eye is 2 units in front of z = 0, so the ray through x = 0.3 reaches x = 0.375 at the blue
  // quad's depth, within its span of 0 to 1: red over blue.
  EXPECT_RGB_NEAR(AtWorld(image, Vec3(0.3f, 0, 0)), Mix(kRed, kBlue, 0.5f), kTolerance);
  // Traced back to z = 0, this ray passes at x = 0.56, just outside the red quad, which ends at
  // 0.5; blue is seen unblended.
  EXPECT_RGB_NEAR(AtWorld(image, Vec3(0.7f, 0, 0.5f)), Rgb::Of(kBlue), kTolerance);
  // Two blends in a row: green over the background, then red over that. The inner result goes
  // through whole channel values, hence the extra 1 of tolerance.
  EXPECT_RGB_NEAR(AtWorld(image, Vec3(-0.3f, 0, 0)),
                  Mix(kRed,
                      Color(Mix(Color(0, 1, 0, 1), kBackground, 0.5f).r / 255.0f,
                            Mix(Color(0, 1, 0, 1), kBackground, 0.5f).g / 255.0f,
                            Mix(Color(0, 1, 0, 1), kBackground, 0.5f).b / 255.0f, 1),
                      0.5f),
                  kTolerance + 1);
}

TEST_F(RenderTest, HigherTransparentQueueDrawsLater) {
  // Green behind red: by depth green is drawn first; a higher queue draws it last.
  const Color green{0, 1, 0, 1};
  auto behind = Transparent(green, 0.5f);
  AddQuad(behind, Vec3(0, 0, 0.5f), 2);
  AddQuad(Transparent(kRed, 0.5f), Vec3(0, 0, 0), 1);
  const Rgb greenOverBg = Mix(green, kBackground, 0.5f);
  const Rgb redOverBg = Mix(kRed, kBackground, 0.5f);
  auto over = [](const Color& top, const Rgb& under) {
    return Mix(top, Color(under.r / 255.0f, under.g / 255.0f, under.b / 255.0f, 1), 0.5f);
  };
  EXPECT_RGB_NEAR(AtWorld(Render(), Vec3(0)), over(kRed, greenOverBg), kTolerance + 1);
  behind->SetRenderQueue(RenderQueue::Transparent);
  // Green is farther away yet must land on top. That only works if the red quad drawn before it
  // does not hide it through the depth buffer.
  EXPECT_RGB_NEAR(AtWorld(Render(), Vec3(0)), over(green, redOverBg), kTolerance + 1);
}

// Each channel of a vertex colour reaches the pixel as it is (the geometry packs them).
TEST_F(RenderTest, VertexColoursOnAndOff) {
  auto mesh = std::make_shared<Mesh>(*Primitives::QuadMesh());
  auto material = std::make_shared<Material>("Orvanta/Tissue");
  material->SetColor("_Color", Color(1, 0.5f, 1, 1));
  Node* quad = AddQuad(material, Vec3(0), 2, mesh);
  // The channels differ within most colours, so swapped channels would show, and 1 and 254 catch
  // packing that loses the low bit range. The material halves green: {200, 40, 120} is expected as
  // (200, 20, 120).
  for (const Color32& c : {Color32{0, 255, 0, 255}, Color32{200, 40, 120, 255},
                           Color32{1, 254, 128, 255}, Color32{255, 255, 255, 255}}) {
    // A fresh copy per colour, so each pass hands the renderer a different mesh object instead of
    // editing the one on show.
    auto coloured = std::make_shared<Mesh>(*mesh);
    coloured->SetColors(std::vector<Color32>(coloured->VertexCount(), c));
    quad->GetComponent<MeshRenderer>()->SetMesh(coloured);
    EXPECT_RGB_NEAR(AtWorld(Render(), Vec3(0)),
                    Rgb::Of(Color(c.r / 255.0f, 0.5f * c.g / 255.0f, c.b / 255.0f, 1)), kTolerance)
        << int{c.r} << " " << int{c.g} << " " << int{c.b};
  }
  material->EnableKeyword("_IGNOREVERTEXCOLOR_ON");
  const QImage off = Render();
  EXPECT_RGB_NEAR(AtWorld(off, Vec3(0)), Rgb::Of(Color(1, 0.5f, 1, 1)), kTolerance);
}

TEST_F(RenderTest, OverridesWinOverTheMaterial) {
  auto material = Flat(kRed);
  Node* quad = AddQuad(material);
  PropertyBlock block;
  block.SetColor("_Color", kBlue);
  quad->GetComponent<MeshRenderer>()->SetPropertyBlock(block);
  EXPECT_RGB_NEAR(AtWorld(Render(), Vec3(0)), Rgb::Of(kBlue), kTolerance);
  // Setting a block replaces the previous one as a whole, so an empty block takes the override
  // away and the material's own colour returns.
  quad->GetComponent<MeshRenderer>()->SetPropertyBlock(PropertyBlock());
  EXPECT_RGB_NEAR(AtWorld(Render(), Vec3(0)), Rgb::Of(kRed), kTolerance);
}

// --- highlight outline -------------------------------------------------------------------

enum class Winding { AsBuilt, Reversed, ReversedNormals };

class OutlineTest : public QuickFixture, public ::testing::WithParamInterface<Winding> {};

TEST_P(OutlineTest, HighlightShowsARingAroundTheSilhouette) {
  auto mesh = Primitives::MakeSphere(0.5f, 64, 32);
  if (GetParam() != Winding::AsBuilt) {
    auto idx = mesh->Indices();
    // Swapping two corners of a triangle turns its facing without moving it. The bound i + 2 <
    // size leaves an incomplete last triple untouched.
    for (size_t i = 0; i + 2 < idx.size(); i += 3) std::swap(idx[i + 1], idx[i + 2]);
    mesh->SetIndices(std::move(idx));
  }
  if (GetParam() == Winding::ReversedNormals) {
    auto n = mesh->Normals();
    for (Vec3& v : n) v = -v;
    mesh->SetNormals(std::move(n));
  }
  const Color outline{1, 1, 0, 1};
  auto material = Flat(kBlue);
  material->SetColor("_OutlineColor", outline);
  Node* sphere = scene_.CreateNode("Sphere");
  auto* renderer = sphere->AddComponent<MeshRenderer>(mesh, material);

  // Pixels on a horizontal line through the centre, from the silhouette outwards.
  const Vec3 centre = camera_->WorldToScreenPoint(Vec3(0));
  // Returns the colours at 0 to 69 pixels right of the centre, so an index into the row is a
  // distance that can be compared with the silhouette radius.
  auto ring = [&](const QImage& image) {
    std::vector<Rgb> row;
    for (int dx = 0; dx < 70; ++dx) row.push_back(At(image, centre.x + dx, centre.y));
    return row;
  };
  // The silhouette radius in pixels: the tangent cone from the eye, 2 units away.
  const float silhouette = std::tan(std::asin(0.5f / 2)) / std::tan(30 * kDeg2Rad) * (kSize / 2.0f);
  const std::vector<Rgb> plain = ring(Render());
  for (int dx = static_cast<int>(silhouette) + 2; dx < 70; ++dx)
    EXPECT_RGB_NEAR(plain[dx], Rgb::Of(kBackground), kTolerance) << "dx " << dx;

  material->EnableKeyword("_HIGHLIGHT_ON");
  PropertyBlock block;
  block.SetFloat("_LineWidth", 0.05f);
  renderer->SetPropertyBlock(block);
  const std::vector<Rgb> lit = ring(Render());
  EXPECT_RGB_NEAR(lit[0], Rgb::Of(kBlue), kTolerance);
  // Three pixels inside the edge must still be the sphere's own colour: the outline may surround
  // the shape but not cover its rim.
  EXPECT_RGB_NEAR(lit[static_cast<int>(silhouette) - 3], Rgb::Of(kBlue), kTolerance);
  int ringPixels = 0;
  for (int dx = static_cast<int>(silhouette) + 1; dx < 70; ++dx) {
    if (lit[dx].Distance(Rgb::Of(outline)) <= kTolerance) ++ringPixels;
  }
  // 0.05 world units at this distance: about four pixels of rim.
  EXPECT_GE(ringPixels, 3);
  EXPECT_LE(ringPixels, 8);
  // The row ends well past the rim, so this catches an outline shell that fills everything outside
  // the sphere.
  EXPECT_RGB_NEAR(lit[69], Rgb::Of(kBackground), kTolerance);

  // The pass "ForwardBase" switched off hides the outline although the keyword is on.
  material->SetShaderPassEnabled("ForwardBase", false);
  const std::vector<Rgb> off = ring(Render());
  for (int dx = static_cast<int>(silhouette) + 2; dx < 70; ++dx)
    EXPECT_RGB_NEAR(off[dx], Rgb::Of(kBackground), kTolerance) << "dx " << dx;
}

INSTANTIATE_TEST_SUITE_P(AnyWinding, OutlineTest,
                         ::testing::Values(Winding::AsBuilt, Winding::Reversed,
                                           Winding::ReversedNormals));

TEST_F(RenderTest, OutlineIsClippedWithItsTissue) {
  auto material = Flat(kBlue);
  material->SetColor("_OutlineColor", Color(1, 1, 0, 1));
  material->EnableKeyword("_HIGHLIGHT_ON");
  material->EnableKeyword("_CLIPPING_PLANE");
  Node* sphere = scene_.CreateNode("Sphere");
  auto* renderer =
      sphere->AddComponent<MeshRenderer>(Primitives::MakeSphere(0.5f, 64, 32), material);
  PropertyBlock block;
  block.SetFloat("_LineWidth", 0.05f);
  block.SetVector("_ClipPlane", Vec4(1, 0, 0, 0));  // the right half goes, rim included
  renderer->SetPropertyBlock(block);
  const QImage image = Render();
  const Vec3 centre = camera_->WorldToScreenPoint(Vec3(0));
  // The same columns are scanned on both sides of the centre, so the left count proves the range
  // does contain the rim and the zero on the right comes from the clipping.
  int rimLeft = 0, rimRight = 0;
  for (int dx = 30; dx < 70; ++dx) {
    if (At(image, centre.x - dx, centre.y).Distance(Rgb{255, 255, 0}) <= kTolerance) ++rimLeft;
    if (At(image, centre.x + dx, centre.y).Distance(Rgb{255, 255, 0}) <= kTolerance) ++rimRight;
  }
  EXPECT_GE(rimLeft, 3);
  EXPECT_EQ(rimRight, 0);
}

// --- face material, lines, labels --------------------------------------------------------

TEST_F(RenderTest, FaceMaterialStrokesItsBorder) {
  auto material = std::make_shared<Material>(std::string(kFaceShader));
  material->SetColor("_Color", kBlue);
  material->SetColor("_StrokeColor", Color(1, 1, 0, 1));
  material->SetFloat("_StrokeWidth", 0.05f);
  AddQuad(material);  // 2 units wide: the border is 0.1 units
  const QImage image = Render();
  const Rgb yellow{255, 255, 0};
  // The quad reaches from -1 to 1, so the border covers 0.9 to 1 on each side: 0.97 and 0.95 fall
  // in it, 0.8 is fill and 1.1 is off the quad.
  EXPECT_RGB_NEAR(AtWorld(image, Vec3(-0.97f, 0, 0)), yellow, kTolerance);
  EXPECT_RGB_NEAR(AtWorld(image, Vec3(0, 0.95f, 0)), yellow, kTolerance);
  EXPECT_RGB_NEAR(AtWorld(image, Vec3(-0.8f, 0, 0)), Rgb::Of(kBlue), kTolerance);
  EXPECT_RGB_NEAR(AtWorld(image, Vec3(0)), Rgb::Of(kBlue), kTolerance);
  EXPECT_RGB_NEAR(AtWorld(image, Vec3(-1.1f, 0, 0)), Rgb::Of(kBackground), kTolerance);

  // The clip plane's set-up: source alpha over destination alpha at 0.2.
  material->SetFloat("_SrcBlend", 5);
  material->SetFloat("_DstBlend", 10);
  material->SetFloat("_Alpha", 0.5f);
  const QImage blended = Render();
  EXPECT_RGB_NEAR(AtWorld(blended, Vec3(0)), Mix(kBlue, kBackground, 0.5f), kTolerance);
  // _Alpha fades the fill only; the stroke keeps its full colour.
  EXPECT_RGB_NEAR(AtWorld(blended, Vec3(-0.97f, 0, 0)), yellow, kTolerance);
}

TEST_F(RenderTest, LineMeshesDrawTheirSegments) {
  auto mesh = std::make_shared<Mesh>("Fibre");
  mesh->SetPositions({{-0.8f, -0.5f, 0}, {0.8f, -0.5f, 0}, {-0.8f, 0.5f, 0}, {0.8f, 0.5f, 0}});
  mesh->SetColors(std::vector<Color32>(4, Color32{255, 0, 255, 255}));
  // Two separate segments, 0-1 and 2-3. Read as a strip, the joining segment 1-2 would run from
  // (0.8, -0.5) to (-0.8, 0.5), straight through the centre that is checked to be background
  // below.
  mesh->SetIndices({0, 1, 2, 3}, Topology::Lines);
  auto material = std::make_shared<Material>("Orvanta/Tissue");
  Node* node = scene_.CreateNode("Fibre");
  node->AddComponent<MeshRenderer>(mesh, material);
  const QImage image = Render();
  auto count = [&](const QImage& img, float worldY) {
    const Vec3 s = camera_->WorldToScreenPoint(Vec3(0, worldY, 0));
    int n = 0;
    // A thin line may be rasterised one row beside the projected y, so three rows either way are
    // searched and one hit is enough.
    for (int dy = -3; dy <= 3; ++dy)
      if (At(img, s.x, s.y + dy).Distance(Rgb{255, 0, 255}) <= kTolerance) ++n;
    return n;
  };
  EXPECT_GE(count(image, -0.5f), 1);
  EXPECT_GE(count(image, 0.5f), 1);
  EXPECT_RGB_NEAR(AtWorld(image, Vec3(0)), Rgb::Of(kBackground), kTolerance);
  // Highlighted: drawn in the outline colour (wider only where the GL draws wide lines,
  // which llvmpipe under Qt Quick 3D does not).
  material->EnableKeyword("_HIGHLIGHT_ON");
  material->SetColor("_OutlineColor", Color(1, 1, 0, 1));
  PropertyBlock highlight;
  highlight.SetFloat("_LineWidth", 0.002f);
  node->GetComponent<MeshRenderer>()->SetPropertyBlock(highlight);
  const QImage lit = Render();
  auto yellow = [&](float worldY) {
    const Vec3 s = camera_->WorldToScreenPoint(Vec3(0, worldY, 0));
    int n = 0;
    for (int dy = -3; dy <= 3; ++dy)
      if (At(lit, s.x, s.y + dy).Distance(Rgb{255, 255, 0}) <= kTolerance) ++n;
    return n;
  };
  EXPECT_GE(yellow(-0.5f), 1);
  EXPECT_GE(yellow(0.5f), 1);
  EXPECT_EQ(view_->Stats().outlines, 0u);  // no shell for lines
  material->DisableKeyword("_HIGHLIGHT_ON");
  // Clipped like tissues.
  material->EnableKeyword("_CLIPPING_PLANE");
  PropertyBlock block;
  block.SetVector("_ClipPlane", Vec4(0, 1, 0, 0));
  // This replaces the highlight block, so _LineWidth is gone too; the plane removes y > 0 and with
  // it the upper segment only.
  node->GetComponent<MeshRenderer>()->SetPropertyBlock(block);
  const QImage cut = Render();
  EXPECT_GE(count(cut, -0.5f), 1);
  EXPECT_EQ(count(cut, 0.5f), 0);
}

TEST_F(RenderTest, TextLabelsDrawInTheirNodePlane) {
  Node* node = scene_.CreateNode("DistanceText");
  auto* text = node->AddComponent<TextMesh>();
  text->SetText("88mm");
  text->SetFontSize(20);
  text->SetAlignment(HorizontalAlignment::Center, VerticalAlignment::Middle);
  text->SetFaceColor(Color32{255, 255, 255, 255});
  node->SetLocalScale(Vec3(0.1f));  // 20 / 10 * 0.1 = 0.2 units per line
  // Counts near-white pixels in rows 80 to 119 between two columns. The wide limit of 60 lets in
  // the softened edges of thin glyphs, which seldom reach pure white.
  auto whitePixels = [&](const QImage& image, float x0, float x1) {
    int n = 0;
    for (float x = x0; x < x1; ++x)
      for (int y = 80; y < 120; ++y)
        if (At(image, x, static_cast<float>(y)).Distance(Rgb{255, 255, 255}) <= 60) ++n;
    return n;
  };
  const QImage image = Render();
  // Centred on the node: ink on both sides of the centre, none far away.
  EXPECT_GT(whitePixels(image, 60, 100), 20);
  EXPECT_GT(whitePixels(image, 100, 140), 20);
  EXPECT_EQ(whitePixels(image, 0, 30), 0);
  EXPECT_EQ(whitePixels(image, 170, 200), 0);
  text->SetText("");
  // Emptying the text must also take the glyphs already drawn off the screen.
  EXPECT_EQ(whitePixels(Render(), 0, 200), 0);
}

TEST_F(RenderTest, LabelTurnedWithTheCameraFacesIt) {
  // The camera looks along -X from the side: a label in the x-y plane is seen edge-on
  // until its node takes the camera's rotation (what a billboard does).
  cameraNode_->SetPosition(Vec3(2, 0, 0));
  cameraNode_->SetRotation(LookRotation(Vec3(-1, 0, 0)));
  Node* node = scene_.CreateNode("DistanceText");
  auto* text = node->AddComponent<TextMesh>();
  text->SetText("88mm");
  text->SetFontSize(20);
  text->SetAlignment(HorizontalAlignment::Center, VerticalAlignment::Middle);
  node->SetLocalScale(Vec3(0.1f));
  // No face colour is set in this test, so the count relies on the label's default being close to
  // white.
  auto ink = [&](const QImage& image) {
    int n = 0;
    for (int x = 50; x < 150; ++x)
      for (int y = 80; y < 120; ++y)
        if (At(image, static_cast<float>(x), static_cast<float>(y)).Distance(Rgb{255, 255, 255}) <=
            60)
          ++n;
    return n;
  };
  EXPECT_LT(ink(Render()), 10);
  // The world rotation is copied, which makes the label's plane parallel to the image plane; the
  // label's position stays at the origin.
  node->SetRotation(cameraNode_->Rotation());
  EXPECT_GT(ink(Render()), 60);
}

// --- mirroring ---------------------------------------------------------------------------

TEST_F(RenderTest, MirrorFollowsNodesRenderersAndMeshes) {
  Node* quad = AddQuad(Flat(kRed), Vec3(-0.5f, 0, 0), 0.6f);
  EXPECT_RGB_NEAR(AtWorld(Render(), Vec3(-0.5f, 0, 0)), Rgb::Of(kRed), kTolerance);

  quad->SetPosition(Vec3(0.5f, 0, 0));
  QImage image = Render();
  // The old place is checked as well as the new one, since a mirror that added a second model
  // instead of moving the first would pass the check at 0.5 alone.
  EXPECT_RGB_NEAR(AtWorld(image, Vec3(-0.5f, 0, 0)), Rgb::Of(kBackground), kTolerance);
  EXPECT_RGB_NEAR(AtWorld(image, Vec3(0.5f, 0, 0)), Rgb::Of(kRed), kTolerance);

  quad->SetActive(false);
  EXPECT_RGB_NEAR(AtWorld(Render(), Vec3(0.5f, 0, 0)), Rgb::Of(kBackground), kTolerance);
  quad->SetActive(true);
  quad->GetComponent<MeshRenderer>()->SetEnabled(false);
  EXPECT_RGB_NEAR(AtWorld(Render(), Vec3(0.5f, 0, 0)), Rgb::Of(kBackground), kTolerance);
  quad->GetComponent<MeshRenderer>()->SetEnabled(true);
  EXPECT_RGB_NEAR(AtWorld(Render(), Vec3(0.5f, 0, 0)), Rgb::Of(kRed), kTolerance);

  // Parent transforms carry through, scale included.
  Node* parent = scene_.CreateNode("Parent");
  parent->SetPosition(Vec3(0, 0.5f, 0));
  parent->SetLocalScale(Vec3(0.5f));
  // With false the quad keeps its local values rather than its place in the world, so the parent's
  // position and scale now act on it.
  quad->SetParent(parent, false);
  quad->SetLocalPosition(Vec3(0));
  image = Render();
  EXPECT_RGB_NEAR(AtWorld(image, Vec3(0, 0.5f, 0)), Rgb::Of(kRed), kTolerance);
  // Under the parent the quad is 0.3 high and ends at y = 0.65. Had the scale been lost, its 0.6
  // would reach y = 0.8 and this probe at 0.75 would be red.
  EXPECT_RGB_NEAR(AtWorld(image, Vec3(0, 0.5f + 0.25f, 0)), Rgb::Of(kBackground), kTolerance);

  quad->Destroy();
  image = Render();
  EXPECT_RGB_NEAR(AtWorld(image, Vec3(0, 0.5f, 0)), Rgb::Of(kBackground), kTolerance);
  // The mirror must drop both the model and its geometry once nothing in the scene uses them.
  EXPECT_EQ(view_->Stats().models, 0u);
  EXPECT_EQ(view_->Stats().geometries, 0u);
}

TEST_F(RenderTest, UnchangedFramesTouchNothing) {
  auto material = Flat(kRed);
  auto mesh = Primitives::MakeSphere(0.3f, 32, 16);
  for (float x : {-0.5f, 0.5f}) {
    Node* n = scene_.CreateNode("Sphere");
    n->AddComponent<MeshRenderer>(mesh, material);
    n->SetPosition(Vec3(x, 0, 0));
  }
  Render();
  // A copy, not a reference: the counters created, materialWrites and geometryBuilds keep running,
  // and the later checks compare against the values after the first frame.
  const SceneMirror::Stats first = view_->Stats();
  EXPECT_EQ(first.models, 2u);
  EXPECT_EQ(first.geometries, 1u);  // one mesh, one geometry
  Render();
  Render();
  const SceneMirror::Stats later = view_->Stats();
  EXPECT_EQ(later.created, first.created);
  EXPECT_EQ(later.materialWrites, first.materialWrites);
  EXPECT_EQ(later.geometryBuilds, first.geometryBuilds);

  // A changed mesh rebuilds its one geometry once.
  std::vector<Vec3> p = mesh->Positions();
  for (Vec3& v : p) v *= 0.5f;
  mesh->SetPositions(std::move(p));
  const QImage image = Render();
  EXPECT_EQ(view_->Stats().geometryBuilds, first.geometryBuilds + 1);
  // The radius shrinks from 0.3 to 0.15, so a point 0.22 from the centre was covered before and is
  // background now, while z = -0.15 is the new near pole.
  EXPECT_RGB_NEAR(AtWorld(image, Vec3(0.5f + 0.22f, 0, 0)), Rgb::Of(kBackground), kTolerance);
  EXPECT_RGB_NEAR(AtWorld(image, Vec3(0.5f, 0, -0.15f)), Rgb::Of(kRed), kTolerance);
}

// Picking trees start with the first frame that draws their meshes: not with frames of a
// scene shown meanwhile (a warm-up on screen while a study loads its colliders elsewhere).
TEST_F(RenderTest, PickingTreesWaitForAFrameThatDrawsTheirMeshes) {
  AddQuad(Flat(kRed), Vec3(0), 0.2f);  // a speck, nothing to pick
  Render();
  Scene next;
  Node* eye = next.CreateNode("Main Camera");
  eye->AddComponent<Camera>()->SetBackgroundColor(kBackground);
  eye->SetPosition(Vec3(0, 0, -2));
  auto torus = Primitives::MakeTorus(0.5f, 0.2f, 64, 32);
  Node* model = next.CreateNode("Torus");
  model->AddComponent<MeshRenderer>(torus, Flat(kBlue));
  model->AddComponent<MeshCollider>(torus);
  Render();
  // Two frames of the old scene pass while the torus belongs to one not on show; its tree must
  // still be queued and not built.
  Render();
  EXPECT_TRUE(BvhJob::AnyQueued());
  EXPECT_FALSE(torus->BvhReady());

  view_->SetScene(&next);
  next.Step();
  EXPECT_RGB_NEAR(AtWorld(Render(), Vec3(0.5f, 0, 0)), Rgb::Of(kBlue), kTolerance);
  // Waits up to 500 times 10 ms, about five seconds, and leaves as soon as the tree is ready.
  // qWait keeps the event loop running meanwhile.
  for (int i = 0; i < 500 && !torus->BvhReady(); ++i) QTest::qWait(10);
  EXPECT_TRUE(torus->BvhReady());
  // The scene next is a local and dies at the end of the test, so the view has to let go of it
  // first. The checks above are EXPECTs, which do not return early, so this line is reached even
  // when one fails.
  view_->SetScene(nullptr);
}

TEST_F(RenderTest, WindowColourFollowsTheBackground) {
  AddQuad(Flat(kRed), Vec3(0), 0.5f);
  Render();
  EXPECT_EQ(window_->color(), QColor::fromRgbF(kBackground.r, kBackground.g, kBackground.b));
  camera_->SetBackgroundColor(Color(0, 0, 0, 1));
  const QImage image = Render();
  EXPECT_EQ(window_->color(), QColor(Qt::black));
  // Pixel (5, 5) is in the corner, far from the half-unit quad, so it shows the cleared
  // background.
  EXPECT_RGB_NEAR(At(image, 5, 5), Rgb{0, 0, 0}, kTolerance);
}

TEST_F(RenderTest, OrthographicCameraShowsItsHalfHeight) {
  camera_->SetOrthographic(true);
  camera_->SetOrthographicSize(1);  // the view is 2 units high
  AddQuad(Flat(kRed), Vec3(0), 1);  // half the view
  const QImage image = Render();
  // Two units over 200 pixels make 100 pixels per unit, so the one-unit quad covers 50 to 150 in
  // both directions. The probes lie two or three pixels either side of those edges.
  EXPECT_RGB_NEAR(At(image, 100, 148), Rgb::Of(kRed), kTolerance);
  EXPECT_RGB_NEAR(At(image, 100, 153), Rgb::Of(kBackground), kTolerance);
  EXPECT_RGB_NEAR(At(image, 52, 100), Rgb::Of(kRed), kTolerance);
  EXPECT_RGB_NEAR(At(image, 47, 100), Rgb::Of(kBackground), kTolerance);
}

}  // namespace
}  // namespace Orvanta::Engine::Quick::Testing
