#pragma once
// A page panel as an ignored area of the model manipulator: its rectangle on the
// SceneView (engine pixels, origin bottom left) while it is visible.
#include <QPointer>
#include <QQuickItem>

#include "viewer/model_manipulator.h"

namespace Orvanta::Panel::Component {

class ItemScreenArea : public ScreenArea {
 public:
  ItemScreenArea(QQuickItem* panel, QQuickItem* sceneView) : panel_(panel), view_(sceneView) {}
  bool ContainsScreenPoint(const Engine::Vec2& point) const override;

 private:
  QPointer<QQuickItem> panel_;
  QPointer<QQuickItem> view_;
};

}  // namespace Orvanta::Panel::Component
