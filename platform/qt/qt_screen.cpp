/*
 * Reports the primary screen's metrics and tells subscribers when they change. Watch ties the
 * signals of the current primary screen to Notify and is called again when another screen becomes
 * primary. Notify reads the metrics afresh and emits only if they differ from last_, so several
 * signals for one change give one report.
 */
#include "platform/qt/qt_screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace Orvanta::Platform {

QtScreen::QtScreen() {
  QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, &context_, [this](QScreen* s) {
    Watch(s);
    Notify();
  });
  Watch(QGuiApplication::primaryScreen());
  // The starting values are the baseline; subscribers are not called for them.
  last_ = Metrics();
}

QtScreen::~QtScreen() = default;

ScreenMetrics QtScreen::MetricsOf(const QScreen* screen) {
  ScreenMetrics metrics;
  if (!screen) return metrics;
  metrics.width = screen->size().width();
  metrics.height = screen->size().height();
  metrics.dpi = screen->physicalDotsPerInch();
  metrics.devicePixelRatio = screen->devicePixelRatio();
  return metrics;
}

ScreenMetrics QtScreen::Metrics() const {
  return MetricsOf(QGuiApplication::primaryScreen());
}

Rx::Subscription QtScreen::OnChanged(std::function<void(const ScreenMetrics&)> handler) {
  return changed_.Connect(std::move(handler));
}

void QtScreen::Watch(QScreen* screen) {
  // Without this, the former primary screen would go on triggering Notify.
  for (const auto& c : screenConnections_) QObject::disconnect(c);
  screenConnections_.clear();
  if (!screen) return;
  auto notify = [this] { Notify(); };
  screenConnections_.push_back(
      QObject::connect(screen, &QScreen::geometryChanged, &context_, notify));
  screenConnections_.push_back(
      QObject::connect(screen, &QScreen::physicalDotsPerInchChanged, &context_, notify));
  screenConnections_.push_back(
      QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, &context_, notify));
}

void QtScreen::Notify() {
  const ScreenMetrics now = Metrics();
  if (now == last_) return;
  // Stored before emitting, so a handler that leads back into Notify does not get the same metrics
  // twice.
  last_ = now;
  changed_.Emit(now);
}

}  // namespace Orvanta::Platform
