#pragma once
// The oblique clip plane ("斜切面"): one plane through the model, moved along its normal
// with a cylinder handle and turned with a sphere handle. The tool instantiates
// "Prefab/ClipPlaneTool" beside the tissue group; every switch puts the plane back through
// the model's centre in its template orientation.
#include <optional>
#include <string>
#include <vector>

#include "core/rx/subject.h"
#include "core/rx/subscription.h"
#include "core/signal/signal.h"
#include "engine/mesh_renderer.h"
#include "engine/node.h"
#include "engine/selection.h"
#include "tools/clipping_plane.h"
#include "tools/cube_coord.h"
#include "tools/i_toggleable.h"

namespace Orvanta::Model::Tools {

class ClipPlaneManipulator : public Engine::Component {
 public:
  static constexpr const char* kMovableColor = "#69D8C6";
  static constexpr const char* kRefusedColor = "#E36732";

  Engine::Node* CylinderHandler = nullptr;
  Engine::Node* SphereHandler = nullptr;
  ClippingPlane* clippingPlane = nullptr;
  Signal<> OnManipulatorDragging;
  Signal<> OnManipulatorEnded;

  const std::vector<Engine::MeshRenderer*>& ClippedRenderers() const { return clippedRenderers; }
  // Takes every renderer off the plane, then adds the new ones (a null list adds none).
  void SetClippedRenderers(const std::vector<Engine::MeshRenderer*>* renderers);
  const std::optional<Coordinate::CubeCoord>& cubeCoord() const { return cubeCoord_; }
  void SetCubeCoord(const std::optional<Coordinate::CubeCoord>& c) { cubeCoord_ = c; }
  float edge() const { return edge_; }
  bool ClipPlaneCanMove() const { return clipPlaneCanMove; }

 protected:
  void OnStart() override;
  void OnUpdate(double deltaSeconds) override;
  void OnDestroy() override { subscriptions_.Unsubscribe(); }

 private:
  void ComputeCube();
  void Translate();
  void Turn();
  void Recolour(const char* hex);

  std::vector<Engine::MeshRenderer*> clippedRenderers;
  std::optional<Coordinate::CubeCoord> cubeCoord_;
  float edge_ = 0;
  bool clipPlaneCanMove = true;
  // Per-frame handle drags: from the frame after the selection until the deselection.
  bool translating_ = false, turning_ = false;
  bool skipTranslate_ = false, skipTurn_ = false;
  Engine::PropertyBlock propertyBlock;
  Rx::CompositeSubscription subscriptions_;
};

class ClipPlaneTool : public Engine::Component, public Common::IToggleable {
 public:
  static constexpr const char* kTemplatePath = "Prefab/ClipPlaneTool";
  static constexpr double kFirstResetSeconds = 0.2;

  bool IsDisposed() const override { return isDisposed_; }
  void Dispose() override { isDisposed_ = true; }
  void Toggle() override;
  void SetVisible(bool visible) override;
  void SetActive(bool active) override { ActiveSelf.SetValue(active); }
  void Synchronize() override {}

  void SetClippedRenderers(const std::vector<Engine::MeshRenderer*>* renderers);
  const std::vector<Engine::MeshRenderer*>& ClippedRenderers() const { return clippedRenderers; }
  Engine::Node* ClipPlaneToolObject() const { return toolObject_; }
  ClipPlaneManipulator* Manipulator() const { return clipPlaneManipulator; }

  Rx::ReactiveProperty<bool> ActiveSelf{false};
  Signal<> OnManipulatorDragging;
  Signal<> OnManipulatorEnded;

 protected:
  void OnCreate() override;
  void OnUpdate(double deltaSeconds) override;
  void OnDestroy() override;

 private:
  void OnActive(bool active);
  void ResetPose();

  bool isDisposed_ = false;
  Engine::Node* toolObject_ = nullptr;
  ClipPlaneManipulator* clipPlaneManipulator = nullptr;
  std::vector<Engine::MeshRenderer*> clippedRenderers;
  std::optional<double> resetAt_;  // scene time of the delayed first pose reset
  Rx::CompositeSubscription subscriptions_;
};

}  // namespace Orvanta::Model::Tools
