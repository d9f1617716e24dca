/*
 * Keeps the list of renderers a plane cuts and feeds their shader two things: a keyword on the
 * shared materials that turns the cut on, and a vector in each renderer's overrides that says
 * where it lies. Switching on sets the keywords, writes the vector and starts the late update,
 * which rewrites it after the node has moved. Switching off clears the keywords and stops the
 * updates. The derived classes differ in what triggers the switch and in whether the names can
 * change.
 */
#include "tools/clipping_plane.h"

#include <algorithm>

#include "engine/scene.h"

namespace Orvanta::Model::Tools {

using Engine::Material;
using Engine::MeshRenderer;
using Engine::Vec3;
using Engine::Vec4;

ClipPlaneNames NamesOf(ClipPlaneType type) {
  switch (type) {
    case ClipPlaneType::Plane:
      return {"_CLIPPING_PLANE", "_ClipPlane"};
    case ClipPlaneType::BoxTop:
      return {"_CLIPPING_PLANE_TOP", "_ClipPlaneTop"};
    case ClipPlaneType::BoxBottom:
      return {"_CLIPPING_PLANE_BOTTOM", "_ClipPlaneBottom"};
    case ClipPlaneType::BoxLeft:
      return {"_CLIPPING_PLANE_LEFT", "_ClipPlaneLeft"};
    case ClipPlaneType::BoxRight:
      return {"_CLIPPING_PLANE_RIGHT", "_ClipPlaneRight"};
    case ClipPlaneType::BoxFront:
      return {"_CLIPPING_PLANE_FRONT", "_ClipPlaneFront"};
    case ClipPlaneType::BoxBack:
      return {"_CLIPPING_PLANE_BACK", "_ClipPlaneBack"};
  }
  // Reached only by a value outside the enumerators, such as a cast integer; SetPlaneType tests
  // for the null keyword.
  return {nullptr, nullptr};
}

// A node at (5, 2, 1) with up (0, 1, 0) gives (0, 1, 0, 2), so whatever lies above y = 2 is cut.
Vec4 PlaneVector(const Engine::Node& node) {
  const Vec3 n = node.Up();
  const Vec3 p = node.Position();
  return {n.x, n.y, n.z, n.x * p.x + n.y * p.y + n.z * p.z};
}

ClippingPlaneBase::ClippingPlaneBase(std::string keyword, std::string property) {
  SetNames(std::move(keyword), std::move(property));
}

void ClippingPlaneBase::SetNames(std::string keyword, std::string property) {
  keyword_ = std::move(keyword);
  propertyName_ = std::move(property);
  clipPlaneID = Engine::PropertyToId(propertyName_);
}

void ClippingPlaneBase::OnCreate() {
  // Renderers go with their nodes; the list never keeps a dangling one.
  destroyedNodes_ = GetScene().OnNodeDestroyed.Connect([this](Engine::Node& node) {
    std::erase_if(renderers, [&node](MeshRenderer* r) { return &r->GetNode() == &node; });
  });
}

void ClippingPlaneBase::OnDestroy() {
  destroyedNodes_.Unsubscribe();
  on_ = false;
}

void ClippingPlaneBase::AddRenderer(MeshRenderer* renderer) {
  if (!renderer) return;
  if (std::find(renderers.begin(), renderers.end(), renderer) == renderers.end())
    renderers.push_back(renderer);
  // The keyword follows the node's active state, not the on_ flag, so a renderer added under an
  // inactive node starts uncut.
  const bool shown = GetNode().ActiveInHierarchy();
  for (const auto& material : renderer->SharedMaterials())
    ToggleClippingFeature(material.get(), shown);
}

void ClippingPlaneBase::RemoveRenderer(MeshRenderer* renderer) {
  const auto it = std::find(renderers.begin(), renderers.end(), renderer);
  if (it != renderers.end()) Remove(static_cast<size_t>(it - renderers.begin()));
}

void ClippingPlaneBase::Remove(size_t index) {
  if (index >= renderers.size()) return;
  MeshRenderer* removed = renderers[index];
  // The gap is filled from the end, so order is not kept: removing index 0 from A, B, C leaves C,
  // B.
  renderers[index] = renderers.back();
  renderers.pop_back();
  if (removed)
    for (const auto& material : removed->SharedMaterials())
      ToggleClippingFeature(material.get(), false);
}

void ClippingPlaneBase::ToggleClippingFeature(bool on) {
  for (MeshRenderer* r : renderers) {
    if (!r) continue;
    for (const auto& material : r->SharedMaterials()) ToggleClippingFeature(material.get(), on);
  }
}

void ClippingPlaneBase::ToggleClippingFeature(Material* material, bool on) {
  if (material) material->SetKeyword(keyword_, on);
}

void ClippingPlaneBase::ToggleClippingFeature(const std::vector<Material*>& materials, bool on) {
  for (Material* m : materials) ToggleClippingFeature(m, on);
}

void ClippingPlaneBase::Switch(bool active) {
  ToggleClippingFeature(active);
  clipPlaneID = Engine::PropertyToId(propertyName_);
  on_ = active;
  // Written at once so that the cut does not wait for the next late update with an old vector.
  if (active) UpdateShaderProperties();
}

void ClippingPlaneBase::OnLateUpdate(double /*deltaSeconds*/) {
  // After every drag of the frame, so the cut follows the plane in the same frame.
  if (on_ && !renderers.empty()) UpdateShaderProperties();
}

void ClippingPlaneBase::UpdateShaderProperties() {
  const Vec4 plane = PlaneVector(GetNode());
  for (MeshRenderer* r : renderers) {
    if (!r) continue;
    // One block serves all renderers in turn and is refilled from each, so no values leak from one
    // to the next. A plane at rest costs a read and a comparison, with no write.
    r->GetPropertyBlock(propertyBlock);
    if (propertyBlock.FindVector(clipPlaneID) == plane) continue;  // nothing to write
    propertyBlock.SetVector(clipPlaneID, plane);
    r->SetPropertyBlock(propertyBlock);
  }
}

ClippingPlane::ClippingPlane() : ClippingPlaneBase("_CLIPPING_PLANE", "_ClipPlane") {}

// Choose the type before switching on: keywords already set under the former name are not cleared
// here.
void ClippingPlane::SetPlaneType(ClipPlaneType type) {
  planeType = type;
  const ClipPlaneNames names = NamesOf(type);
  if (names.keyword) SetNames(names.keyword, names.property);
  clipPlaneID = Engine::PropertyToId(PropertyName());
}

void ClippingPlane::OnStart() {
  auto* own = GetNode().GetComponent<MeshRenderer>();
  if (!own) return;
  if (Material* m = own->GetMaterial()) {
    m->SetFloat("_SrcBlend", 5);
    m->SetFloat("_DstBlend", 7);
    m->SetFloat("_Alpha", 0.2f);
    m->SetColor("_StrokeColor", Engine::Color(0, 0, 0, 1));
  }
}

}  // namespace Orvanta::Model::Tools

namespace Orvanta::Components {

// These are the names of the Plane type too, so this plane and an oblique one on the same renderer
// would write the same keyword and vector.
ClippingPlane::ClippingPlane() : ClippingPlaneBase("_CLIPPING_PLANE", "_ClipPlane") {}

}  // namespace Orvanta::Components
