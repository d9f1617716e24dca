// How materials and overrides become shader inputs, without a GL context.
#include "engine/quick/material_state.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

namespace Orvanta::Engine::Quick {
namespace {

// One row of the table: the two factors as a material stores them, in floats, and what MapBlend
// must make of them. In the rows below premultiply is true just where src is 5. The expected
// source is then One, because the colour already carries its alpha and a source alpha factor would
// apply it twice.
struct BlendCase {
  float src, dst;
  QtBlend source, destination;
  bool premultiply;
};

class MapBlendTest : public ::testing::TestWithParam<BlendCase> {};

TEST_P(MapBlendTest, MapsFactors) {
  const BlendCase& c = GetParam();
  const BlendSetup s = MapBlend(c.src, c.dst);
  EXPECT_EQ(s.source, c.source);
  EXPECT_EQ(s.destination, c.destination);
  EXPECT_EQ(s.premultiply, c.premultiply);
  // Blending hangs on the source factor alone: the row 2 / 0 has a Zero destination and still
  // counts as blended.
  EXPECT_EQ(s.blended(), c.source != QtBlend::NoBlend);
}

// The last two rows show that each factor falls back on its own. 11 / -1 becomes one / zero, which
// is the opaque pair and so no blending, while in 5 / 42 only the destination turns to Zero and
// the source keeps its premultiplied One.
INSTANTIATE_TEST_SUITE_P(
    Table, MapBlendTest,
    ::testing::Values(
        // Opaque tissues: one / zero.
        BlendCase{1, 0, QtBlend::NoBlend, QtBlend::NoBlend, false},
        // Transparent tissues: source alpha / one minus source alpha, premultiplied.
        BlendCase{5, 10, QtBlend::One, QtBlend::OneMinusSrcAlpha, true},
        // The clip plane: source alpha / destination alpha.
        BlendCase{5, 7, QtBlend::One, QtBlend::DstAlpha, true},
        BlendCase{1, 1, QtBlend::One, QtBlend::One, false},
        BlendCase{2, 0, QtBlend::DstColor, QtBlend::Zero, false},
        BlendCase{3, 6, QtBlend::SrcColor, QtBlend::OneMinusSrcColor, false},
        BlendCase{4, 8, QtBlend::OneMinusDstColor, QtBlend::OneMinusDstAlpha, false},
        BlendCase{9, 10, QtBlend::SrcAlphaSaturate, QtBlend::OneMinusSrcAlpha, false},
        BlendCase{0, 5, QtBlend::Zero, QtBlend::SrcAlpha, false},
        // Values outside the table count as one / zero.
        BlendCase{11, -1, QtBlend::NoBlend, QtBlend::NoBlend, false},
        BlendCase{5, 42, QtBlend::One, QtBlend::Zero, true}));

// With neither a property nor an override set, each value must come from the resolver's own
// defaults. Vertex colours start on because their keyword, _IGNOREVERTEXCOLOR_ON, switches them
// off.
TEST(ResolveMaterialTest, DefaultsWithoutProperties) {
  const Material m("Orvanta/Tissue");
  const MaterialState s = ResolveMaterial(m, PropertyValues(), Topology::Triangles);
  EXPECT_EQ(s.kind, ShaderKind::Tissue);
  EXPECT_EQ(s.color, Color(1, 1, 1, 1));
  EXPECT_EQ(s.alpha, 1);
  EXPECT_FALSE(s.blend.blended());
  EXPECT_FALSE(s.normalShading);
  EXPECT_TRUE(s.useVertexColors);
  EXPECT_FALSE(s.outline);
  for (const ClipPlaneState& p : s.clipPlanes) EXPECT_FALSE(p.enabled);
}

// _Color and _Alpha are set on both sides with different values, so the result tells which side
// won. The blend factors are set on the material only and must still come through an override
// block that lacks them.
TEST(ResolveMaterialTest, OverridesWinAndKeywordsSwitch) {
  Material m("Standard");
  m.SetColor("_Color", Color(1, 0, 0, 1));
  m.SetFloat("_Alpha", 0.3f);
  m.SetFloat("_SrcBlend", 5);
  m.SetFloat("_DstBlend", 10);
  m.SetRenderQueue(2450);
  m.EnableKeyword("_NORMAL_ON");
  m.EnableKeyword("_IGNOREVERTEXCOLOR_ON");
  m.EnableKeyword("_CLIPPING_PLANE_TOP");
  m.EnableKeyword("_CLIPPING_PLANE_BACK");
  m.SetVector("_ClipPlaneTop", Vec4(0, 1, 0, 2));
  PropertyValues o;
  o.SetColor("_Color", Color(0, 1, 0, 0.5f));
  o.SetFloat("_Alpha", 0.7f);
  o.SetVector("_ClipPlaneBack", Vec4(0, 0, 1, 3));
  o.SetVector("_ClipPlaneLeft", Vec4(1, 0, 0, 1));  // its keyword is off
  const MaterialState s = ResolveMaterial(m, o, Topology::Triangles);
  // The colour's own alpha of 0.5 and _Alpha of 0.7 stay separate values; resolving does not
  // multiply them.
  EXPECT_EQ(s.color, Color(0, 1, 0, 0.5f));
  EXPECT_FLOAT_EQ(s.alpha, 0.7f);
  EXPECT_TRUE(s.blend.blended());
  EXPECT_EQ(s.renderQueue, 2450);
  EXPECT_TRUE(s.normalShading);
  EXPECT_FALSE(s.useVertexColors);
  // The keyword on the material enables a plane, and its vector may come from either side: slot 1
  // (top) takes the material's, slot 6 (back) the override's. Slot 3 (left) has a vector but no
  // keyword and stays off.
  EXPECT_TRUE(s.clipPlanes[1].enabled);
  EXPECT_EQ(s.clipPlanes[1].plane, Vec4(0, 1, 0, 2));
  EXPECT_TRUE(s.clipPlanes[6].enabled);
  EXPECT_EQ(s.clipPlanes[6].plane, Vec4(0, 0, 1, 3));
  EXPECT_FALSE(s.clipPlanes[3].enabled);
  // An enabled keyword without a vector cuts nothing (zero plane).
  m.EnableKeyword("_CLIPPING_PLANE");
  EXPECT_EQ(ResolveMaterial(m, o, Topology::Triangles).clipPlanes[0].plane, Vec4(0));
}

// Takes away one of the three conditions at a time while the other two hold, so each failure has a
// single cause.
TEST(ResolveMaterialTest, OutlineNeedsKeywordPassAndWidth) {
  Material m("Orvanta/Tissue");
  PropertyValues o;
  o.SetFloat("_LineWidth", 0.002f);
  EXPECT_FALSE(ResolveMaterial(m, o, Topology::Triangles).outline);
  m.EnableKeyword("_HIGHLIGHT_ON");
  MaterialState s = ResolveMaterial(m, o, Topology::Triangles);
  EXPECT_TRUE(s.outline);
  EXPECT_FLOAT_EQ(s.outlineWidth, 0.002f);
  EXPECT_EQ(s.outlineColor, kDefaultOutlineColor);
  m.SetShaderPassEnabled("ForwardBase", false);
  EXPECT_FALSE(ResolveMaterial(m, o, Topology::Triangles).outline);
  // The pass is switched on again first; otherwise the missing outline below would not prove that
  // the zero width caused it.
  m.SetShaderPassEnabled("ForwardBase", true);
  o.SetFloat("_LineWidth", 0);
  s = ResolveMaterial(m, o, Topology::Triangles);
  EXPECT_FALSE(s.outline);
  EXPECT_EQ(s.outlineWidth, 0);
}

TEST(ResolveMaterialTest, ShaderKinds) {
  // The braces matter: with parentheses this line would declare a function taking a kFaceShader
  // parameter instead of a material.
  Material face{std::string(kFaceShader)};
  face.SetColor("_StrokeColor", Color(0, 0, 0, 1));
  PropertyValues o;
  o.SetFloat("_StrokeWidth", 0.008f);
  // Transparent black is a value like any other and must arrive as given, not be taken for a
  // missing colour.
  o.SetColor("_Color", Color(0, 0, 0, 0));
  MaterialState s = ResolveMaterial(face, o, Topology::Triangles);
  EXPECT_EQ(s.kind, ShaderKind::Face);
  EXPECT_FLOAT_EQ(s.strokeWidth, 0.008f);
  EXPECT_EQ(s.strokeColor, Color(0, 0, 0, 1));
  EXPECT_EQ(s.color, Color(0, 0, 0, 0));
  // Face materials take no keywords of the tissue contract.
  face.EnableKeyword("_CLIPPING_PLANE");
  EXPECT_FALSE(ResolveMaterial(face, o, Topology::Triangles).clipPlanes[0].enabled);

  Material tissue("Standard");
  tissue.EnableKeyword("_NORMAL_ON");
  // The topology outranks the shader name: "Standard" with _NORMAL_ON gives normal shading on
  // triangles, but drawn as lines it becomes the Line kind without it.
  s = ResolveMaterial(tissue, PropertyValues(), Topology::Lines);
  EXPECT_EQ(s.kind, ShaderKind::Line);
  EXPECT_FALSE(s.normalShading);  // lines have no normals
}

// Three nonzero angles and a point with unequal coordinates keep a wrong sign in the mirroring
// from cancelling out.
TEST(MirrorTest, RotationsAndPlanesAgreeWithMirroredPoints) {
  const Quat q = Euler(30, -50, 70);
  const Vec3 v(0.3f, -1.2f, 2.5f);
  // Mirroring the rotated point equals rotating the mirrored point by the mirrored rotation.
  const Vec3 a = MirrorPoint(q * v);
  const Vec3 b = MirrorRotation(q) * MirrorPoint(v);
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
  // The plane is a unit normal with its distance in w, so dot minus w is a signed distance, here
  // 5.4 / sqrt(14) - 0.4, about 1.04. Mirroring plane and point together must keep it, sign
  // included, or clipping would cut the other side.
  const Vec4 plane(glm::normalize(Vec3(1, 2, 3)), 0.4f);
  const Vec4 mirrored = MirrorPlane(plane);
  EXPECT_NEAR(glm::dot(Vec3(plane), v) - plane.w,
              glm::dot(Vec3(mirrored), MirrorPoint(v)) - mirrored.w, 1e-6f);
}

}  // namespace
}  // namespace Orvanta::Engine::Quick
