/*
 * Holds what one renderer draws: a mesh, its material slots and its own property overrides. The
 * lists materials_ and instanced_ run in parallel, a flag telling whether its slot already holds a
 * private copy, so code that resizes or replaces one must update the other. Changes go through
 * Touch(), whose new stamp lets a holder of an older one notice them.
 */
#include "engine/mesh_renderer.h"

namespace Orvanta::Engine {

MeshRenderer::MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material)
    : mesh_(std::move(mesh)) {
  // A null material leaves the slot list empty rather than adding a null slot.
  if (material) SetSharedMaterial(std::move(material));
}

void MeshRenderer::SetMesh(std::shared_ptr<Mesh> mesh) {
  mesh_ = std::move(mesh);
  Touch();
}

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  materials_ = std::move(materials);
  instanced_.assign(materials_.size(), false);
  Touch();
}

std::shared_ptr<Material> MeshRenderer::SharedMaterial() const {
  return materials_.empty() ? nullptr : materials_[0];
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  if (materials_.empty()) {
    materials_.push_back(std::move(material));
    instanced_.push_back(false);
  } else {
    materials_[0] = std::move(material);
    instanced_[0] = false;
  }
  Touch();
}

Material* MeshRenderer::GetMaterial() {
  if (materials_.empty() || !materials_[0]) return nullptr;
  if (!instanced_[0]) {
    // Only this slot's pointer is replaced, so other renderers keep the original. The flag stops a
    // second copy: "Red" becomes "Red (Instance)" once.
    materials_[0] = std::make_shared<Material>(*materials_[0]);
    materials_[0]->SetName(materials_[0]->Name() + " (Instance)");
    instanced_[0] = true;
    Touch();
  }
  return materials_[0].get();
}

std::vector<Material*> MeshRenderer::GetMaterials() {
  std::vector<Material*> out;
  for (size_t i = 0; i < materials_.size(); ++i) {
    if (materials_[i] && !instanced_[i]) {
      materials_[i] = std::make_shared<Material>(*materials_[i]);
      materials_[i]->SetName(materials_[i]->Name() + " (Instance)");
      instanced_[i] = true;
      Touch();
    }
    // Null slots yield nullptr, which keeps the result's indexes equal to the slot indexes.
    out.push_back(materials_[i].get());
  }
  return out;
}

void MeshRenderer::GetPropertyBlock(PropertyBlock& block) const {
  static_cast<PropertyValues&>(block) = block_;
}

void MeshRenderer::SetPropertyBlock(const PropertyBlock& block) {
  if (static_cast<const PropertyValues&>(block_) == block) return;
  block_ = block;
  Touch();
}

Bounds MeshRenderer::WorldBounds() const {
  // Without a mesh the bounds shrink to a point at the node.
  if (!mesh_) return Bounds(GetNode().Position(), Vec3(0));
  return mesh_->GetBounds().Transformed(GetNode().LocalToWorldMatrix());
}

void MeshRenderer::SetReceiveShadows(bool v) {
  receiveShadows_ = v;
  Touch();
}

void MeshRenderer::SetShadowCasting(ShadowCastingMode m) {
  shadowCasting_ = m;
  Touch();
}

}  // namespace Orvanta::Engine
