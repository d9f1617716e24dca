#pragma once
// orvanta-calc's application: the Qt platform, the request layer and the local
// database, the window with its design canvas, the sign-in, and the navigator with the
// host page once signed in. Shared by the program and its end-to-end test.
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "core/rx/scheduler.h"
#include "core/rx/subscription.h"

namespace Orvanta::Platform {
class QtPlatform;
}
namespace Orvanta::UI {
class Navigator;
class UiContext;
}  // namespace Orvanta::UI
class QQmlApplicationEngine;

namespace Orvanta::LiverCalculate {

class CalcHost;

struct CalcAppSettings {
  std::string host;     // the study service
  std::string caFile;   // its CA certificate
  std::string account;  // phone number or account
  std::string password;
  std::string dataDirectory;  // of the local database
};

class CalcApp {
 public:
  // Throws std::runtime_error when the window cannot be made or the host is no address.
  explicit CalcApp(const CalcAppSettings& settings);
  ~CalcApp();

  // Signs in; `done` gets "" once the host page is shown, else the failure message.
  void SignIn(std::function<void(const std::string&)> done);

  QQuickWindow* Window() const { return window_; }
  QQuickItem* Container() const { return container_; }
  Rx::Scheduler& Scheduler();
  // The host page once signed in, else null.
  CalcHost* Host() const;

 private:
  CalcAppSettings settings_;
  std::unique_ptr<Platform::QtPlatform> platform_;
  std::unique_ptr<QQmlApplicationEngine> engine_;
  std::unique_ptr<UI::UiContext> context_;
  std::unique_ptr<UI::Navigator> navigator_;
  QQuickWindow* window_ = nullptr;
  QQuickItem* container_ = nullptr;
  Rx::Subscription login_;
};

}  // namespace Orvanta::LiverCalculate
