/*
 * Keeps a fixed-width canvas fitted to whatever item is its parent. A change of parent moves the
 * size connections to the new one and refits; later width or height changes refit again. FitInto
 * does the arithmetic without touching the item, and Fit applies its result.
 */
#include "ui/widgets/design_canvas.h"

#include <algorithm>

#include "ui/widgets/device_adapter.h"

namespace Orvanta::UI {

DesignCanvas::DesignCanvas(QQuickItem* parent) : QQuickItem(parent) {
  // FitInto's position is that of the scaled top-left corner, so scaling must leave this corner in
  // place.
  setTransformOrigin(QQuickItem::TopLeft);
  // Pages slide in from beside the column: outside it the window shows nothing of them.
  setClip(true);
  setWidth(kCanvasWidth);
}

void DesignCanvas::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickItem::itemChange(change, value);
  if (change != ItemParentHasChanged) return;
  // Without this, a former parent's resizing would still trigger Fit.
  for (auto& c : connections_) QObject::disconnect(c);
  connections_.clear();
  if (QQuickItem* p = parentItem()) {
    connections_.push_back(connect(p, &QQuickItem::widthChanged, this, &DesignCanvas::Fit));
    connections_.push_back(connect(p, &QQuickItem::heightChanged, this, &DesignCanvas::Fit));
  }
  Fit();
}

DesignCanvas::Fitting DesignCanvas::FitInto(QSizeF parent) {
  Fitting fit;
  if (parent.width() <= 0 || parent.height() <= 0) return fit;
  // A 1920 x 1080 parent gives min(2.56, 0.81) = 0.81, a column about 607 pixels wide starting
  // near x 656. A 375 x 812 parent gives 0.5 and a canvas 1624 units tall.
  fit.scale = std::min(parent.width() / kCanvasWidth, parent.height() / kCanvasMinHeight);
  fit.size = QSizeF(kCanvasWidth, parent.height() / fit.scale);
  fit.position = QPointF((parent.width() - kCanvasWidth * fit.scale) / 2, 0);
  return fit;
}

void DesignCanvas::Fit() {
  QQuickItem* p = parentItem();
  if (!p || p->width() <= 0 || p->height() <= 0) return;
  const Fitting fit = FitInto(p->size());
  setPosition(fit.position);
  setSize(fit.size);
  // Position and size are already set here, so listeners to the signal see the new placement.
  if (fit.scale != scale()) {
    setScale(fit.scale);
    emit unitScaleChanged();
  }
}

}  // namespace Orvanta::UI
