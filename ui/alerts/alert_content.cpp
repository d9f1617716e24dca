/*
 * Sizes, centres and colours the parts of the dialogs. Each Start reads the part pointers as they
 * are at that moment, so the template must have assigned them first. Box sizes grow with
 * DeviceScale: at 2, the 520 x 320 alert becomes 1040 x 640.
 */
#include "ui/alerts/alert_content.h"

#include <algorithm>

#include "ui/alerts/dialog_parts.h"
#include "ui/widgets/color_util.h"
#include "ui/widgets/device_adapter.h"

namespace Orvanta::UI {
namespace {

constexpr double kCorner = 16;

QColor Html(const char16_t* text) {
  return Utilities::ColorUtil::GetColorWithHeaxStr(text);
}

// Copies the parent's size once and does not bind to it, so the parent should have its size before
// Start. Without a parent nothing changes.
void CoverParent(QQuickItem* item) {
  if (QQuickItem* p = item->parentItem()) {
    item->setPosition(QPointF(0, 0));
    item->setSize(p->size());
  }
}

}  // namespace

void AlertContent::Start() {
  // Comes before CenterIn, which reads the size of the box's parent.
  CoverParent(this);
  const double s = DeviceAdapter::DeviceScale();
  CenterIn(contentBack_, QSizeF(520 * s, 320 * s));
  StyleRounded(contentBack_, clipShader_, kCorner, Html(u"#303640"));
  StyleRounded(comfirmBtn_, clipShader_, kCorner, Html(u"#04856F"));
  StyleRounded(cancelBtn_, clipShader_, kCorner, Html(u"#434B59"));
}

void ProgressAlertContent::Start() {
  CoverParent(this);
  const double s = DeviceAdapter::DeviceScale();
  CenterIn(contentObject_, QSizeF(520 * s, 330 * s));
  StyleRounded(contentObject_, clipShader_, kCorner, Html(u"#303640"));
  StyleRounded(cancelObject_, clipShader_, kCorner, Html(u"#434B59"));
  StyleRounded(progressBack_, clipShader_, kCorner, Html(u"#232830"));
  StyleRounded(progressValue_, clipShader_, kCorner, Html(u"#04856F"));
}

void ProgressAlertContent::SetProgress(double share) {
  if (!progressBack_ || !progressValue_) return;
  // A share of 0.25 on a 400 wide track gives 100; 1.5 is clamped to the full 400.
  progressValue_->setWidth(progressBack_->width() * std::clamp(share, 0.0, 1.0));
}

}  // namespace Orvanta::UI

namespace Orvanta::Utilities {

// UI::CoverParent and the other helpers sit in an unnamed namespace inside UI, so they can be
// reached from here but not from other sources.
void DownLoadShare::Start() {
  UI::CoverParent(this);
  UI::StyleRounded(imgBack_, clipShader_, UI::kCorner, UI::Html(u"#2B313A"));
  UI::StyleRounded(downLoadBtn_, clipShader_, UI::kCorner, UI::Html(u"#04856F"));
}

}  // namespace Orvanta::Utilities
