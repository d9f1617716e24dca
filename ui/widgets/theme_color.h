#pragma once
// Theme constants and the colours that recur across pages.
#include <QColor>

namespace Orvanta::Define {

struct ThemeColor {
  static QColor PrimaryColor() { return QColor::fromRgbF(0.388f, 1.0f, 0.894f, 1.0f); }
  static QColor DisableColor() { return QColor::fromRgbF(0.549f, 0.569f, 0.596f, 1.0f); }

  // HTML notation, as the views use them.
  static constexpr const char* Theme = "#04856F";  // step/confirm, highlights
  static constexpr const char* RestingUnderline = "#BDC4CE";
  static constexpr const char* NavigationTitle = "#C9D3E6";
  static constexpr const char* Link = "#63FFE4";  // links, selected filters
  static constexpr const char* DialogBox = "#303640";
  static constexpr const char* CancelButton = "#434B59";
  static constexpr const char* ToastBox = "#37455C";
};

struct CommonUISize {
  static constexpr float ButtonWidth = 60;
};

}  // namespace Orvanta::Define
