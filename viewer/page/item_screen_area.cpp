#include "viewer/page/item_screen_area.h"

namespace Orvanta::Panel::Component {

bool ItemScreenArea::ContainsScreenPoint(const Engine::Vec2& point) const {
  if (!panel_ || !view_ || !panel_->isVisible() || panel_->opacity() <= 0) return false;
  // Engine pixels are the view's item pixels with y from the bottom.
  const QPointF inView(point.x, view_->height() - point.y);
  const QPointF local = panel_->mapFromItem(view_, inView);
  return panel_->contains(local);
}

}  // namespace Orvanta::Panel::Component
