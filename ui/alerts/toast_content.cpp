#include "ui/alerts/toast_content.h"

#include "ui/alerts/dialog_parts.h"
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

double ToastContent::TopOffset() {
  return 20 + DeviceAdapter::TopInset() +
         DeviceAdapter::Scale() * double(DeviceAdapter::NavigationBarHeight);
}

void ToastContent::Start() {
  if (QQuickItem* p = parentItem()) {
    setPosition(QPointF(0, 0));
    setSize(p->size());
  }
  if (!content_) return;
  StyleRounded(content_, clipShader_, kCornerArea,
               Utilities::ColorUtil::GetColorWithHeaxStr(u"#37455C"));
  content_->setPosition(QPointF((width() - content_->width()) / 2, TopOffset()));
}

}  // namespace Orvanta::UI
