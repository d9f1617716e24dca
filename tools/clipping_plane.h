#pragma once
// One clipping plane carried into the tissue materials: the plane node's world up axis is
// the normal n, w = n·p for its world position p; the shader drops every fragment with
// n·x − w > 0 while the plane's keyword is on. Keywords go on the renderers' shared
// materials, the vector into each renderer's own overrides (read first, so that the other
// planes' vectors and the appearance values stay).
#include <string>
#include <vector>

#include "core/rx/subscription.h"
#include "engine/material.h"
#include "engine/mesh_renderer.h"
#include "engine/node.h"

namespace Orvanta::Model::Tools {

enum class ClipPlaneType : int32_t {
  Plane = 0,
  BoxTop = 1,
  BoxBottom = 2,
  BoxLeft = 3,
  BoxRight = 4,
  BoxFront = 5,
  BoxBack = 6,
};

struct ClipPlaneNames {
  const char* keyword;
  const char* property;
};
// The shader keyword and vector property of a type; nullptr names outside the table.
ClipPlaneNames NamesOf(ClipPlaneType type);

// The plane vector of a node: (n.x, n.y, n.z, n·p).
Engine::Vec4 PlaneVector(const Engine::Node& node);

// Shared renderer list and keyword switching of both plane components.
class ClippingPlaneBase : public Engine::Component {
 public:
  // A null renderer is ignored; a renderer already listed is kept once, but the keyword
  // state is applied again either way.
  void AddRenderer(Engine::MeshRenderer* renderer);
  void RemoveRenderer(Engine::MeshRenderer* renderer);
  // Moves the last entry into `index`, drops the last, switches the keyword off on the
  // removed renderer's materials.
  void Remove(size_t index);
  // Empties the list; materials keep their keyword.
  void RemoveAllRenderer() { renderers.clear(); }
  void ToggleClippingFeature(bool on);
  void ToggleClippingFeature(Engine::Material* material, bool on);
  void ToggleClippingFeature(const std::vector<Engine::Material*>& materials, bool on);
  void UpdateShaderProperties();

  const std::string& Keyword() const { return keyword_; }
  const std::string& PropertyName() const { return propertyName_; }
  int ClipPlaneID() const { return clipPlaneID; }
  const std::vector<Engine::MeshRenderer*>& Renderers() const { return renderers; }
  bool IsOn() const { return on_; }

 protected:
  ClippingPlaneBase(std::string keyword, std::string property);
  void OnCreate() override;
  void OnLateUpdate(double deltaSeconds) override;
  void OnDestroy() override;
  // Keyword on for every renderer and the per-frame vector update started, or both off.
  void Switch(bool active);
  void SetNames(std::string keyword, std::string property);

  int clipPlaneID = 0;
  std::vector<Engine::MeshRenderer*> renderers;
  Engine::PropertyBlock propertyBlock;

 private:
  Rx::Subscription destroyedNodes_;
  std::string keyword_;
  std::string propertyName_;
  bool on_ = false;
};

// The plane of the clip box's faces and of the oblique plane, switched by SetActive.
class ClippingPlane : public ClippingPlaneBase {
 public:
  ClippingPlane();
  ClipPlaneType PlaneType() const { return planeType; }
  // Sets the names from the table (a value outside it keeps the current names).
  void SetPlaneType(ClipPlaneType type);
  void SetActive(bool active) { Switch(active); }

 protected:
  // The plane node's own look: source-alpha blending at alpha 0.2, black outline.
  void OnStart() override;

 private:
  ClipPlaneType planeType = ClipPlaneType::Plane;
};

}  // namespace Orvanta::Model::Tools

namespace Orvanta::Components {

// The simpler plane a view template can carry: always "_CLIPPING_PLANE", on while its node
// is enabled.
class ClippingPlane : public Model::Tools::ClippingPlaneBase {
 public:
  ClippingPlane();

 protected:
  void OnEnable() override { Switch(true); }
  void OnDisable() override { Switch(false); }
};

}  // namespace Orvanta::Components
