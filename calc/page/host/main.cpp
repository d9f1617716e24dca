// orvanta-calc: the clinical calculators on their own. Signs in to the study service,
// lists the user's liver and orthopaedic studies and the sample study, and shows the
// chosen study's panel: the liver volume calculator or the prosthesis parameters.
// With --screenshots DIR it walks through the panels, writes one PNG per state and ends.
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "calc/page/calc_host.h"
#include "calc/page/formula_item_script.h"
#include "calc/page/host/calc_app.h"
#include "calc/page/liver_calculate_pop_view.h"
#include "calc/page/liver_calculate_view.h"
#include "calc/page/orthopedics_info.h"
#include "ui/alerts/alert_util.h"
#include "ui/nav/screenshot_walk.h"

namespace {

using namespace Orvanta;
using LiverCalculate::CalcHost;
using LiverCalculate::LiverCalculateView;

// A variable set to an empty string is treated like one that is not set.
QString Env(const char* name, const QString& fallback) {
  const QByteArray value = qgetenv(name);
  return value.isEmpty() ? fallback : QString::fromLocal8Bit(value);
}

using Step = UI::ScreenshotStep;

template <class T>
T* FindIn(QQuickItem* root) {
  for (T* item : root->findChildren<T*>())
    if (item->isVisible()) return item;
  return nullptr;
}

// Finds the first study of the given type and sample state, or -1. For orthopaedic studies the
// kind is told by the display name: surgery 0 wants "髋" in it, any other value wants it absent.
// With surgery 1, a name containing it makes the test false != true, so that study is skipped.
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

// The steps keep a reference to calc and run long after this function returns, so calc must
// outlive the walk.
std::vector<Step> Script(LiverCalculate::CalcApp& calc) {
  QQuickItem* container = calc.Container();
  // Looked up again at each step, since opening a study replaces the panel and a pointer taken now
  // would go stale. The steps use the host without a null test, so they may run only after a
  // successful sign-in.
  auto host = [&calc] { return calc.Host(); };
  auto liver = [host] { return host() ? host()->LiverPanel() : nullptr; };
  auto type = [liver](Define::LiverParameter p, const char* text) {
    // Does nothing when no liver panel is open or the panel has no field for this figure.
    if (QQuickItem* input = liver() ? liver()->InputField(p) : nullptr)
      input->setProperty("text", QString::fromUtf8(text));
  };
  // Searches the whole subtree by type, so it works without knowing which pop-up the previous step
  // left open.
  auto closePops = [container] {
    for (auto* pop : container->findChildren<LiverCalculate::LiverCalculateTypePop*>())
      Utilities::AlertUtil::Destroy(pop);
    for (auto* pop : container->findChildren<LiverCalculate::FormulaManagePop*>())
      Utilities::AlertUtil::Destroy(pop);
  };
  // Unnamed steps only switch the study, and the named step after them works on the new panel or
  // does nothing. The split gives the panel time to fill, as openStudy returns before the service
  // has answered.
  return {
      {"", [host] { host()->openStudy(StudyOf(host(), 2, 0, false)); }},
      {"01-liver-calculator",
       [liver, type] {
         // Both figures lie within the table's upper bounds of 300 cm and 1000 kg.
         type(Define::LiverParameter::Height, "170");
         type(Define::LiverParameter::Weight, "65");
         liver()->OnClickCalculateBtn();
       }},
      {"02-type-picker", [liver] { liver()->ShowChooseTypePOP(); }},
      {"03-formula-list-rlvslv",
       [liver, closePops] {
         // The type picker of the step before would otherwise still cover the list.
         closePops();
         liver()->setCalculateType(Define::LiverVolumeCalculateType::RLVSLV);
       }},
      {"04-formula-manage",
       [liver] {
         // With 65 kg and 170 cm the surface term is about 1.7536, so the divisor is 706.2 *
         // 1.7536 + 2.4, about 1240.8; an RLV of 620.4 ml would give 50.
         liver()->ShowFormulaMangePOP(
             QStringLiteral("RLV/(706.2*(0.007184*体重^0.425*身高^0.725)+2.4)*100"), 0);
       }},
      {"05-formula-error",
       [liver, closePops] {
         closePops();
         // RLVSLV needs an RLV, and no step of this script types one.
         liver()->OnClickCalculateBtn();
       },
       300},
      {"", [host] { host()->openStudy(StudyOf(host(), 2, 0, true)); }},
      {"06-sample-read-only", [] {}},
      {"", [host] { host()->openStudy(StudyOf(host(), 5, 0, false)); }},
      {"07-hip-prostheses", [] {}},
      {"08-hip-parameters",
       [host] {
         // The panel is missing when no matching study was found and a liver study stayed open,
         // hence the test.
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
  // Must exist before any window or QML engine is created, and is destroyed after them.
  QGuiApplication app(argc, argv);
  // Organization and application name become part of the AppDataLocation path, so they are set
  // before that path is asked for.
  QGuiApplication::setOrganizationName(QStringLiteral("Orvanta"));
  QGuiApplication::setApplicationName(QStringLiteral("orvanta-calc"));
  QCommandLineParser parser;
  parser.setApplicationDescription("The clinical calculators of Orvanta for the demo studies.");
  parser.addHelpOption();
  const QString home = QDir::homePath();
  // The environment value is only the option's default, so the command line wins over the
  // variable, and the variable over the built-in text.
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
  // Ends the program itself on --help or an unknown option, so the code below sees only arguments
  // that parsed.
  parser.process(app);

  LiverCalculate::CalcAppSettings settings;
  settings.host = parser.value(hostOption).toStdString();
  settings.caFile = parser.value(caOption).toStdString();
  settings.account = parser.value(accountOption).toStdString();
  settings.password = parser.value(passwordOption).toStdString();
  QString data = parser.value(dataOption);
  // Without --data the database goes to the user's own application data directory.
  if (data.isEmpty()) data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  settings.dataDirectory = data.toStdString();
  std::unique_ptr<LiverCalculate::CalcApp> calc;
  // Start-up failures end with exit code 2 and sign-in failures with 3, so a calling script can
  // tell them apart.
  try {
    calc = std::make_unique<LiverCalculate::CalcApp>(settings);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "orvanta-calc: %s\n", error.what());
    return 2;
  }
  QQuickWindow* window = calc->Window();
  Rx::Scheduler& scheduler = calc->Scheduler();

  // Empty when --screenshots is not given; the walk object is still made but never started.
  const QString dir = parser.value(shots);
  UI::ScreenshotWalk walk(*window, scheduler, dir, "orvanta-calc", std::chrono::milliseconds(1500),
                          std::chrono::milliseconds(1500));
  // The callback refers to locals of main by reference. They stay alive while app.exec runs, and
  // resetting calc ends the subscription.
  calc->SignIn([&](const std::string& failure) {
    if (!failure.empty()) {
      std::fprintf(stderr, "orvanta-calc: sign-in failed: %s\n", failure.c_str());
      // Makes app.exec return 3 instead of ending the process, so the teardown below still runs.
      QGuiApplication::exit(3);
      return;
    }
    // Started only here because the script needs the host page, which exists once sign-in has
    // succeeded.
    if (!dir.isEmpty()) walk.Start(Script(*calc), std::chrono::milliseconds(2000));
  });
  const int code = app.exec();
  // The walk holds the window and scheduler that calc owns, and its steps refer to calc, so it is
  // stopped before calc is reset.
  walk.Stop();
  calc.reset();
  return code;
}
