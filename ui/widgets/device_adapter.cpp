/*
 * Holds one process-wide record of the screen metrics and the scale factors derived from them.
 * Initialize replaces both together, and the accessors read from that record. Insets are converted
 * to canvas units on each call, while the scale factors are stored.
 */
#include "ui/widgets/device_adapter.h"

#include <algorithm>
#include <cmath>

namespace Orvanta::UI {
namespace {

struct State {
  Platform::ScreenMetrics metrics{390, 844, DeviceAdapter::kMinimumDpi, 2, {}};
  DeviceAdapter::Values values = DeviceAdapter::Compute(DeviceAdapter::kMinimumDpi);
};

// The record is built on first use, so the accessors work before Initialize with the defaults
// above.
State& Current() {
  static State state;
  return state;
}

double ToUnits(int dip) {
  const auto& m = Current().metrics;
  // On a screen 390 wide, an inset of 47 becomes 47 * 750 / 390, about 90 units.
  return m.width > 0 ? dip * kCanvasWidth / m.width : 0;
}

}  // namespace

DeviceAdapter::Values DeviceAdapter::Compute(double dpi) {
  Values v;
  // At 480 dpi the scale is 3 and the device scale 1.28; at 320 dpi they are 2 and 1, as 320 / 375
  // is below 1.
  v.scale = static_cast<int>(std::floor(dpi / 160));
  const double ds = dpi / 375;
  v.deviceScale = ds > 1 ? ds : 1;
  return v;
}

void DeviceAdapter::Initialize(const Platform::ScreenMetrics& metrics) {
  auto& s = Current();
  s.metrics = metrics;
  // Only the derived values use the raised density; Metrics() still returns the one passed in.
  s.values = Compute(std::max(metrics.dpi, kMinimumDpi));
}

const Platform::ScreenMetrics& DeviceAdapter::Metrics() {
  return Current().metrics;
}
int DeviceAdapter::Scale() {
  return Current().values.scale;
}
double DeviceAdapter::DeviceScale() {
  return Current().values.deviceScale;
}
double DeviceAdapter::TopInset() {
  return ToUnits(Current().metrics.safeArea.top);
}
double DeviceAdapter::BottomInset() {
  return ToUnits(Current().metrics.safeArea.bottom);
}

QRectF DeviceAdapter::SafeAreaFractions() {
  const auto& m = Current().metrics;
  if (m.width <= 0 || m.height <= 0) return QRectF(0, 0, 1, 1);
  const double x0 = double(m.safeArea.left) / m.width;
  const double x1 = double(m.width - m.safeArea.right) / m.width;
  // The y axis is flipped, so the bottom inset gives the lower edge: 34 of 844 is about 0.04.
  const double y0 = double(m.safeArea.bottom) / m.height;
  const double y1 = double(m.height - m.safeArea.top) / m.height;
  return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

}  // namespace Orvanta::UI
