/*
 * Ties a button found among the child items to a tool that can be switched on and off. Clicks and
 * property writes both go through SetSelected, which stores the state, passes it to the tool,
 * restyles the icon and label, and then signals. The button is looked up once the QML children
 * exist; until then restyling does nothing, and componentComplete catches up with it.
 */
#include "ui/widgets/function_binder.h"

#include "ui/nav/signal_stream.h"
#include "ui/nav/view_query.h"
#include "ui/widgets/color_util.h"

namespace Orvanta::Utilities {

FunctionBinder::FunctionBinder(QQuickItem* parent) : QQuickItem(parent) {}

FunctionBinder::~FunctionBinder() {
  clicks_.Unsubscribe();
}

void FunctionBinder::componentComplete() {
  QQuickItem::componentComplete();
  for (QQuickItem* child : childItems()) {
    if ((button_ = UI::FirstButton(child))) break;
  }
  if (!button_) return;
  // The handler holds a guarded pointer, so a click delivered after the binder is gone does
  // nothing.
  QPointer<FunctionBinder> self(this);
  clicks_ = UI::Clicks(button_).Subscribe([self](const Rx::Unit&) {
    if (!self) return;
    self->SetSelected(!self->selected);
    emit self->buttonClick(self);
  });
  Restyle();
}

void FunctionBinder::SetSelected(bool v) {
  const bool changed = v != selected;
  selected = v;
  // The tool is told even when the value is unchanged; only the signal depends on a change.
  if (toggleable && !toggleable->IsDisposed()) toggleable->SetActive(v);
  Restyle();
  if (changed) emit selectedChanged();
}

void FunctionBinder::Restyle() {
  QQuickItem* image = nullptr;
  for (QQuickItem* child : childItems()) {
    if ((image = UI::FirstImage(child))) break;
  }
  if (!button_ || !image) return;
  // The image is given white at full alpha when selected and at zero alpha otherwise.
  UI::SetColor(image, selected ? QColor::fromRgbF(1, 1, 1, 1) : QColor::fromRgbF(1, 1, 1, 0));
  QQuickItem* text = nullptr;
  for (QQuickItem* child : childItems()) {
    if ((text = UI::FirstText(child))) break;
  }
  if (text) {
    QColor normal = ColorUtil::GetColorWithHeaxStr(u"#C9D3E6");
    normal.setAlphaF(0.5f);
    text->setProperty("color", selected ? ColorUtil::GetColorWithHeaxStr(u"#69D8C6") : normal);
  }
}

bool FunctionBinder::Enabled() const {
  return button_ && button_->isEnabled();
}

void FunctionBinder::SetEnabled(bool v) {
  if (button_) button_->setEnabled(v);
  if (!v) {
    // Deselecting restyles the label, so the grey must be written afterwards or it would be
    // overwritten.
    SetSelected(false);
    for (QQuickItem* child : childItems()) {
      if (QQuickItem* text = UI::FirstText(child)) {
        text->setProperty("color", QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1));
        break;
      }
    }
  }
  emit enabledChanged();
}

void FunctionBinder::SetVisible(bool v) {
  if (button_) button_->setVisible(v);
}

void FunctionBinder::SetToggleable(std::shared_ptr<Common::IToggleable> tool) {
  // Rebinding the same tool must stop here, or the next line would dispose the tool that stays
  // bound.
  if (tool == toggleable) return;
  if (toggleable && !toggleable->IsDisposed()) toggleable->Dispose();
  toggleable = std::move(tool);
}

}  // namespace Orvanta::Utilities
