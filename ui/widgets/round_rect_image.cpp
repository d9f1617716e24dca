#include "ui/widgets/round_rect_image.h"

#include "ui/widgets/color_util.h"

namespace Orvanta::UI {

RoundRectImage::RoundRectImage(QQuickItem* parent) : RoundRectGraphic(parent) {}

void RoundRectImage::componentComplete() {
  RoundRectGraphic::componentComplete();
  SetCornerArea(kRadius);
  SetColor(Utilities::ColorUtil::GetColorWithHeaxStr(u"#303640"));
  // Also under its own name: the dialog shaders read "_ItemColor".
  Write("_ItemColor", Utilities::ColorUtil::GetColorWithHeaxStr(u"#303640"));
}

}  // namespace Orvanta::UI
