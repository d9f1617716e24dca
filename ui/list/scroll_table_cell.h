#pragma once
// Sits on each pooled row view and tells which data row it shows.
#include <QObject>
#include <QQuickItem>

namespace Orvanta::Common {

class ScrollTableCell : public QObject {
  Q_OBJECT
  Q_PROPERTY(int index READ Index NOTIFY positionChanged)
  Q_PROPERTY(int objIndex READ ObjIndex CONSTANT)

 public:
  explicit ScrollTableCell(QQuickItem* view) : QObject(view) {}

  int X() const { return _x; }
  int Y() const { return _y; }
  int Index() const { return _index; }
  int ObjIndex() const { return _objIndex; }
  void UpdatPos(int x, int y, int index);
  void SetObjIndex(int objIndex) { _objIndex = objIndex; }
  // The row view to fill.
  QQuickItem* View() const { return qobject_cast<QQuickItem*>(parent()); }

  static ScrollTableCell* Of(const QQuickItem* view);

 signals:
  void positionChanged();

 private:
  int _x = 0;
  int _y = 0;
  int _index = 0;
  int _objIndex = 0;
};

}  // namespace Orvanta::Common
