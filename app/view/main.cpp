// orvanta-view: shows PLY and STL model files, or a study of the study service, centred in
// a phone-shaped, resizable window. One finger (left mouse button) turns the model, a
// pinch (the wheel) zooms, two fingers (right or middle button) pan. With --screenshot the
// window renders until the model is on screen, saves one frame and exits.
#include <QGuiApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "app/view/files_mode.h"
#include "app/view/panels_mode.h"
#include "app/view/study_mode.h"
#include "app/view/tools_mode.h"
#include "app/view/view_options.h"
#include "app/view/view_window.h"
#include "core/parallel/one_heap.h"
#include "platform/qt/qt_http_client.h"

int main(int argc, char** argv) {
  Orvanta::Common::UseOneHeap();
  // The usage needs no display: before the toolkit, which aborts without one.
  if (Orvanta::App::View::ParseViewOptions(std::vector<std::string>(argv, argv + argc)).help) {
    std::fputs(Orvanta::App::View::kViewUsage, stdout);
    return 0;
  }
  QGuiApplication::setOrganizationName(QStringLiteral("Orvanta"));
  QGuiApplication::setApplicationName(QStringLiteral("Orvanta"));
  // Listing studies draws nothing: it runs without a display too.
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--list" && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const auto parsed =
      Orvanta::App::View::ParseViewOptions(std::vector<std::string>(argv, argv + argc));
  // The sign-in needs them; the window starts meanwhile.
  if (parsed.error.empty() && parsed.options.StudyMode())
    Orvanta::Platform::QtHttpClient::StartReadingSystemCaCertificates();
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "orvanta-view: %s\n%s", parsed.error.c_str(),
                 Orvanta::App::View::kViewUsage);
    return 2;
  }
  if (parsed.options.panels || parsed.options.tools) {
    Orvanta::App::View::UseIdealSurfaceFormat();
    return parsed.options.panels ? Orvanta::App::View::RunPanelsMode(parsed.options)
                                 : Orvanta::App::View::RunToolsMode(parsed.options);
  }
  if (parsed.options.StudyMode()) return Orvanta::App::View::RunStudyMode(parsed.options);
  return Orvanta::App::View::RunFilesMode(parsed.options);
}
