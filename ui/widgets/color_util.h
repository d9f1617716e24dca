#pragma once
// HTML colour notation as the views write it: "#RRGGBB", "#RRGGBBAA" and the short
// forms "#RGB", "#RGBA". Alpha comes last, unlike QColor's own "#AARRGGBB".
#include <QColor>
#include <QString>
#include <QStringView>

namespace Orvanta::Utilities {

class ColorUtil {
 public:
  // (0, 0, 0, 0) when the text does not parse.
  static QColor GetColorWithHeaxStr(QStringView str);
  // Squared RGBA distance below 1e-10.
  static bool Equal(const QColor& a, const QColor& b);
  // "RGBA(0.100, 0.200, 0.300, 1.000)", the form of the diagnostic lines.
  static QString ToText(const QColor& color);
};

}  // namespace Orvanta::Utilities
