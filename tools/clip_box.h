#pragma once
// The clip box: an axis-aligned cube around the tissues (10 % larger than their largest
// extent) with six draggable, semi-transparent faces; what lies outside is not drawn.
// Coordinates are in the tissue group's frame; the face container sits beside the group
// with an identity transform, so both frames coincide. Faces stay inside the initial
// cube and at least 0.1 × its edge away from the opposite face.
#include <array>
#include <memory>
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

namespace Orvanta::Engine {
class Prefab;
}

namespace Orvanta::Model::Tools {

// Drags one face along its own normal, a frame after the touch began.
class ClipPlaneMoveConstrait : public Engine::SelectableListener {
 public:
  bool IsTouchStart = true;
  const Coordinate::CubeCoord* CubeCoord = nullptr;  // the box's initial cube
  float Edge = 0;
  float Scale = 0.5f;
  // The face's own axis in the box frame: only the distance along it is limited.
  Coordinate::Axis FaceAxis = Coordinate::Axis::y;
  Signal<> OnManipulatorStarted;  // every frame in which the face moved
  Signal<> OnManipulatorEnded;

 protected:
  void OnUpdate(double deltaSeconds) override;
  void OnDeselect() override { OnManipulatorEnded.Emit(); }
};

// The face outline: the selected colour while its face is selected.
class ClipPlaneSelectColorRender : public Engine::SelectableListener {
 public:
  bool isSelected = false;
  Engine::Color defaultColor{1, 1, 1, 1};
  Engine::Color selectedColor{1, 0.92156863f, 0.015686275f, 1};
  Engine::Color bgColor{0, 0, 0, 1};
  void SetDefaultColor(const Engine::Color& c);
  void SetSelectedColor(const Engine::Color& c);
  void SetBgColor(const Engine::Color& c);

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnSelect(const Engine::Finger* finger) override;
  void OnDeselect() override;

 private:
  void Apply();
  Engine::PropertyBlock propertyBlock;
  Engine::MeshRenderer* meshRenderer = nullptr;
};

class ClipBox : public Engine::Component, public Common::IToggleable {
 public:
  enum class GrabedDirection : int32_t {
    none = 0,
    top = 1,
    bottom = 2,
    left = 3,
    right = 4,
    front = 5,
    back = 6,
  };
  enum class LifeCycleState : int32_t { Prepare = 0, Initialize = 1, Reset = 2, Destroyed = 3 };

  static constexpr const char* kFaceTemplate = "Prefab/ClipPlane";
  static constexpr float kDelta = 0.0001f;
  static constexpr float kRate = 0.1f;

  ClipBox();
  ~ClipBox() override;

  // IToggleable
  bool IsDisposed() const override { return isDisposed_; }
  void Dispose() override { isDisposed_ = true; }
  void Toggle() override;
  void SetVisible(bool visible) override;
  void SetActive(bool active) override;
  void Synchronize() override {}

  const std::vector<Engine::MeshRenderer*>& ClippedRenderers() const { return clippedRenderers; }
  // Replaces the list and resets; a null list is ignored.
  void SetClippedRenderers(const std::vector<Engine::MeshRenderer*>* renderers);
  const Coordinate::BoxPlaneOffset& Offset() const { return offset; }
  void SetOffset(const Coordinate::BoxPlaneOffset& value);
  void Reset();
  void SetEnabled(bool enabled) { Enabled.SetValue(enabled); }
  float edgeLength() const { return edge; }
  const Coordinate::CubeCoord& InitialCube() const { return cubeCoord; }
  // The accepted current box.
  Coordinate::CubeCoord CurrentCube() const;

  Engine::Node* ClippingBox = nullptr;
  Engine::Node *Top = nullptr, *Bottom = nullptr, *Left = nullptr, *Right = nullptr,
               *Front = nullptr, *Back = nullptr;
  Rx::ReactiveProperty<float> top, bottom, left, right, front, back;
  Rx::BehaviorSubject<LifeCycleState> State{LifeCycleState::Prepare};
  Rx::ReactiveProperty<bool> Enabled{true};
  Rx::ReactiveProperty<bool> ActiveSelf{false};
  Signal<> OnManipulatorDragging;
  Signal<> OnManipulatorEnded;

  // Faces in the order top, bottom, left, right, front, back.
  std::array<Engine::Node*, 6> Faces() const { return {Top, Bottom, Left, Right, Front, Back}; }
  std::array<ClippingPlane*, 6> Planes() const { return planes_; }

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate(double deltaSeconds) override;
  void OnDestroy() override;

 private:
  bool InitialCubeFromRenderers();
  void OnState(LifeCycleState state);
  void Initialize();
  void RegisterRenderers();
  void PlaceFaces(const Coordinate::CubeCoord& box);
  void OnCoordinateChanged();
  void Activate(bool active);
  GrabedDirection Validate();
  const Rx::ReactiveProperty<float>& Coordinate(size_t face) const;

  bool isDisposed_ = false;
  float edge = 0;
  Coordinate::CubeCoord cubeCoord;
  std::vector<Engine::MeshRenderer*> clippedRenderers;
  Coordinate::BoxPlaneOffset offset;
  Engine::PropertyBlock propertyBlock;
  std::shared_ptr<const Engine::Prefab> template_;
  std::array<ClippingPlane*, 6> planes_{};
  Rx::CompositeSubscription subscriptions_;
  bool hasCube_ = false;
};

}  // namespace Orvanta::Model::Tools
