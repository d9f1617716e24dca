#pragma once
// The scene side of an open study: the groups "ModelGroup" / "TissueGroup" /
// "PunctureNeedleGroup", one object with its appearance controller per MeshData, the
// centring of the whole model, the camera fit, and the save record of the user's edits.
// "ModelGroup" is created inactive and goes with this object.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/material.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "net/records/tissue_file_info.h"
#include "viewer/effect_controller.h"
#include "viewer/mesh_data.h"

namespace Orvanta::Panel::Component {

// The material of every model object: the tissue shader with its default colour.
std::shared_ptr<Engine::Material> MakeModelMaterial();

class ModelScene {
 public:
  ModelScene(Engine::Scene& scene, std::shared_ptr<Engine::Material> modelMaterial);
  ~ModelScene();
  ModelScene(const ModelScene&) = delete;
  ModelScene& operator=(const ModelScene&) = delete;

  Engine::Node* ModelGroup() const { return modelGroup_; }
  Engine::Node* TissueGroup() const { return tissueGroup_; }
  Engine::Node* PunctureNeedleGroup() const { return needleGroup_; }
  const std::shared_ptr<Engine::Material>& ModelMaterial() const { return material_; }

  // Builds one object (a needle cylinder under "PunctureNeedleGroup", anything else
  // under "TissueGroup") with its controller, and stores the renderer in the record.
  // Throws Common::MeshLoadError when the record's arrays do not fit together.
  EffectController* HandleMeshData(Common::MeshData& record);
  // The engine mesh of a tissue or fibre record (not a needle's), which HandleMeshData
  // builds unless the record has it already: on any thread, since it touches no scene.
  // Throws Common::MeshLoadError as HandleMeshData does.
  static std::shared_ptr<Engine::Mesh> BuildMesh(const Common::MeshData& record);

  // Moves every object so that the union of their world boxes is centred on the group's
  // position; returns that union as it was before the move (empty at the origin when
  // there is nothing).
  Engine::Bounds RecalculateMeshVectices();

  // Puts the camera on the -Z side at the distance at which the bounding sphere of
  // `bounds` fits both the vertical field of view (full angle, degrees) and the
  // horizontal one of `aspect`, and beyond the near plane. Orientation is kept.
  static void FitCamera(Engine::Camera& camera, const Engine::Bounds& bounds, float aspect);

  // Shows the model, centres it and fits the camera (the end of a load); returns the
  // model's box as RecalculateMeshVectices does.
  Engine::Bounds Complete(Engine::Camera& camera, float aspect);

  // Controllers of the tissues (needles left out), in build order: the tissue list.
  const std::vector<EffectController*>& TissueControllers() const { return tissues_; }
  const std::vector<EffectController*>& NeedleControllers() const { return needles_; }

  // The user's edits as saved: every controller, tissues first, then needles. `userAlpha`
  // gives the opacity to store (a tool may fade tissues for a while); default: the
  // controller's current one.
  using AlphaReader = std::function<float(const EffectController&)>;
  DOs::TissueChange BuildTissueChange(const std::string& arStudyGUID, const std::string& userId,
                                      const AlphaReader& userAlpha = {}) const;

  size_t ObjectCount() const { return tissues_.size() + needles_.size(); }
  size_t TriangleCount() const;

 private:
  Engine::Scene& scene_;
  std::shared_ptr<Engine::Material> material_;
  Engine::Node* modelGroup_;
  Engine::Node* tissueGroup_;
  Engine::Node* needleGroup_;
  std::vector<EffectController*> tissues_;
  std::vector<EffectController*> needles_;
};

}  // namespace Orvanta::Panel::Component
