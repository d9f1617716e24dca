#pragma once
// What the renderer bridge draws for one material slot of a renderer: the material's values
// with the renderer's overrides on top, resolved into the inputs of the Qt Quick 3D shaders.
// Plain C++ (no Qt), so the mapping is tested without a GL context.
//
// Shader names: "Orvanta/Face" selects the face material (clip-box faces, the clip plane);
// every other shader name draws with the tissue material (line meshes with its line form).
#include <array>
#include <cstdint>
#include <string_view>

#include "engine/material.h"
#include "engine/math.h"
#include "engine/mesh.h"

namespace Orvanta::Engine::Quick {

inline constexpr std::string_view kFaceShader = "Orvanta/Face";
inline constexpr std::string_view kTissueShader = "Orvanta/Tissue";

enum class ShaderKind : uint8_t { Tissue, Line, Face };

// Blend factors as materials carry them in "_SrcBlend" / "_DstBlend".
enum class BlendFactor : int {
  Zero = 0,
  One = 1,
  DstColor = 2,
  SrcColor = 3,
  OneMinusDstColor = 4,
  SrcAlpha = 5,
  OneMinusSrcColor = 6,
  DstAlpha = 7,
  OneMinusDstAlpha = 8,
  SrcAlphaSaturate = 9,
  OneMinusSrcAlpha = 10,
};

// Values of CustomMaterial.BlendMode (Qt Quick 3D 6.4).
enum class QtBlend : int {
  NoBlend = 0,
  Zero,
  One,
  SrcColor,
  OneMinusSrcColor,
  DstColor,
  OneMinusDstColor,
  SrcAlpha,
  OneMinusSrcAlpha,
  DstAlpha,
  OneMinusDstAlpha,
  ConstantColor,
  OneMinusConstantColor,
  ConstantAlpha,
  OneMinusConstantAlpha,
  SrcAlphaSaturate,
};

struct BlendSetup {
  QtBlend source = QtBlend::NoBlend;
  QtBlend destination = QtBlend::NoBlend;
  // The shader writes rgb * alpha and the source factor becomes One. The same colour
  // results, but the alpha written is a + (1 - a) * dstAlpha instead of a * a + ...,
  // so the 3D layer stays opaque over an opaque background and no window colour shows
  // through where the view is composited.
  bool premultiply = false;
  bool blended() const { return source != QtBlend::NoBlend; }
};

// One / Zero (and values outside the table, which count as those) draw without blending.
BlendSetup MapBlend(float sourceFactor, float destinationFactor);

// The seven clip planes in the order of their keywords.
inline constexpr int kClipPlaneCount = 7;
struct ClipPlaneNames {
  std::string_view keyword;
  std::string_view vector;
};
inline constexpr std::array<ClipPlaneNames, kClipPlaneCount> kClipPlanes{{
    {"_CLIPPING_PLANE", "_ClipPlane"},
    {"_CLIPPING_PLANE_TOP", "_ClipPlaneTop"},
    {"_CLIPPING_PLANE_BOTTOM", "_ClipPlaneBottom"},
    {"_CLIPPING_PLANE_LEFT", "_ClipPlaneLeft"},
    {"_CLIPPING_PLANE_RIGHT", "_ClipPlaneRight"},
    {"_CLIPPING_PLANE_FRONT", "_ClipPlaneFront"},
    {"_CLIPPING_PLANE_BACK", "_ClipPlaneBack"},
}};

struct ClipPlaneState {
  bool enabled = false;
  Vec4 plane{0};  // (n, w) in engine world space; points with dot(n, x) - w > 0 are cut away
  bool operator==(const ClipPlaneState&) const = default;
};

// Outline colour when a material sets no "_OutlineColor".
inline constexpr Color kDefaultOutlineColor{0.41176f, 0.84706f, 0.77647f, 1.0f};  // #69D8C6

struct MaterialState {
  ShaderKind kind = ShaderKind::Tissue;
  Color color{1, 1, 1, 1};  // "_Color"
  float alpha = 1;          // "_Alpha"
  BlendSetup blend;         // "_SrcBlend", "_DstBlend"
  int renderQueue = RenderQueue::Geometry;
  bool normalShading = false;   // "_NORMAL_ON"
  bool useVertexColors = true;  // not "_IGNOREVERTEXCOLOR_ON"
  std::array<ClipPlaneState, kClipPlaneCount> clipPlanes{};
  // Highlight: "_HIGHLIGHT_ON" with the pass "ForwardBase" enabled and "_LineWidth" > 0.
  bool outline = false;
  float outlineWidth = 0;  // "_LineWidth", world units
  Color outlineColor = kDefaultOutlineColor;
  // Face material.
  Color strokeColor{0, 0, 0, 1};  // "_StrokeColor"
  float strokeWidth = 0;          // "_StrokeWidth", a fraction of the face's extent

  bool operator==(const MaterialState&) const = default;
};

// The renderer's overrides win over the material's values; properties set nowhere keep
// the defaults above. Colours may be stored as colours or vectors.
MaterialState ResolveMaterial(const Material& material, const PropertyValues& overrides,
                              Topology topology);

// Engine world (left-handed, +Z forward) to Qt Quick 3D world (right-handed): z flips.
inline Vec3 MirrorPoint(const Vec3& p) {
  return {p.x, p.y, -p.z};
}
// The same rotation seen in the mirrored frame.
inline Quat MirrorRotation(const Quat& q) {
  return Quat(q.w, -q.x, -q.y, q.z);
}
// dot(n, x) - w keeps its value for mirrored points.
inline Vec4 MirrorPlane(const Vec4& plane) {
  return {plane.x, plane.y, -plane.z, plane.w};
}

}  // namespace Orvanta::Engine::Quick
