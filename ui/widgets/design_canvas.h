#pragma once
// The 750-unit-wide design canvas. It is scaled to fit its parent (the window) both
// ways: by the width while the window is at least phone-shaped, by the height when it is
// wider than that, where the canvas becomes a column centred on the window (the rest
// shows the window's own colour). It is never cut at the bottom: it is as tall as the
// window in its units, and at least kCanvasMinHeight. Every view lies in it.
#include <QtQml/qqmlregistration.h>
#include <QQuickItem>

namespace Orvanta::UI {

class DesignCanvas : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double unitScale READ UnitScale NOTIFY unitScaleChanged)

 public:
  explicit DesignCanvas(QQuickItem* parent = nullptr);
  // Window pixels per canvas unit.
  double UnitScale() const { return scale(); }

  // The canvas's scale and placement in a parent of this size (pixels).
  struct Fitting {
    double scale = 1;
    QPointF position;
    QSizeF size;  // in canvas units
  };
  static Fitting FitInto(QSizeF parent);

 signals:
  void unitScaleChanged();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 private:
  void Fit();
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace Orvanta::UI
