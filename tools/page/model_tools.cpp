/*
 * Sets up four tools as components of two scene groups and joins them to a tool bar through a
 * single binding. BindTo builds the binding at once if the bar has its buttons, or leaves a
 * connection in waiting_ that builds it on laidOut; Unbind ends both. Only plain pointers to the
 * components are kept here, so Unbind must run while the tools and the bar still exist.
 */
#include "tools/page/model_tools.h"

#include <QObject>

#include "engine/node.h"
#include "tools/clip_box.h"
#include "tools/clip_plane_tool.h"
#include "tools/measure.h"
#include "tools/page/tool_binding.h"
#include "tools/page/tool_view.h"
#include "tools/tool_templates.h"

namespace Orvanta::Model::Tools {

ModelTools::ModelTools(Engine::Node& modelGroup, Engine::Node& tissueGroup, Study study)
    : modelGroup_(modelGroup),
      clipTargets_(std::move(study.clipTargets)),
      upload_(study.arStudyGUID, study.overlayCode, study.overlays) {
  RegisterToolTemplates();
  measure_ = tissueGroup.AddComponent<Panel::Measure>();
  measure_->SetPureColorMaterial(MakePureColorMaterial(Engine::Color(1, 1, 1, 1)));
  if (!study.arStudyGUID.empty()) measure_->SetARStudyGUID(study.arStudyGUID);
  measure_->AddLineOverlays(upload_.LineOverlays());
  box_ = tissueGroup.AddComponent<ClipBox>();
  // The address is that of the member list, which lives as long as this object; the study argument
  // it was moved from ends with the constructor.
  box_->SetClippedRenderers(&clipTargets_);
  plane_ = tissueGroup.AddComponent<ClipPlaneTool>();
  plane_->SetClippedRenderers(&clipTargets_);
  rank_ = modelGroup.AddComponent<RankDisplay>();
  rank_->BindSliderController(&slider_);
}

ModelTools::~ModelTools() {
  Unbind();
}

void ModelTools::BindTo(ToolView& bar, int32_t studyType, std::function<void(ToolBinding&)> bound) {
  // A new call replaces an earlier wait, so at most one laidOut connection is pending.
  QObject::disconnect(waiting_);
  if (binding_) return;
  if (bar.Binders().size() == ToolView::kToolCount) return Bind(bar, studyType, bound);
  waiting_ = QObject::connect(&bar, &ToolView::laidOut, &bar,
                              [this, &bar, studyType, bound = std::move(bound)] {
                                if (binding_ || bar.Binders().size() != ToolView::kToolCount)
                                  return;
                                const auto then = bound;  // the connection holds it
                                QObject::disconnect(waiting_);
                                Bind(bar, studyType, then);
                              });
}

void ModelTools::Unbind() {
  QObject::disconnect(waiting_);
  binding_.reset();
}

void ModelTools::Bind(ToolView& bar, int32_t studyType,
                      const std::function<void(ToolBinding&)>& bound) {
  // The order must match ToolBinding::Index. Both callers check that binding_ is empty, since
  // assigning over a live binding would build the new one before the old destructor clears the
  // buttons.
  binding_ =
      std::make_unique<ToolBinding>(bar, &modelGroup_,
                                    ToolBinding::Tools{BorrowTool(rank_), BorrowTool(measure_),
                                                       BorrowTool(box_), BorrowTool(plane_)},
                                    studyType);
  if (bound) bound(*binding_);
}

}  // namespace Orvanta::Model::Tools
