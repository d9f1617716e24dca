/*
 * Flattens a material and a renderer's property overrides into one plain MaterialState that can be
 * compared by value. ResolveMaterial picks the shader kind first, since that decides which further
 * properties are read, then looks each value up in the overrides, the material and finally the
 * defaults. Keywords, the shader pass switch and the render queue come from the material alone.
 * Blend factors go through MapBlend, which turns the material's numbering into Qt's.
 */
#include "engine/quick/material_state.h"

#include <cmath>
#include <optional>

namespace Orvanta::Engine::Quick {
namespace {

struct Ids {
  int color = PropertyToId("_Color");
  int alpha = PropertyToId("_Alpha");
  int srcBlend = PropertyToId("_SrcBlend");
  int dstBlend = PropertyToId("_DstBlend");
  int lineWidth = PropertyToId("_LineWidth");
  int outlineColor = PropertyToId("_OutlineColor");
  int strokeColor = PropertyToId("_StrokeColor");
  int strokeWidth = PropertyToId("_StrokeWidth");
  std::array<int, kClipPlaneCount> planes{};
  Ids() {
    for (int i = 0; i < kClipPlaneCount; ++i) planes[i] = PropertyToId(kClipPlanes[i].vector);
  }
};

// Built on the first call and shared afterwards, so the names are turned into ids just once.
const Ids& PropertyIds() {
  static const Ids ids;
  return ids;
}

std::optional<float> FindFloat(const Material& m, const PropertyValues& o, int id) {
  if (auto v = o.FindFloat(id)) return v;
  return m.Values().FindFloat(id);
}

// Within one set of values, a vector wins over a colour stored under the same id.
std::optional<Vec4> FindVector(const PropertyValues& values, int id) {
  if (auto v = values.FindVector(id)) return v;
  if (auto c = values.FindColor(id)) return c->ToVec4();
  return std::nullopt;
}

// The overrides are searched for both forms first, so an overriding colour beats a vector in the
// material.
std::optional<Vec4> FindVector(const Material& m, const PropertyValues& o, int id) {
  if (auto v = FindVector(o, id)) return v;
  return FindVector(m.Values(), id);
}

std::optional<Color> FindColor(const Material& m, const PropertyValues& o, int id) {
  if (auto v = FindVector(m, o, id)) return Color(*v);
  return std::nullopt;
}

// The two numberings differ, so a cast would not do: 5 is SrcAlpha here, but 7 in QtBlend.
// Fractions round to the nearest factor, 4.6 to 5.
std::optional<QtBlend> ToQt(float factor) {
  if (!std::isfinite(factor)) return std::nullopt;
  switch (static_cast<int>(std::lround(factor))) {
    case 0:
      return QtBlend::Zero;
    case 1:
      return QtBlend::One;
    case 2:
      return QtBlend::DstColor;
    case 3:
      return QtBlend::SrcColor;
    case 4:
      return QtBlend::OneMinusDstColor;
    case 5:
      return QtBlend::SrcAlpha;
    case 6:
      return QtBlend::OneMinusSrcColor;
    case 7:
      return QtBlend::DstAlpha;
    case 8:
      return QtBlend::OneMinusDstAlpha;
    case 9:
      return QtBlend::SrcAlphaSaturate;
    case 10:
      return QtBlend::OneMinusSrcAlpha;
    default:
      return std::nullopt;
  }
}

}  // namespace

// Each factor falls back separately: an unknown source with destination 10 still blends, as One
// and OneMinusSrcAlpha. Factors 5 and 10 give the same pair, but with premultiply set.
BlendSetup MapBlend(float sourceFactor, float destinationFactor) {
  const QtBlend src = ToQt(sourceFactor).value_or(QtBlend::One);
  const QtBlend dst = ToQt(destinationFactor).value_or(QtBlend::Zero);
  BlendSetup setup;
  if (src == QtBlend::One && dst == QtBlend::Zero) return setup;  // opaque
  setup.source = src;
  setup.destination = dst;
  if (src == QtBlend::SrcAlpha) {
    setup.source = QtBlend::One;
    setup.premultiply = true;
  }
  return setup;
}

MaterialState ResolveMaterial(const Material& material, const PropertyValues& overrides,
                              Topology topology) {
  const Ids& ids = PropertyIds();
  MaterialState s;
  if (material.ShaderName() == kFaceShader) {
    s.kind = ShaderKind::Face;
  } else if (topology == Topology::Lines) {
    s.kind = ShaderKind::Line;
  }
  s.color = FindColor(material, overrides, ids.color).value_or(s.color);
  s.alpha = FindFloat(material, overrides, ids.alpha).value_or(s.alpha);
  s.blend = MapBlend(FindFloat(material, overrides, ids.srcBlend).value_or(1),
                     FindFloat(material, overrides, ids.dstBlend).value_or(0));
  s.renderQueue = material.GetRenderQueue();

  // Faces stop here, so their clip planes, outline and normal shading keep the defaults whatever
  // the keywords say.
  if (s.kind == ShaderKind::Face) {
    s.strokeColor = FindColor(material, overrides, ids.strokeColor).value_or(s.strokeColor);
    s.strokeWidth = FindFloat(material, overrides, ids.strokeWidth).value_or(0);
    return s;
  }

  s.normalShading = s.kind == ShaderKind::Tissue && material.IsKeywordEnabled("_NORMAL_ON");
  s.useVertexColors = !material.IsKeywordEnabled("_IGNOREVERTEXCOLOR_ON");
  for (int i = 0; i < kClipPlaneCount; ++i) {
    ClipPlaneState& plane = s.clipPlanes[i];
    plane.enabled = material.IsKeywordEnabled(kClipPlanes[i].keyword);
    if (plane.enabled) {
      // An enabled plane without a vector becomes all zeros; 0 > 0 is false, so it cuts nothing.
      plane.plane = FindVector(material, overrides, ids.planes[i]).value_or(Vec4(0));
    }
  }
  s.outlineWidth = FindFloat(material, overrides, ids.lineWidth).value_or(0);
  s.outline = material.IsKeywordEnabled("_HIGHLIGHT_ON") &&
              material.GetShaderPassEnabled("ForwardBase") && s.outlineWidth > 0;
  // Clearing the unused width lets states that differ only in it compare equal.
  if (!s.outline) s.outlineWidth = 0;
  s.outlineColor = FindColor(material, overrides, ids.outlineColor).value_or(s.outlineColor);
  return s;
}

}  // namespace Orvanta::Engine::Quick
