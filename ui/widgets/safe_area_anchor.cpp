/*
 * Fits the item to the screen's safe area inside its parent. Anchors works out the rectangle as
 * fractions with y pointing up, and Apply turns it into the parent's pixels with y pointing down.
 * Apply runs on completion, on a change of parent and whenever the parent's width or height
 * changes.
 */
#include "ui/widgets/safe_area_anchor.h"

#include "ui/widgets/device_adapter.h"

namespace Orvanta::UI {

SafeAreaAnchor::SafeAreaAnchor(QQuickItem* parent) : QQuickItem(parent) {}

QRectF SafeAreaAnchor::Anchors() const {
  const QRectF s = DeviceAdapter::SafeAreaFractions();  // x0, y0 (bottom), x1, y1 (top)
  const auto& m = DeviceAdapter::Metrics();
  // Bar heights are canvas units; as shares of the screen height.
  const double unit = (m.width > 0 && m.height > 0) ? (m.width / kCanvasWidth) / m.height : 0;
  // QRectF calls the larger y bottom(), which is the upper edge here, so the two names cross.
  double top = s.bottom();
  double bottom = s.top();
  if (HasNavgationBar)
    top -= DeviceAdapter::Scale() * double(DeviceAdapter::NavigationBarHeight) * unit;
  if (HasBottomTabbar)
    bottom += DeviceAdapter::Scale() * double(DeviceAdapter::BottomBarHeight) * unit;
  return QRectF(QPointF(s.left(), bottom), QPointF(s.right(), top));
}

void SafeAreaAnchor::componentComplete() {
  QQuickItem::componentComplete();
  Apply();
}

void SafeAreaAnchor::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickItem::itemChange(change, value);
  if (change != ItemParentHasChanged) return;
  // Without this, a former parent's size changes would still call Apply.
  for (auto& c : connections_) QObject::disconnect(c);
  connections_.clear();
  if (QQuickItem* p = parentItem()) {
    connections_.push_back(connect(p, &QQuickItem::widthChanged, this, &SafeAreaAnchor::Apply));
    connections_.push_back(connect(p, &QQuickItem::heightChanged, this, &SafeAreaAnchor::Apply));
  }
  Apply();
}

void SafeAreaAnchor::Apply() {
  QQuickItem* p = parentItem();
  if (!p) return;
  const QRectF a = Anchors();
  const double w = p->width();
  const double h = p->height();
  // With an upper edge of 0.95 and a parent 1000 high, y is 50.
  setPosition(QPointF(a.left() * w, (1 - a.bottom()) * h));
  setSize(QSizeF((a.right() - a.left()) * w, (a.bottom() - a.top()) * h));
}

}  // namespace Orvanta::UI
