#pragma once
// The 750-unit-wide design canvas: scaled so that its width is the window's (its
// parent's) width, and as tall as the window in those units. Every view lies in it.
#include <QQuickItem>

namespace Orvanta::UI {

class DesignCanvas : public QQuickItem {
  Q_OBJECT
  Q_PROPERTY(double unitScale READ UnitScale NOTIFY unitScaleChanged)

 public:
  explicit DesignCanvas(QQuickItem* parent = nullptr);
  // Window pixels per canvas unit.
  double UnitScale() const { return scale(); }

 signals:
  void unitScaleChanged();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 private:
  void Fit();
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace Orvanta::UI
