/*
 * Passes the edit area's taps and slider moves to the list and stores the state the list hands
 * back. Apart from the palette tap, which only raises the list's hook, an action goes to the model
 * and its result returns through Show.
 */
#include "viewer/page/organization_info_content.h"

#include "viewer/page/organization_list.h"

namespace Orvanta::Panel::Component {

QString OrganizationInfoContent::ProgressTitle() const {
  return QString::fromStdString(TissueListModel::ProgressTitle(state_.slider));
}

void OrganizationInfoContent::SetClipShader(const QString& shader) {
  if (shader == clipShader_) return;
  clipShader_ = shader;
  emit clipShaderChanged();
}

void OrganizationInfoContent::Show(const OpenAreaState& state) {
  // An unchanged state emits nothing, so a list refresh that leaves the area alone does not make
  // its bindings re-evaluate.
  const bool same = state.slider == state_.slider && state.shown == state_.shown &&
                    state.hiddenOther == state_.hiddenOther &&
                    state.plusInteractable == state_.plusInteractable &&
                    state.minusInteractable == state_.minusInteractable;
  state_ = state;
  if (!same) emit changed();
}

void OrganizationInfoContent::palletTap() {
  if (list_) list_->ShowPallet(true);
}
void OrganizationInfoContent::subtractTap() {
  if (list_) list_->Minus();
}
void OrganizationInfoContent::plusTap() {
  if (list_) list_->Plus();
}
void OrganizationInfoContent::sliderMoved(double value) {
  if (list_) list_->SliderChanged(static_cast<float>(value));
}
void OrganizationInfoContent::hideSelfTap() {
  if (list_) list_->HideOpen();
}
void OrganizationInfoContent::hideOtherTap() {
  if (list_) list_->HideOthers();
}

}  // namespace Orvanta::Panel::Component
