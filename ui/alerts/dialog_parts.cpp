/*
 * Helpers shared by the dialogs to style and place a part.
 */
#include "ui/alerts/dialog_parts.h"

#include "ui/nav/view_query.h"
#include "ui/widgets/round_rect_graphic.h"

namespace Orvanta::UI {

bool StyleRounded(QQuickItem* part, const QString& shader, double cornerArea, const QColor& color) {
  // The part itself is tried first, then the first match FindFirstItem returns; with neither,
  // nothing is styled and the result is false.
  auto* graphic = qobject_cast<Utilities::RoundRectGraphic*>(part);
  if (!graphic) {
    graphic = qobject_cast<Utilities::RoundRectGraphic*>(FindFirstItem(part, [](QQuickItem* i) {
      return qobject_cast<Utilities::RoundRectGraphic*>(i) != nullptr;
    }));
  }
  if (!graphic) return false;
  graphic->SetShader(shader);
  graphic->SetCornerArea(cornerArea);
  graphic->SetColor(color);
  return true;
}

void CenterIn(QQuickItem* box, const QSizeF& size) {
  if (!box) return;
  box->setSize(size);
  // A 520 x 320 box in an 800 x 600 parent lands at (140, 140). Without a parent only the size is
  // set.
  if (QQuickItem* p = box->parentItem())
    box->setPosition(QPointF((p->width() - size.width()) / 2, (p->height() - size.height()) / 2));
}

}  // namespace Orvanta::UI
