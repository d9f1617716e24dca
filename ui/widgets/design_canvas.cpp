#include "ui/widgets/design_canvas.h"

#include "ui/widgets/device_adapter.h"

namespace Orvanta::UI {

DesignCanvas::DesignCanvas(QQuickItem* parent) : QQuickItem(parent) {
  setTransformOrigin(QQuickItem::TopLeft);
  setWidth(kCanvasWidth);
}

void DesignCanvas::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickItem::itemChange(change, value);
  if (change != ItemParentHasChanged) return;
  for (auto& c : connections_) QObject::disconnect(c);
  connections_.clear();
  if (QQuickItem* p = parentItem()) {
    connections_.push_back(connect(p, &QQuickItem::widthChanged, this, &DesignCanvas::Fit));
    connections_.push_back(connect(p, &QQuickItem::heightChanged, this, &DesignCanvas::Fit));
  }
  Fit();
}

void DesignCanvas::Fit() {
  QQuickItem* p = parentItem();
  if (!p || p->width() <= 0) return;
  const double s = p->width() / kCanvasWidth;
  setPosition(QPointF(0, 0));
  setSize(QSizeF(kCanvasWidth, p->height() / s));
  if (s != scale()) {
    setScale(s);
    emit unitScaleChanged();
  }
}

}  // namespace Orvanta::UI
