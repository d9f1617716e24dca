/*
 * Lays out a toast: the setters only store the template's parts, and Start later covers the
 * container and places the box from the sizes both have at that moment.
 */
#include "ui/alerts/toast_content.h"

#include <algorithm>

#include "ui/alerts/dialog_parts.h"
#include "ui/bars/navigation_bar.h"
#include "ui/widgets/color_util.h"
#include "ui/widgets/device_adapter.h"

namespace Orvanta::UI {

ToastContent::ToastContent(QQuickItem* parent) : QQuickItem(parent) {}

void ToastContent::SetToastIcon(QQuickItem* item) {
  toastIcon_ = item;
  emit partsChanged();
}
void ToastContent::SetToastTitle(QQuickItem* item) {
  toastTitle_ = item;
  emit partsChanged();
}
void ToastContent::SetContent(QQuickItem* item) {
  content_ = item;
  emit partsChanged();
}

// Same height rule as NavigationBar::BarHeight, so the two must change together. Inset 40 and
// Scale 2 give 128, raised to 220, hence 240.
double ToastContent::TopOffset() {
  // 20 + top inset + Scale x 44, but never over the bar, which is at least 220 tall.
  return 20 + std::max(DeviceAdapter::TopInset() +
                           DeviceAdapter::Scale() * double(DeviceAdapter::NavigationBarHeight),
                       NavigationBar::kMinimumHeight);
}

void ToastContent::Start() {
  if (QQuickItem* p = parentItem()) {
    setPosition(QPointF(0, 0));
    setSize(p->size());
  }
  if (!content_) return;
  StyleRounded(content_, clipShader_, kCornerArea,
               Utilities::ColorUtil::GetColorWithHeaxStr(u"#37455C"));
  // The box needs its final size by now: 564 wide in a 750 wide container puts it at x = 93.
  content_->setPosition(QPointF((width() - content_->width()) / 2, TopOffset()));
}

}  // namespace Orvanta::UI
