#pragma once
// The tool bar wired to the tools as the model page does it: button 0 the layer display,
// 1 the measurement, 2 the clip box, 3 the clip plane. At most one tool is on; the
// previous tool is switched off before the next one takes over (so the colliders the
// next one turns off stay off). The clip box shrinks the model group to 0.8 while on;
// the layer display's slider shows while its tool is on; the layer display is offered
// only for study types 1 and 2.
#include <array>
#include <functional>
#include <memory>

#include "engine/node.h"
#include "tools/i_toggleable.h"
#include "tools/page/tool_view.h"

namespace Orvanta::Model::Tools {

// A component tool as the binders hold it; the scene owns the component, which must
// outlive the binding.
template <class T>
std::shared_ptr<Common::IToggleable> BorrowTool(T* tool) {
  return std::shared_ptr<Common::IToggleable>(tool, [](Common::IToggleable*) {});
}

class ToolBinding {
 public:
  enum Index { kRankDisplay = 0, kMeasure = 1, kClipBox = 2, kClipPlane = 3 };
  using Tools = std::array<std::shared_ptr<Common::IToggleable>, ToolView::kToolCount>;

  // `view` must be laid out (its binders exist).
  ToolBinding(ToolView& view, Engine::Node* modelGroup, Tools tools, int32_t studyType);
  ~ToolBinding();
  ToolBinding(const ToolBinding&) = delete;
  ToolBinding& operator=(const ToolBinding&) = delete;

  // Called with true when the layer display comes on, false when it goes off.
  std::function<void(bool)> onSliderShown;
  int Selected() const;  // -1 when no tool is on

 private:
  class Exclusive;
  void Switch(int index, bool active);

  ToolView& view_;
  Engine::Node* modelGroup_;
  Tools tools_;
  std::array<bool, ToolView::kToolCount> on_{};
};

}  // namespace Orvanta::Model::Tools
