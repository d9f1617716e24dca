#pragma once
// The model tools over one study, wired as the model page and orvanta-view --tools both
// use them: the measurement (with the study's saved lines and their upload), the clip
// box and the clip plane on the tissue group, the layer display with its slider on the
// model group, and the tool bar bound to them once it is laid out.
#include <QMetaObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/records/ar_overlay_model.h"
#include "tools/overlay_upload.h"
#include "tools/rank_display.h"

namespace Orvanta::Engine {
class MeshRenderer;
class Node;
}  // namespace Orvanta::Engine

namespace Orvanta::Panel {
class Measure;
}

namespace Orvanta::Model::Tools {

class ClipBox;
class ClipPlaneTool;
class ToolBinding;
class ToolView;

class ModelTools {
 public:
  struct Study {
    std::string arStudyGUID;  // the measurement's study; empty leaves it unset
    int32_t overlayCode = 0;  // the overlay answer of the load
    std::optional<std::vector<DOs::AROverlayModel>> overlays;
    std::vector<Engine::MeshRenderer*> clipTargets;  // what the box and the plane cut
  };

  // Adds the tools as components of the two groups (the scene owns them).
  ModelTools(Engine::Node& modelGroup, Engine::Node& tissueGroup, Study study);
  ~ModelTools();
  ModelTools(const ModelTools&) = delete;
  ModelTools& operator=(const ModelTools&) = delete;

  // Binds the bar to the tools now when it is laid out, else when it is; `bound` runs
  // once the binding exists. The bar must outlive this object.
  void BindTo(ToolView& bar, int32_t studyType, std::function<void(ToolBinding&)> bound);

  // Lets the bar go (before the tools' scene goes, while the bar still stands).
  void Unbind();

  Panel::Measure* MeasureTool() const { return measure_; }
  ClipBox* Box() const { return box_; }
  ClipPlaneTool* Plane() const { return plane_; }
  RankDisplay* Rank() const { return rank_; }
  RankSlider& Slider() { return slider_; }
  const Panel::OverlayUpload& Upload() const { return upload_; }
  // Null until the bar is bound.
  ToolBinding* Binding() const { return binding_.get(); }

 private:
  void Bind(ToolView& bar, int32_t studyType, const std::function<void(ToolBinding&)>& bound);

  Engine::Node& modelGroup_;
  std::vector<Engine::MeshRenderer*> clipTargets_;
  Panel::OverlayUpload upload_;
  RankSlider slider_;
  Panel::Measure* measure_ = nullptr;
  ClipBox* box_ = nullptr;
  ClipPlaneTool* plane_ = nullptr;
  RankDisplay* rank_ = nullptr;
  std::unique_ptr<ToolBinding> binding_;
  QMetaObject::Connection waiting_;
};

}  // namespace Orvanta::Model::Tools
