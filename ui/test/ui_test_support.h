#pragma once
// Shared fixture pieces of the UI tests: one QGuiApplication per process (offscreen in
// ctest), a UI context on virtual time, and a message handler that turns every Qt
// warning (QML warnings included) into a test failure.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/log/log.h"
#include "core/rx/virtual_scheduler.h"
#include "platform/fake/fake_back_key.h"
#include "platform/fake/fake_screen.h"
#include "ui/nav/ui_context.h"
#include "ui/qml_types.h"

namespace Orvanta::UI::Testing {

QGuiApplication& EnsureApp();

// Collects Qt messages of warning level and above; FailOnWarnings() makes each one a
// non-fatal failure at the end of the scope.
class MessageTrap {
 public:
  MessageTrap();
  ~MessageTrap();
  QStringList Take();

 private:
  QtMessageHandler previous_;
};

// Captures the diagnostic and error lines of Orvanta::Log while alive.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  std::vector<std::string> debug;
  std::vector<std::string> error;
};

// Engine + virtual scheduler + fakes + context; a root container of 750 x 1334 units.
struct UiFixture {
  UiFixture();
  ~UiFixture();
  // Inline QML (imports QtQuick and Orvanta.UI are added).
  QQmlComponent* Inline(const QString& body);
  QQuickItem* Create(const QString& body, QQuickItem* parent = nullptr);
  void Frames(int n) { scheduler.RunFrames(n); }
  void Advance(std::chrono::milliseconds ms) { scheduler.AdvanceBy(ms); }
  // Runs deferred deletions.
  static void FlushDeletes();

  Rx::VirtualScheduler scheduler;
  Platform::FakeScreen screen;
  Platform::FakeBackKey backKey;
  std::unique_ptr<QQmlEngine> engine;
  std::unique_ptr<UiContext> context;
  std::unique_ptr<QQuickItem> root;
  std::vector<std::unique_ptr<QQmlComponent>> components;
};

}  // namespace Orvanta::UI::Testing
