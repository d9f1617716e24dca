#pragma once
// Device scale factors and standard bar heights, computed once from the screen's
// density, and the safe-area insets in units of the 750-unit design canvas.
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QRectF>

#include "platform/screen.h"

namespace Orvanta::UI {

// Width of the design canvas; every UI size is in these units.
inline constexpr double kCanvasWidth = 750;
// The shortest canvas the pages are laid out for (a 750 x 1334 phone): a window wider
// than that shape shows the canvas as a centred column of this height.
inline constexpr double kCanvasMinHeight = 1334;

class DeviceAdapter {
 public:
  struct Values {
    int scale = 2;
    double deviceScale = 1;
  };
  // The formulas: Scale = floor(dpi / 160); DeviceScale = dpi / 375 when above 1.
  static Values Compute(double dpi);
  // Screens below this density are desktop monitors: the window there stands for a
  // phone of this density (Scale 2), else the bars would collapse to zero height.
  static constexpr double kMinimumDpi = 320;

  static int Scale();
  static double DeviceScale();
  static constexpr int NavigationBarHeight = 44;
  static constexpr int BottomBarHeight = 49;

  // Safe-area insets in canvas units (0 on the desktop).
  static double TopInset();
  static double BottomInset();
  // The safe area as fractions of the screen, origin bottom-left: left() x0, top() y0
  // (the lower edge), right() x1, bottom() y1 (the upper edge).
  static QRectF SafeAreaFractions();

  // Start-up: the metrics the values come from. Until then a phone of 320 dpi without
  // insets is assumed. Tests call it again to set other metrics.
  static void Initialize(const Platform::ScreenMetrics& metrics);
  static const Platform::ScreenMetrics& Metrics();
};

// The same values for QML ("Device" singleton of Orvanta.UI).
class DeviceInfo : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Device)
  QML_SINGLETON
  Q_PROPERTY(int scale READ scale CONSTANT)
  Q_PROPERTY(double deviceScale READ deviceScale CONSTANT)
  Q_PROPERTY(int navigationBarHeight READ navigationBarHeight CONSTANT)
  Q_PROPERTY(int bottomBarHeight READ bottomBarHeight CONSTANT)
  Q_PROPERTY(double topInset READ topInset CONSTANT)
  Q_PROPERTY(double bottomInset READ bottomInset CONSTANT)
  Q_PROPERTY(double canvasWidth READ canvasWidth CONSTANT)

 public:
  using QObject::QObject;
  int scale() const { return DeviceAdapter::Scale(); }
  double deviceScale() const { return DeviceAdapter::DeviceScale(); }
  int navigationBarHeight() const { return DeviceAdapter::NavigationBarHeight; }
  int bottomBarHeight() const { return DeviceAdapter::BottomBarHeight; }
  double topInset() const { return DeviceAdapter::TopInset(); }
  double bottomInset() const { return DeviceAdapter::BottomInset(); }
  double canvasWidth() const { return kCanvasWidth; }
};

}  // namespace Orvanta::UI
