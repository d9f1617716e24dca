#pragma once
// A colour from its "#RRGGBB" text, as the calculators' templates give their colours.
#include <QColor>
#include <QString>

#include "ui/widgets/color_util.h"

namespace Orvanta::LiverCalculate {

inline QColor Hex(const char* text, double alpha = 1) {
  QColor color = Utilities::ColorUtil::GetColorWithHeaxStr(QString::fromLatin1(text));
  if (alpha != 1) color.setAlphaF(static_cast<float>(alpha));
  return color;
}

}  // namespace Orvanta::LiverCalculate
