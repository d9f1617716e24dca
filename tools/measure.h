#pragma once
// Distance measurement ("测量"): two taps on tissue surfaces place two spheres joined by a
// thin cylinder with a label in millimetres (model units are metres). Spheres can be
// dragged over the surface; the line dragged onto the delete zone deletes the
// measurement. Measurements travel as "Line" overlays with exactly two points.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/rx/subject.h"
#include "core/rx/subscription.h"
#include "core/signal/signal.h"
#include "engine/material.h"
#include "engine/node.h"
#include "engine/selection.h"
#include "engine/text_mesh.h"
#include "net/records/ar_overlay_model.h"
#include "tools/i_toggleable.h"

namespace Orvanta::Engine {
class Prefab;
}

namespace Orvanta::Panel {

enum class MeasurePosintType : int32_t { Start = 0, End = 1 };

struct MeasureHitResult {
  bool HitTestSuccess = false;
  Engine::Vec3 HitPosition{0};  // world
  Engine::Vec3 HitNormal{0};    // world
};

// The nearest tap or drag hit on a tissue that is a child of `tissueGroup`, shown and not
// faded out (opacity above 0); a failed hit is all zero.
MeasureHitResult TissueHit(const Engine::Scene& scene, const Engine::Node& tissueGroup,
                           const Engine::Vec2& screenPosition);

// "12.3mm": the length times 1000 with at most two decimals.
std::string DistanceLabel(float lengthMetres);

class MeasurePoint : public Engine::Component {
 public:
  Engine::Vec3 Position{0};
  Engine::Vec3 Color{0};
  Engine::Vec3 Normal{0};
  std::string ID;
  MeasurePosintType Type = MeasurePosintType::Start;

  void Init(const DOs::AROverlayPointModel& record);
  void UpdatePosiontAndNormal(const Engine::Vec3& position, const Engine::Vec3& normal,
                              const Engine::Vec3& localScale);
  const DOs::AROverlayPointModel& overlayPointModel() const { return record_; }
  void SetOverlayPointModel(const DOs::AROverlayPointModel* record) {
    if (record) record_ = *record;
  }
  std::string ToString() const;

 private:
  DOs::AROverlayPointModel record_;
};

// Keeps its node facing the way the camera looks, so a label reads upright on screen.
class BillBoard : public Engine::Component {
 protected:
  void OnLateUpdate(double deltaSeconds) override;
};

// The page's delete zone for measurements: while shown, hovered when the centre of the
// fingers lies inside its screen rectangle (engine pixels, origin bottom left).
class HoverRenderColor : public Engine::Component {
 public:
  static HoverRenderColor* Current();
  Engine::Color DefaultColor{1, 1, 1, 1};
  Engine::Color HoverColor{0.89f, 0.4f, 0.2f, 1};
  Rx::ReactiveProperty<bool> IsHoverOn{false};
  Rx::ReactiveProperty<bool> Shown{false};
  // The rectangle: x, y of the bottom left corner, width, height.
  void SetScreenRect(const Engine::Vec4& rect) { rect_ = rect; }
  const Engine::Vec4& ScreenRect() const { return rect_; }
  void Show();
  void Hide();
  Engine::Color CurrentColor() const { return IsHoverOn.Value() ? HoverColor : DefaultColor; }

 protected:
  void OnCreate() override;
  void OnUpdate(double deltaSeconds) override;
  void OnDestroy() override;

 private:
  Engine::Vec4 rect_{0};
};

class DistanceMeasurement : public Engine::Component {
 public:
  static constexpr float kDefaultSphereScale = 0.008f;

  std::string arStudyGUID;
  std::shared_ptr<Engine::Material> PureColorMaterial;
  std::shared_ptr<const Engine::Prefab> measureSphere;
  float sphereScale = kDefaultSphereScale;
  Engine::Color lineColor;
  MeasurePoint* startMeasurePoint = nullptr;
  MeasurePoint* endMeasurePoint = nullptr;
  Engine::Node* measureLine = nullptr;
  Engine::TextMesh* measureTextMesh = nullptr;
  Rx::ReactiveProperty<bool> ActiveSelf{true};

  std::function<void(MeasurePoint&)> onAddedPoint, onDeletedPoint, onMovedPoint;
  std::function<void(DistanceMeasurement&)> onMovedLine, cancleMovedLine, onDeletedLine;

  DistanceMeasurement();  // a random line colour, a new overlay uid
  const Engine::Color& LineColor() const { return lineColor; }
  Engine::Color highLightColor() const;
  void SetARStudyGUID(const std::string& guid);
  // The stored form: uid, "Line", the study, [start, end] with their current values.
  DOs::AROverlayModel OverlayModel() const;
  // Accepts only an overlay with exactly two points, then builds the measurement from it.
  void SetOverlayModel(const DOs::AROverlayModel* overlay);
  Engine::Node* CreateMeasurePointWithHitInfo(const MeasureHitResult& hit);
  void SetHitTestParent(Engine::Node* parent);
  void SetActive(bool active) { ActiveSelf.SetValue(active); }
  // Length of the line in metres, with the node's scale (0 without both points).
  float Distance() const;
  std::string Label() const;
  std::string ToString() const;
  const std::string& Uid() const;

 protected:
  void OnCreate() override;
  void OnUpdate(double deltaSeconds) override;
  void OnDestroy() override { subscriptions_.Unsubscribe(); }

 private:
  Engine::Node* NewSphere(const Engine::Vec3& worldPosition);
  void BuildLine();
  void UpdateLine();
  void ApplyColliders(bool on);
  void DragSphere(MeasurePoint& point);

  DOs::AROverlayModel overlay_;
  Engine::Node* hitTestParent_ = nullptr;
  MeasurePoint* dragging_ = nullptr;
  bool lineSelected_ = false;
  Rx::CompositeSubscription subscriptions_;
};

class Measure : public Engine::Component, public Common::IToggleable {
 public:
  static constexpr const char* kSphereTemplate = "Prefab/Components/MeasureSphere";

  bool IsDisposed() const override { return isDisposed_; }
  void Dispose() override { isDisposed_ = true; }
  void Toggle() override { ActiveSelf.SetValue(!ActiveSelf.Value()); }
  void SetVisible(bool visible) override;
  void SetActive(bool active) override { ActiveSelf.SetValue(active); }
  void Synchronize() override;

  void SetPureColorMaterial(std::shared_ptr<Engine::Material> m) {
    PureColorMaterial = std::move(m);
  }
  void SetARStudyGUID(const std::string& guid);
  bool HasChanged = false;
  void Clear() { HasChanged = false; }
  std::vector<DOs::AROverlayModel> GetLineOverlays() const;
  void AddLineOverlays(const std::vector<DOs::AROverlayModel>& overlays);
  // Screen rectangles (engine pixels: x, y of the bottom left, width, height) where taps
  // are ignored.
  void AddInterceptTransform(const Engine::Vec4& rect);
  void RemoveInterceptTransform(const Engine::Vec4& rect);
  void Hide();
  void Show();
  const std::vector<DistanceMeasurement*>& Measurements() const { return distanceMeasurements; }
  DistanceMeasurement* Placing() const { return distanceMeasurement; }
  Engine::Node* Root() const { return measureNode; }

  Rx::ReactiveProperty<bool> ActiveSelf{false};
  Signal<MeasurePoint&> OnAddedPoint, OnDeletedPoint, OnMovedPoint;
  Signal<DistanceMeasurement&> OnMovedLine, CancleMovedLine, OnDeletedLine;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void OnActive(bool active);
  void OnTap(const Engine::Finger& finger);
  DistanceMeasurement* NewMeasurement(const std::string& name);
  void Complete(DistanceMeasurement& m);

  bool isDisposed_ = false;
  std::string arStudyGUID;
  std::shared_ptr<Engine::Material> PureColorMaterial;
  std::shared_ptr<const Engine::Prefab> MeasureSphere;
  Engine::Node* measureNode = nullptr;
  DistanceMeasurement* distanceMeasurement = nullptr;
  std::vector<DistanceMeasurement*> distanceMeasurements;
  std::vector<Engine::Vec4> InterceptTransforms;
  std::optional<Rx::Subscription> disposable;  // the taps, while on
  int pointCount_ = 0;
  Rx::Subscription active_;
};

}  // namespace Orvanta::Panel
