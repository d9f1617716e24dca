#pragma once
// Draws a mesh with materials (one per sub-mesh slot; the engine draws every slot with the
// whole mesh). Shared materials may be used by many renderers; GetMaterial gives the
// renderer its own copy on first use. Property-block overrides apply to this renderer only.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/node.h"

namespace Orvanta::Engine {

enum class ShadowCastingMode : uint8_t { Off, On };

class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material = nullptr);

  const std::shared_ptr<Mesh>& GetMesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<Mesh> mesh);

  const std::vector<std::shared_ptr<Material>>& SharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
  std::shared_ptr<Material> SharedMaterial() const;
  void SetSharedMaterial(std::shared_ptr<Material> material);
  // The renderer's own copy of the first material, made on first use (nullptr when the
  // renderer has no material).
  Material* GetMaterial();
  // Own copies of every material slot.
  std::vector<Material*> GetMaterials();

  // Copies the renderer's overrides into `block` (clearing it first).
  void GetPropertyBlock(PropertyBlock& block) const;
  // Replaces the renderer's overrides with `block`.
  void SetPropertyBlock(const PropertyBlock& block);
  bool HasPropertyBlock() const { return !block_.IsEmpty(); }
  const PropertyBlock& PropertyOverrides() const { return block_; }

  // The mesh bounds carried through the node's world transform.
  Bounds WorldBounds() const;

  bool ReceiveShadows() const { return receiveShadows_; }
  void SetReceiveShadows(bool v);
  ShadowCastingMode ShadowCasting() const { return shadowCasting_; }
  void SetShadowCasting(ShadowCastingMode m);

  // Mesh assignment, material slots, overrides and shadow flags.
  uint64_t Stamp() const { return stamp_; }

 private:
  void Touch() { stamp_ = NextChangeStamp(); }

  std::shared_ptr<Mesh> mesh_;
  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<bool> instanced_;
  PropertyBlock block_;
  bool receiveShadows_ = true;
  ShadowCastingMode shadowCasting_ = ShadowCastingMode::On;
  uint64_t stamp_ = NextChangeStamp();
};

}  // namespace Orvanta::Engine
