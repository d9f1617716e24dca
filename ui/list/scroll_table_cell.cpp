/*
 * Records which row a pooled view shows, signalling only real changes, and finds a view's cell
 * among its direct children.
 */
#include "ui/list/scroll_table_cell.h"

namespace Orvanta::Common {

void ScrollTableCell::UpdatPos(int x, int y, int index) {
  if (x == _x && y == _y && index == _index) return;
  _x = x;
  _y = y;
  _index = index;
  emit positionChanged();
}

ScrollTableCell* ScrollTableCell::Of(const QQuickItem* view) {
  return view ? view->findChild<ScrollTableCell*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

}  // namespace Orvanta::Common
