/*
 * Starts the whole app in its constructor and takes it down in its destructor. The platform
 * objects come first, then the process-wide services that point to them, then the QML engine, the
 * window and the launcher that shows pages in it. Optional timers save screenshots and end the
 * app. Shutdown follows the dependencies backwards, so objects that are used outlive their users.
 */
#include "app/application.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <stdexcept>

#include "account/login_status_manager.h"
#include "account/page/account_qml.h"
#include "app/route_table.h"
#include "core/log/log.h"
#include "library/page/cover_cache.h"
#include "library/page/library_qml.h"
#include "net/network_link.h"
#include "net/observable_web_request.h"
#include "platform/qt/qt_log_sink.h"
#include "store/arab.h"
#include "ui/qml_types.h"
#include "viewer/page/viewer_qml.h"

namespace Orvanta::App {

namespace {

// The index is padded to two digits so that files sort in the order taken: index 3 and name "last"
// give "03-last.png". A failure is only logged and the app goes on.
void SaveScreenshot(QQuickWindow* window, const std::string& dir, int index, const QString& name) {
  if (!window) return;
  const QString file = QStringLiteral("%1/%2-%3.png")
                           .arg(QString::fromStdString(dir))
                           .arg(index, 2, 10, QLatin1Char('0'))
                           .arg(name);
  const QImage image = window->grabWindow();
  if (image.isNull() || !image.save(file)) {
    Log::Error("screenshot failed: " + file.toStdString());
    return;
  }
  Log::Debug("screenshot: " + file.toStdString());
}

}  // namespace

Application::Application(const AppSettings& settings) {
  Platform::InstallQtLogSink();
  if (settings.debugLog) Log::SetDebugEnabled(true);
  Define::NetworkLink::SetHost(settings.host);

  platform_ = std::make_unique<Platform::QtPlatform>(
      Platform::QtPlatform::Settings{settings.caFile, "Orvanta"});
  if (!platform_->http.SetupError().empty())
    Log::Error("service CA certificate: " + platform_->http.SetupError());
  // Hands over a plain pointer into platform_, so the destructor must clear it before platform_
  // goes.
  Common::ObservableWebRequest::SetHttpClient(&platform_->http);

  UI::InstallUi(platform_->screen.Metrics());
  // QML types must be registered before a document that uses them is loaded, hence before the
  // engine and Main.qml below.
  Panel::RegisterAccountQmlTypes();
  Panel::RegisterLibraryQmlTypes();
  Panel::Component::RegisterViewerQmlTypes();
  RegisterRoutes();
  LoginStatusManager::Configure(platform_->Get());
  // Once per process: the database stays open across app instances of a test run.
  static const bool storeConfigured = [this] {
    Utilities::Arab::Configure({platform_->files.DataDirectory(), {}});
    return true;
  }();
  (void)storeConfigured;

  engine_ = std::make_unique<QQmlEngine>();
  context_ = std::make_unique<UI::UiContext>(*engine_, platform_->scheduler, &platform_->screen,
                                             &platform_->backKey);
  QQmlComponent main(engine_.get(), QUrl(QStringLiteral("qrc:/Orvanta/App/Main.qml")),
                     QQmlComponent::PreferSynchronous);
  QObject* object = main.create();
  // The cast gives null both when creation failed and when the root is not a window; deleting the
  // object covers both, since deleting null does nothing.
  window_ = qobject_cast<QQuickWindow*>(object);
  if (!window_) {
    delete object;
    throw std::runtime_error("the app window could not be made: " +
                             main.errorString().toStdString());
  }
  canvas_ = window_->findChild<QQuickItem*>(QStringLiteral("canvas"));
  QQuickItem* pages = window_->findChild<QQuickItem*>(QStringLiteral("Root"));
  if (!canvas_ || !pages) throw std::runtime_error("the app window lacks its canvas");
  context_->Touch().Attach(window_);
  platform_->scheduler.DriveFramesFrom(window_);

  launcher_ = std::make_unique<Panel::Launcher>(pages, canvas_, LoginStatusManager::Shared());
  launcher_->Start();

  if (!settings.screenshotDir.empty()) {
    const std::string dir = settings.screenshotDir;
    QDir().mkpath(QString::fromStdString(dir));
    // Start() has run before pageChanged is connected, so a page already on top is scheduled by
    // hand here.
    if (UI::IPanel* top = launcher_->navigator().TopPanel()) ScreenshotLater(dir, top->key());
    QObject::connect(launcher_.get(), &Panel::Launcher::pageChanged, window_,
                     [this, dir](const QString& key) { ScreenshotLater(dir, key); });
  }
  // Zero, the default, means the app runs until something else ends it.
  if (settings.quitAfter > 0) {
    const std::string dir = settings.screenshotDir;
    timers_.Add(
        platform_->scheduler.Schedule(std::chrono::seconds(settings.quitAfter), [this, dir] {
          if (!dir.empty()) SaveScreenshot(window_, dir, ++shots_, QStringLiteral("last"));
          QCoreApplication::quit();
        }));
  }
}

// The number is taken when the page appears, not when the picture is saved, so files are numbered
// in page order. The subscription goes into timers_, which lets the destructor cancel a pending
// shot.
void Application::ScreenshotLater(const std::string& dir, const QString& name) {
  // After the page's slide and first frames.
  const int index = ++shots_;
  timers_.Add(platform_->scheduler.Schedule(
      std::chrono::milliseconds(900),
      [this, dir, index, name] { SaveScreenshot(window_, dir, index, name); }));
}

Application::~Application() {
  // Must come first: the pending callbacks hold this and use window_, which is deleted below.
  timers_.Unsubscribe();
  launcher_.reset();
  Library::CoverCache::Shared().Clear();
  LoginStatusManager::ResetShared();
  Common::ObservableWebRequest::RemovePair(LoginStatusManager::AuthorizationHeader);
  // The scheduler takes its frames from the window, so it is detached before the window is
  // deleted.
  platform_->scheduler.DriveFramesFrom(nullptr);
  // The window was created by the engine and goes before it; context_ was built on a reference to
  // the engine, so it goes before the engine too.
  delete window_;
  context_.reset();
  engine_.reset();
  Common::ObservableWebRequest::SetHttpClient(nullptr);
  platform_.reset();
}

}  // namespace Orvanta::App
