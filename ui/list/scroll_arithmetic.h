#pragma once
// The arithmetic of the recycling list, in the list's own frame: a row view's vertical
// position py is 0 for the first row and -cellHeight x i for row i (upwards positive);
// `top` is the content's scroll offset (positive when scrolled towards the end,
// negative when pulled down past the start).
#include <optional>

namespace Orvanta::Common::ScrollMath {

// Rows that fit in the viewport, rounded up; 1 when that is below 2.
int Rows(double viewportHeight, double cellHeight);

struct CellPos {
  int x = 0;
  int y = 0;
  int index = 0;
  bool operator==(const CellPos&) const = default;
};
// x = ceiling((px - w / 2) / w), y = |ceiling(py / h)|, index = y.
CellPos CellFor(double px, double py, double cellWidth, double cellHeight);

// The content's bottom offset: min(top, H - h x count + top).
double ContentBottomOffset(double top, double viewportHeight, double cellHeight, int count);
// So the content is max(H, h x count) tall.
double ContentHeight(double viewportHeight, double cellHeight, int count);

// Where a pooled view moves at a scroll change (P = pool size), or nothing.
std::optional<double> Recycle(double top, double py, double cellHeight, int poolSize,
                              double contentHeight);

// The normalised vertical scroll position: 1 at the start, 0 at the end, below 0 when
// pulled up past the end. Content that fits the viewport reports 1 when pulled down
// and 0 otherwise.
double NormalizedPosition(double top, double contentHeight, double viewportHeight);

}  // namespace Orvanta::Common::ScrollMath
