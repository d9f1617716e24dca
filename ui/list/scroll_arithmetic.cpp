/*
 * Stateless arithmetic for a vertical list that shows many rows with a fixed pool of cells. Cell
 * positions start at 0 and grow more negative further down, while the scroll offset top grows as
 * the list moves on.
 */
#include "ui/list/scroll_arithmetic.h"

#include <algorithm>
#include <cmath>

namespace Orvanta::Common::ScrollMath {

int Rows(double viewportHeight, double cellHeight) {
  if (cellHeight <= 0) return 1;
  // A viewport of 1000 with cells of 300 gives 4, counting the partly visible row.
  const int rows = static_cast<int>(std::ceil(viewportHeight / cellHeight));
  return rows < 2 ? 1 : rows;
}

CellPos CellFor(double px, double py, double cellWidth, double cellHeight) {
  CellPos pos;
  pos.x = cellWidth > 0 ? static_cast<int>(std::ceil((px - cellWidth * 0.5) / cellWidth)) : 0;
  // With cells of 100, a py of -250 gives ceil(-2.5) = -2, so row 2.
  pos.y = cellHeight > 0 ? std::abs(static_cast<int>(std::ceil(py / cellHeight))) : 0;
  pos.index = pos.y;
  return pos;
}

double ContentBottomOffset(double top, double viewportHeight, double cellHeight, int count) {
  return std::min(top, viewportHeight - cellHeight * count + top);
}

// Never less than the viewport: with 500 and cells of 100, 8 rows give 800 and 3 rows give 500.
double ContentHeight(double viewportHeight, double cellHeight, int count) {
  const double top = 0;
  return viewportHeight + top - ContentBottomOffset(top, viewportHeight, cellHeight, count);
}

// Moves a cell by a whole pool length once it has left the view, or gives nullopt to leave it.
// With cells of 100, a pool of 6, content of 2000 and top 250, a cell at -100 has a = 150 and goes
// to -700. The bounds keep cells from passing either end of the content.
std::optional<double> Recycle(double top, double py, double cellHeight, int poolSize,
                              double contentHeight) {
  const double a = top + py;
  if (a > cellHeight) {
    const double candidate = py - cellHeight * poolSize;
    if (candidate > -contentHeight) return candidate;
  } else if (a < cellHeight - cellHeight * poolSize) {
    const double candidate = py + cellHeight * poolSize;
    if (candidate <= 0) return candidate;
  }
  return std::nullopt;
}

double NormalizedPosition(double top, double contentHeight, double viewportHeight) {
  // Content that fits would make the divisor below zero or negative. Otherwise 1 is the start and
  // 0 the end: content 2000, viewport 500 and top 750 give 0.5.
  if (contentHeight <= viewportHeight) return top < 0 ? 1 : 0;
  return 1 - top / (contentHeight - viewportHeight);
}

}  // namespace Orvanta::Common::ScrollMath
