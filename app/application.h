#pragma once
// The running app: the Qt platform services, the request layer pointed at the service,
// the UI framework, the route table, the window with its design canvas, the session
// and the start-up component. Create it after the QGuiApplication; destroying it ends
// the session and closes the window (the app can be made again in the same process).
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <memory>
#include <string>

#include "account/page/launcher.h"
#include "app/app_settings.h"
#include "core/rx/subscription.h"
#include "platform/qt/qt_platform.h"
#include "ui/nav/ui_context.h"

namespace Orvanta::App {

class Application {
 public:
  // Throws std::invalid_argument for a host that is not an absolute http(s) address,
  // std::runtime_error when the window cannot be made.
  explicit Application(const AppSettings& settings);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  QQuickWindow* Window() const { return window_; }
  QQuickItem* Canvas() const { return canvas_; }
  Panel::Launcher& Launcher() { return *launcher_; }
  Platform::QtPlatform& Services() { return *platform_; }
  // Empty when the CA file was applied.
  const std::string& SetupError() const { return platform_->http.SetupError(); }

 private:
  std::unique_ptr<Platform::QtPlatform> platform_;
  std::unique_ptr<QQmlEngine> engine_;
  std::unique_ptr<UI::UiContext> context_;
  QQuickWindow* window_ = nullptr;
  QQuickItem* canvas_ = nullptr;
  std::unique_ptr<Panel::Launcher> launcher_;
  Rx::CompositeSubscription timers_;
  int shots_ = 0;

  void ScreenshotLater(const std::string& dir, const QString& name);
};

}  // namespace Orvanta::App
