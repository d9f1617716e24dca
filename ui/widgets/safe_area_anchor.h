#pragma once
// Lays its node over the screen's safe area within its parent, less the navigation bar
// and the bottom tab bar where the view has them.
#include <QtQml/qqmlregistration.h>
#include <QQuickItem>

namespace Orvanta::UI {

class SafeAreaAnchor : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool hasNavgationBar MEMBER HasNavgationBar NOTIFY anchorsChanged)
  Q_PROPERTY(bool hasBottomTabbar MEMBER HasBottomTabbar NOTIFY anchorsChanged)

 public:
  explicit SafeAreaAnchor(QQuickItem* parent = nullptr);
  bool HasNavgationBar = false;
  bool HasBottomTabbar = false;
  // The anchors, as shares of the parent from its lower-left corner: left() x0, top() y0
  // (the lower edge), right() x1, bottom() y1 (the upper edge).
  QRectF Anchors() const;

 signals:
  void anchorsChanged();

 protected:
  void componentComplete() override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 private:
  void Apply();
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace Orvanta::UI
