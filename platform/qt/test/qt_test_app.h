#pragma once
// One QGuiApplication per test process (created on first use) and event-loop waits.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <functional>

namespace Orvanta::Platform::Testing {

inline QGuiApplication& EnsureApp() {
  static int argc = 1;
  static char name[] = "orvanta_platform_qt_test";
  static char* argv[] = {name, nullptr};
  // Left alive to the end of the process; destroying it among static destructors
  // would race Qt's own clean-up.
  static auto* app = new QGuiApplication(argc, argv);
  return *app;
}

// Runs the event loop until `done` holds or `timeoutMs` passed; returns `done()`.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
  if (done()) return true;
  QEventLoop loop;
  QTimer poll;
  QElapsedTimer clock;
  clock.start();
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done() || clock.elapsed() > timeoutMs) loop.quit();
  });
  poll.start(1);
  loop.exec();
  return done();
}

// Runs the event loop for `ms` milliseconds.
inline void Spin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace Orvanta::Platform::Testing
