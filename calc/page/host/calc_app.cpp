/*
 * Builds the application in layers, from platform and request layer to QML engine, context and
 * window, and takes them down in a fixed order. SignIn then stores the credentials of the session
 * and creates the navigator, whose first page is CalcHost. Several layers hold plain pointers into
 * platform_, so it is created first and released last.
 */
#include "calc/page/host/calc_app.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <stdexcept>

#include "account/login_request.h"
#include "calc/page/calc_host.h"
#include "calc/page/calc_qml.h"
#include "net/network_link.h"
#include "net/observable_web_request.h"
#include "net/records/user_login_info.h"
#include "net/service_call.h"
#include "platform/qt/qt_log_sink.h"
#include "platform/qt/qt_platform.h"
#include "store/arab.h"
#include "ui/nav/navigator.h"
#include "ui/nav/ui_context.h"
#include "ui/qml_types.h"

namespace Orvanta::LiverCalculate {

CalcApp::CalcApp(const CalcAppSettings& settings) : settings_(settings) {
  Platform::InstallQtLogSink();
  Define::NetworkLink::SetHost(settings.host);
  platform_ = std::make_unique<Platform::QtPlatform>(
      Platform::QtPlatform::Settings{settings.caFile, "Orvanta"});
  // The request layer only borrows this client, which is why the destructor sets it back to null
  // before platform_ goes.
  Common::ObservableWebRequest::SetHttpClient(&platform_->http);
  // Creates missing parent directories too, and an existing directory is no error.
  QDir().mkpath(QString::fromStdString(settings.dataDirectory));
  Utilities::Arab::Configure({settings.dataDirectory, ""});

  UI::InstallUi(platform_->screen.Metrics());
  RegisterCalcQmlTypes();
  RegisterCalcRoutes();

  engine_ = std::make_unique<QQmlApplicationEngine>();
  context_ = std::make_unique<UI::UiContext>(*engine_, platform_->scheduler, &platform_->screen,
                                             &platform_->backKey);
  engine_->load(QUrl(QStringLiteral("qrc:/Orvanta/Calc/Main.qml")));
  // A QML load failure shows as an empty root list, not as an exception.
  window_ = engine_->rootObjects().isEmpty()
                ? nullptr
                : qobject_cast<QQuickWindow*>(engine_->rootObjects().front());
  container_ = window_ ? window_->findChild<QQuickItem*>(QStringLiteral("container")) : nullptr;
  // Also reached when the root is no window or has no descendant item named "container"; the
  // navigator needs that item as its parent.
  if (!container_) throw std::runtime_error("the main view did not load");
  context_->Touch().Attach(window_);
  platform_->scheduler.DriveFramesFrom(window_);
}

// Unsubscribing comes first because the sign-in callback holds a plain this. The pages go next,
// then frame driving stops before the engine destroys the window. The engine is reset ahead of the
// context by hand: member order alone would destroy the context first.
CalcApp::~CalcApp() {
  login_.Unsubscribe();
  navigator_.reset();
  Common::ObservableWebRequest::RemovePair("Authorization");
  platform_->scheduler.DriveFramesFrom(nullptr);
  engine_.reset();
  context_.reset();
  Common::ObservableWebRequest::SetHttpClient(nullptr);
  platform_.reset();
}

Rx::Scheduler& CalcApp::Scheduler() {
  return platform_->scheduler;
}

CalcHost* CalcApp::Host() const {
  // Null before sign-in, and also when the top panel is of another class.
  return navigator_ ? dynamic_cast<CalcHost*>(navigator_->TopPanel()) : nullptr;
}

void CalcApp::SignIn(std::function<void(const std::string&)> done) {
  // The body carries the password digest: it goes nowhere but the request.
  const std::string body =
      Panel::LoginBody(settings_.account, settings_.password, platform_->device.MacAddress());
  login_ = Define::ServicePostJson<DOs::UserLoginInfo>(Define::NetworkLink::Login(), body,
                                                       platform_->scheduler)
               .Subscribe([this, done](const Define::ObservableResponse<DOs::UserLoginInfo>& r) {
                 // An answer without a user id counts as failed even if marked successful, since
                 // the study list cannot be asked for without it. The fallback text keeps the
                 // message from being empty, which would mean success.
                 if (!r.IsSuccess() || !r.data || !r.data->id) {
                   done(r.message.empty() ? std::string("登录失败") : r.message);
                   return;
                 }
                 // Header and user id must be in place before the navigator is made, because the
                 // host page requests its studies with both as soon as it starts.
                 Common::ObservableWebRequest::AddPair({"Authorization", r.data->token()});
                 CalcHost::SetUser(*r.data->id);
                 navigator_ = std::make_unique<UI::Navigator>(QStringLiteral("CalcHost"),
                                                              container_, context_.get());
                 done("");
               });
}

}  // namespace Orvanta::LiverCalculate
