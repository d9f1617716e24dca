/*
 * Keeps at most one tool on by standing between the buttons and the tools. A button with a tool
 * gets an Exclusive proxy, which sends SetActive to Switch and passes other calls on to the tool.
 * The proxies hold a plain reference to the binding, so the destructor must take them off the
 * buttons before the binding goes.
 */
#include "tools/page/tool_binding.h"

namespace Orvanta::Model::Tools {

class ToolBinding::Exclusive final : public Common::IToggleable {
 public:
  Exclusive(ToolBinding& owner, int index) : owner_(owner), index_(index) {}
  bool IsDisposed() const override { return Tool().IsDisposed(); }
  void Dispose() override { Tool().Dispose(); }
  void Toggle() override { Tool().Toggle(); }
  void SetVisible(bool visible) override { Tool().SetVisible(visible); }
  void SetActive(bool active) override { owner_.Switch(index_, active); }
  void Synchronize() override { Tool().Synchronize(); }

 private:
  Common::IToggleable& Tool() const { return *owner_.tools_[static_cast<size_t>(index_)]; }
  ToolBinding& owner_;
  int index_;
};

ToolBinding::ToolBinding(ToolView& view, Engine::Node* modelGroup, Tools tools, int32_t studyType)
    : view_(view), modelGroup_(modelGroup), tools_(std::move(tools)) {
  const auto& binders = view_.Binders();
  for (int i = 0; i < binders.size() && i < ToolView::kToolCount; ++i)
    if (tools_[static_cast<size_t>(i)])
      binders[i]->SetToggleable(std::make_shared<Exclusive>(*this, i));
  if (!binders.isEmpty()) binders[kRankDisplay]->SetEnabled(studyType == 1 || studyType == 2);
}

ToolBinding::~ToolBinding() {
  // The binders outlive nothing of ours: they drop the proxies without calling them.
  for (Utilities::FunctionBinder* binder : view_.Binders()) {
    // Signals stay blocked while the proxy is removed, so listeners of the button do not take this
    // for a user's change.
    binder->blockSignals(true);
    binder->SetToggleable(nullptr);
    binder->blockSignals(false);
  }
}

int ToolBinding::Selected() const {
  for (int i = 0; i < ToolView::kToolCount; ++i)
    if (on_[static_cast<size_t>(i)]) return i;
  return -1;
}

void ToolBinding::Switch(int index, bool active) {
  const auto i = static_cast<size_t>(index);
  if (active) {
    const auto& binders = view_.Binders();
    // Deselecting a button comes back here as Switch(j, false) through its proxy. With the box on,
    // a click on the plane first runs Switch(2, false), which restores the scale to 1, and only
    // then turns the plane on.
    for (int j = 0; j < binders.size(); ++j)
      if (j != index && binders[j]->Selected()) binders[j]->SetSelected(false);
  }
  // A repeated "off" ends here; a repeated "on" goes through and reaches the tool again.
  if (on_[i] == active && !active) return;
  on_[i] = active;
  if (index == kClipBox && modelGroup_)
    modelGroup_->SetLocalScale(Engine::Vec3(active ? 0.8f : 1.0f));
  if (tools_[i] && !tools_[i]->IsDisposed()) tools_[i]->SetActive(active);
  if (index == kRankDisplay && onSliderShown) onSliderShown(active);
}

}  // namespace Orvanta::Model::Tools
