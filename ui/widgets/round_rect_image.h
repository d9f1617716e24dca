#pragma once
// The dialog-box variant: radius 16 and the fill "#303640" are fixed.
#include "ui/widgets/round_rect_graphic.h"

namespace Orvanta::UI {

class RoundRectImage : public Utilities::RoundRectGraphic {
  Q_OBJECT
  QML_ELEMENT
 public:
  static constexpr double kRadius = 16;
  static constexpr const char* kItemColor = "#303640";
  explicit RoundRectImage(QQuickItem* parent = nullptr);

 protected:
  void componentComplete() override;
};

}  // namespace Orvanta::UI
