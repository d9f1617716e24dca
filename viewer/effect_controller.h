#pragma once
// The appearance controller of one displayed object: its tissue data, and its material
// (whole-object colour, opacity and blending, highlight outline, normal shading, vertex
// colours). The page and the tools change a tissue's look only through it.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/material.h"
#include "engine/mesh_renderer.h"
#include "engine/node.h"
#include "import/importer/importer_types.h"

namespace Orvanta::Panel::Component {

class EffectController : public Engine::Component {
 public:
  static constexpr float kHighlightLineWidth = 0.002f;

  Common::ObjectType Type = Common::ObjectType::TRIMESH;
  std::string ID;
  std::string TissueID;
  std::string displayName;
  std::optional<std::string> modifiedName;
  float Volume = 0;
  int32_t Level = 0;
  bool HiddenOther = false;

  // modifiedName when it is not empty, else displayName.
  const std::string& EffectiveName() const;

  Engine::MeshRenderer* meshRenderer() const { return meshRenderer_; }
  const Engine::PropertyBlock& materialPropertyBlock() const { return block_; }

  const std::optional<Engine::Color>& MaterialColor() const { return color_; }
  // A value without a colour is ignored.
  void SetMaterialColor(const std::optional<Engine::Color>& color);
  float Alpha() const { return alpha_; }
  void SetAlpha(float alpha);
  bool IsTransparent() const { return isTransparent_; }
  void SetIsTransparent(bool transparent);
  bool HighLight() const { return highLight_; }
  void SetHighLight(bool highLight);
  bool NormalEnabled() const { return normalEnabled_; }
  void SetNormalEnabled(bool enabled);
  bool IgnoreVertexColor() const { return ignoreVertexColor_; }
  void SetIgnoreVertexColor(bool ignore);

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  Engine::Material* OwnMaterial() const;
  void WriteBlock();

  Engine::MeshRenderer* meshRenderer_ = nullptr;
  Engine::PropertyBlock block_;
  std::optional<Engine::Color> color_;
  bool highLight_ = false;
  bool isTransparent_ = false;
  float alpha_ = 1;
  bool normalEnabled_ = true;
  bool ignoreVertexColor_ = true;
};

}  // namespace Orvanta::Panel::Component
