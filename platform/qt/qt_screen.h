#pragma once
// Metrics of the primary screen. The desktop has no insets: the safe area is zero.
#include <QMetaObject>
#include <QObject>
#include <memory>
#include <vector>

#include "core/signal/signal.h"
#include "platform/screen.h"

class QScreen;

namespace Orvanta::Platform {

class QtScreen final : public Screen {
 public:
  QtScreen();
  ~QtScreen() override;

  ScreenMetrics Metrics() const override;
  Rx::Subscription OnChanged(std::function<void(const ScreenMetrics&)> handler) override;

  static ScreenMetrics MetricsOf(const QScreen* screen);

 private:
  void Watch(QScreen* screen);
  void Notify();

  QObject context_;
  std::vector<QMetaObject::Connection> screenConnections_;
  ScreenMetrics last_;
  Signal<const ScreenMetrics&> changed_;
};

}  // namespace Orvanta::Platform
