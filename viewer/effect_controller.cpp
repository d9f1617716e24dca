/*
 * Keeps one object's look in two places: colour, alpha and line width go through block_ into the
 * renderer's overrides, while keywords, passes, queue and blend factors are set on the material.
 * The fields remember the state, and OnCreate and OnStart apply stored values once the renderer
 * has been looked up.
 */
#include "viewer/effect_controller.h"

namespace Orvanta::Panel::Component {

namespace {
constexpr std::string_view kHighlightKeyword = "_HIGHLIGHT_ON";
constexpr std::string_view kNormalKeyword = "_NORMAL_ON";
constexpr std::string_view kIgnoreVertexColorKeyword = "_IGNOREVERTEXCOLOR_ON";
constexpr std::string_view kOutlinePass = "ForwardBase";
constexpr int kTransparentQueue = 2450;
constexpr float kSrcAlpha = 5, kOneMinusSrcAlpha = 10, kOne = 1, kZero = 0;
}  // namespace

// The reference points into this object's own strings, so copy it if the names may change.
const std::string& EffectController::EffectiveName() const {
  return modifiedName && !modifiedName->empty() ? *modifiedName : displayName;
}

void EffectController::OnCreate() {
  meshRenderer_ = GetNode().GetComponent<Engine::MeshRenderer>();
  // The colour goes first, because SetAlpha only stores its number while there is no colour.
  if (color_) {
    SetMaterialColor(color_);
    SetAlpha(alpha_);
  }
}

void EffectController::OnStart() {
  // Set directly, since SetHighLight returns early for the value already stored.
  if (Engine::Material* m = OwnMaterial()) m->SetShaderPassEnabled(kOutlinePass, highLight_);
  SetNormalEnabled(normalEnabled_);
  SetIgnoreVertexColor(ignoreVertexColor_);
}

Engine::Material* EffectController::OwnMaterial() const {
  return meshRenderer_ ? meshRenderer_->GetMaterial() : nullptr;
}

void EffectController::WriteBlock() {
  // Without a renderer the values stay in block_, and the next write that has one sends them all.
  if (!meshRenderer_) return;
  // Other components (the clip tools) keep their own values in the renderer's overrides:
  // only this controller's values are replaced.
  Engine::PropertyBlock merged;
  meshRenderer_->GetPropertyBlock(merged);
  for (const auto& [id, value] : block_.Colors()) merged.SetColor(id, value);
  for (const auto& [id, value] : block_.Floats()) merged.SetFloat(id, value);
  meshRenderer_->SetPropertyBlock(merged);
}

void EffectController::SetMaterialColor(const std::optional<Engine::Color>& color) {
  if (!color) return;
  color_ = color;
  block_.SetColor("_Color", *color);
  WriteBlock();
}

void EffectController::SetAlpha(float alpha) {
  alpha_ = alpha;
  if (!color_) return;
  // Alpha 0.4 leaves 0.6 and blends; alpha 1 leaves 0 and is opaque.
  SetIsTransparent(1 - alpha > 0);
  block_.SetFloat("_Alpha", alpha);
  WriteBlock();
}

void EffectController::SetIsTransparent(bool transparent) {
  if (transparent == isTransparent_) return;
  isTransparent_ = transparent;
  Engine::Material* m = OwnMaterial();
  if (!m) return;
  m->SetRenderQueue(transparent ? kTransparentQueue : Engine::RenderQueue::Geometry);
  // One and zero overwrite the background; the other pair at alpha 0.25 mixes a quarter of the
  // object with three quarters of it.
  m->SetFloat("_SrcBlend", transparent ? kSrcAlpha : kOne);
  m->SetFloat("_DstBlend", transparent ? kOneMinusSrcAlpha : kZero);
}

void EffectController::SetHighLight(bool highLight) {
  if (highLight == highLight_) return;
  highLight_ = highLight;
  block_.SetFloat("_LineWidth", highLight ? kHighlightLineWidth : 0.0f);
  WriteBlock();
  if (Engine::Material* m = OwnMaterial()) {
    m->SetKeyword(kHighlightKeyword, highLight);
    m->SetShaderPassEnabled(kOutlinePass, highLight);
  }
}

void EffectController::SetNormalEnabled(bool enabled) {
  // There is no early return for an equal value, so OnStart can push the default to the material.
  normalEnabled_ = enabled;
  if (Engine::Material* m = OwnMaterial()) m->SetKeyword(kNormalKeyword, enabled);
}

void EffectController::SetIgnoreVertexColor(bool ignore) {
  ignoreVertexColor_ = ignore;
  if (Engine::Material* m = OwnMaterial()) m->SetKeyword(kIgnoreVertexColorKeyword, ignore);
}

}  // namespace Orvanta::Panel::Component
