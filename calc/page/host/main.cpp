// orvanta-calc: the clinical calculators on their own. Signs in to the study service,
// lists the user's liver and orthopaedic studies and the sample study, and shows the
// chosen study's panel: the liver volume calculator or the prosthesis parameters.
// With --screenshots DIR it walks through the panels, writes one PNG per state and ends.
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "account/login_request.h"
#include "calc/page/calc_host.h"
#include "calc/page/calc_qml.h"
#include "calc/page/formula_item_script.h"
#include "calc/page/liver_calculate_pop_view.h"
#include "calc/page/liver_calculate_view.h"
#include "calc/page/orthopedics_info.h"
#include "core/log/log.h"
#include "net/network_link.h"
#include "net/observable_web_request.h"
#include "net/records/user_login_info.h"
#include "net/service_call.h"
#include "platform/qt/qt_log_sink.h"
#include "platform/qt/qt_platform.h"
#include "store/arab.h"
#include "ui/alerts/alert_util.h"
#include "ui/nav/navigator.h"
#include "ui/nav/ui_context.h"
#include "ui/qml_types.h"

namespace {

using namespace Orvanta;
using LiverCalculate::CalcHost;
using LiverCalculate::LiverCalculateView;

QString Env(const char* name, const QString& fallback) {
  const QByteArray value = qgetenv(name);
  return value.isEmpty() ? fallback : QString::fromLocal8Bit(value);
}

struct Step {
  const char* name;  // empty: no screenshot after this step
  std::function<void()> action;
  int waitMs = 1500;
};

template <class T>
T* FindIn(QQuickItem* root) {
  for (T* item : root->findChildren<T*>())
    if (item->isVisible()) return item;
  return nullptr;
}

int StudyOf(CalcHost* host, int type, int surgery, bool sample) {
  const auto& studies = host->Studies();
  for (size_t i = 0; i < studies.size(); ++i) {
    const auto& s = studies[i];
    const bool isSample = s.isdefault == 1;
    if (s.studyType != type || isSample != sample) continue;
    const std::string name = s.displayName.value_or("");
    if (type == CalcHost::kOrthopaedicStudy &&
        (surgery == 0) != (name.find("髋") != std::string::npos))
      continue;
    return static_cast<int>(i);
  }
  return -1;
}

std::vector<Step> Script(UI::Navigator& nav, QQuickItem* container) {
  auto host = [&nav] { return dynamic_cast<CalcHost*>(nav.TopPanel()); };
  auto liver = [host] { return host() ? host()->LiverPanel() : nullptr; };
  auto type = [liver](Define::LiverParameter p, const char* text) {
    if (QQuickItem* input = liver() ? liver()->InputField(p) : nullptr)
      input->setProperty("text", QString::fromUtf8(text));
  };
  auto closePops = [container] {
    for (auto* pop : container->findChildren<LiverCalculate::LiverCalculateTypePop*>())
      Utilities::AlertUtil::Destroy(pop);
    for (auto* pop : container->findChildren<LiverCalculate::FormulaManagePop*>())
      Utilities::AlertUtil::Destroy(pop);
  };
  return {
      {"", [host] { host()->openStudy(StudyOf(host(), 2, 0, false)); }},
      {"01-liver-calculator",
       [liver, type] {
         type(Define::LiverParameter::Height, "170");
         type(Define::LiverParameter::Weight, "65");
         liver()->OnClickCalculateBtn();
       }},
      {"02-type-picker", [liver] { liver()->ShowChooseTypePOP(); }},
      {"03-formula-list-rlvslv",
       [liver, closePops] {
         closePops();
         liver()->setCalculateType(Define::LiverVolumeCalculateType::RLVSLV);
       }},
      {"04-formula-manage",
       [liver] {
         liver()->ShowFormulaMangePOP(
             QStringLiteral("RLV/(706.2*(0.007184*体重^0.425*身高^0.725)+2.4)*100"), 0);
       }},
      {"05-formula-error",
       [liver, closePops] {
         closePops();
         liver()->OnClickCalculateBtn();
       },
       300},
      {"", [host] { host()->openStudy(StudyOf(host(), 2, 0, true)); }},
      {"06-sample-read-only", [] {}},
      {"", [host] { host()->openStudy(StudyOf(host(), 5, 0, false)); }},
      {"07-hip-prostheses", [] {}},
      {"08-hip-parameters",
       [host] {
         if (auto* p = host()->OrthoPanel()) p->ShowParameterTab();
       }},
      {"", [host] { host()->openStudy(StudyOf(host(), 5, 1, false)); }},
      {"09-knee-prostheses", [] {}},
      {"10-knee-parameters",
       [host] {
         if (auto* p = host()->OrthoPanel()) p->ShowParameterTab();
       }},
  };
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QGuiApplication::setOrganizationName(QStringLiteral("Orvanta"));
  QGuiApplication::setApplicationName(QStringLiteral("orvanta-calc"));
  QCommandLineParser parser;
  parser.setApplicationDescription("The clinical calculators of Orvanta for the demo studies.");
  parser.addHelpOption();
  const QString home = QDir::homePath();
  QCommandLineOption hostOption("host", "The study service (ORVANTA_HOST).", "url",
                                Env("ORVANTA_HOST", "https://127.0.0.1:8443/"));
  QCommandLineOption caOption(
      "ca-file", "CA certificate of the service (ORVANTA_CA_FILE).", "path",
      Env("ORVANTA_CA_FILE", home + "/.local/share/orvanta-demo-server/tls/ca.pem"));
  QCommandLineOption accountOption("account", "Phone number or account.", "account", "13800000001");
  QCommandLineOption passwordOption("password", "Password (ORVANTA_PASSWORD).", "password",
                                    Env("ORVANTA_PASSWORD", "demo1234"));
  QCommandLineOption dataOption("data", "Directory of the local database.", "dir");
  QCommandLineOption shots("screenshots", "Write one PNG per state into <dir> and exit.", "dir");
  parser.addOptions({hostOption, caOption, accountOption, passwordOption, dataOption, shots});
  parser.process(app);

  Platform::InstallQtLogSink();
  try {
    Define::NetworkLink::SetHost(parser.value(hostOption).toStdString());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "orvanta-calc: %s\n", error.what());
    return 2;
  }
  Platform::QtPlatform platform(
      Platform::QtPlatform::Settings{parser.value(caOption).toStdString(), "Orvanta"});
  Common::ObservableWebRequest::SetHttpClient(&platform.http);
  QString data = parser.value(dataOption);
  if (data.isEmpty()) data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  QDir().mkpath(data);
  Utilities::Arab::Configure({data.toStdString(), ""});

  UI::InstallUi(platform.screen.Metrics());
  LiverCalculate::RegisterCalcQmlTypes();
  LiverCalculate::RegisterCalcRoutes();

  QQmlApplicationEngine engine;
  UI::UiContext context(engine, platform.scheduler, &platform.screen, &platform.backKey);
  engine.load(QUrl(QStringLiteral("qrc:/Orvanta/Calc/Main.qml")));
  auto* window = engine.rootObjects().isEmpty()
                     ? nullptr
                     : qobject_cast<QQuickWindow*>(engine.rootObjects().front());
  QQuickItem* container =
      window ? window->findChild<QQuickItem*>(QStringLiteral("container")) : nullptr;
  if (!container) {
    std::fprintf(stderr, "orvanta-calc: the main view did not load\n");
    return 1;
  }
  context.Touch().Attach(window);
  platform.scheduler.DriveFramesFrom(window);

  std::unique_ptr<UI::Navigator> navigator;
  const QString dir = parser.value(shots);
  std::vector<Step> steps;
  size_t next = 0;
  std::function<void()> run;
  Rx::SerialSubscription pending;
  run = [&] {
    if (next >= steps.size()) {
      QGuiApplication::quit();
      return;
    }
    const Step& step = steps[next++];
    step.action();
    const auto wait = std::chrono::milliseconds(step.name[0] ? step.waitMs : 1500);
    pending.Set(platform.scheduler.Schedule(wait, [&, name = QString::fromLatin1(step.name)] {
      if (!name.isEmpty()) {
        const QImage frame = window->grabWindow();
        const QString file = dir + "/" + name + ".png";
        if (frame.isNull() || !frame.save(file)) {
          std::fprintf(stderr, "orvanta-calc: could not write %s\n", qPrintable(file));
          QGuiApplication::exit(2);
          return;
        }
        std::printf("%s\n", qPrintable(file));
        std::fflush(stdout);
      }
      run();
    }));
  };

  const std::string body =
      Panel::LoginBody(parser.value(accountOption).toStdString(),
                       parser.value(passwordOption).toStdString(), platform.device.MacAddress());
  Rx::Subscription login =
      Define::ServicePostJson<DOs::UserLoginInfo>(Define::NetworkLink::Login(), body,
                                                  platform.scheduler)
          .Subscribe([&](const Define::ObservableResponse<DOs::UserLoginInfo>& r) {
            if (!r.IsSuccess() || !r.data || !r.data->id) {
              std::fprintf(stderr, "orvanta-calc: sign-in failed: %s\n", r.message.c_str());
              QGuiApplication::exit(3);
              return;
            }
            Common::ObservableWebRequest::AddPair({"Authorization", r.data->token()});
            CalcHost::SetUser(*r.data->id);
            navigator =
                std::make_unique<UI::Navigator>(QStringLiteral("CalcHost"), container, &context);
            if (dir.isEmpty()) return;
            QDir().mkpath(dir);
            steps = Script(*navigator, container);
            pending.Set(
                platform.scheduler.Schedule(std::chrono::milliseconds(2000), [&] { run(); }));
          });
  const int code = app.exec();
  pending.Unsubscribe();
  navigator.reset();
  Common::ObservableWebRequest::RemovePair("Authorization");
  platform.scheduler.DriveFramesFrom(nullptr);
  Common::ObservableWebRequest::SetHttpClient(nullptr);
  return code;
}
