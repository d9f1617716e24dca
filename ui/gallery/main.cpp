// orvanta-ui-gallery: every widget and dialog of the UI framework in its states, to
// look at, and with --screenshots DIR to write one PNG per state and exit.
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/qt_back_key.h"
#include "platform/qt/qt_scheduler.h"
#include "platform/qt/qt_screen.h"
#include "ui/gallery/gallery_pages.h"
#include "ui/nav/navigator.h"
#include "ui/nav/screenshot_walk.h"
#include "ui/nav/ui_context.h"
#include "ui/qml_types.h"

namespace {

using namespace Orvanta;

using Step = UI::ScreenshotStep;

// Gives null when the top panel is of another type. The steps below use the result directly, so
// each of them counts on the earlier steps having left the right page on top.
template <class T>
T* Top(UI::Navigator& navigator) {
  return dynamic_cast<T*>(navigator.TopPanel());
}

// The order matters, as each step starts from the state the last one left. Steps with an empty
// name only move between pages. The dialogs page stays open for several pictures, and each of
// those steps first closes what the one before it showed. The steps hold the navigator by
// reference, so it must outlive them.
std::vector<Step> Script(UI::Navigator& nav) {
  // Looks up the page each time it is called, since the page has not been pushed yet when the
  // script is put together.
  auto dialogs = [&nav] { return Top<Gallery::GalleryDialogs>(nav); };
  return {
      {"01-home", [] {}},
      {"02-bars", [&nav] { nav.PushNamed("GalleryBars"); }},
      {"03-bars-selected", [&nav] { Top<Gallery::GalleryBars>(nav)->SelectSecond(); }},
      {"", [&nav] { nav.Pop(false); }},
      {"04-list", [&nav] { nav.PushNamed("GalleryList"); }},
      {"05-list-refreshing", [&nav] { Top<Gallery::GalleryList>(nav)->ShowRefreshing(); }},
      {"", [&nav] { nav.Pop(false); }},
      {"06-toast-success",
       [&nav] {
         // Pushed without animation, as the next line already needs the page on top within the
         // same step.
         nav.PushNamed("GalleryDialogs", std::nullopt, false);
         Top<Gallery::GalleryDialogs>(nav)->toast(0);
       }},
      {"07-toast-error", [dialogs] { dialogs()->closeDialogs(), dialogs()->toast(1); }},
      {"08-toast-warning", [dialogs] { dialogs()->closeDialogs(), dialogs()->toast(2); }},
      {"09-alert", [dialogs] { dialogs()->closeDialogs(), dialogs()->alert(); }},
      {"10-progress", [dialogs] { dialogs()->closeDialogs(), dialogs()->progress(); }},
      {"11-download-share", [dialogs] { dialogs()->closeDialogs(), dialogs()->downloadShare(); }},
      {"", [dialogs, &nav] { dialogs()->closeDialogs(), nav.Pop(false); }},
      {"12-links", [&nav] { nav.PushNamed("GalleryLinks"); }},
      {"", [&nav] { nav.Pop(false); }},
      {"13-widgets", [&nav] { nav.PushNamed("GalleryWidgets"); }},
      {"14-slide-back", [&nav] { nav.Pop(true); }, 110},
  };
}

constexpr const char* kUsage =
    "usage: orvanta-ui-gallery [--screenshots DIR]\n"
    "The widgets and dialogs of the Orvanta UI framework.\n"
    "  --screenshots DIR  write one PNG per state into DIR and exit\n"
    "  --help             print this and exit\n";

// An empty screenshots field means an ordinary interactive run, and a non-empty error means that
// parsing stopped there.
struct GalleryArgs {
  QString screenshots;
  bool help = false;
  std::string error;
};

// Read before the toolkit starts (the usage needs no display); the toolkit's own options
// (-platform ...) are left to it.
GalleryArgs ParseArgs(int argc, char** argv) {
  GalleryArgs out;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Ends the parsing, so what follows is not looked at: "--help --foo" prints the usage, while
    // "--foo --help" reports the unknown option.
    if (a == "--help" || a == "-h") {
      out.help = true;
      return out;
    }
    if (a == "--screenshots") {
      if (i + 1 >= argc) {
        out.error = "--screenshots needs a directory";
        return out;
      }
      // Moving i on here keeps the directory from being read as an option in the next round.
      out.screenshots = QString::fromLocal8Bit(argv[++i]);
    } else if (a.rfind("--", 0) == 0) {
      // Only a leading double dash is refused: "--foo" is an error, while "-platform" and plain
      // words pass through.
      out.error = "unknown option " + a;
      return out;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const GalleryArgs args = ParseArgs(argc, argv);
  if (args.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!args.error.empty()) {
    std::fprintf(stderr, "orvanta-ui-gallery: %s\n%s", args.error.c_str(), kUsage);
    // Exit code 2 stands for wrong arguments, 1 below for a main view that did not load.
    return 2;
  }
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("orvanta-ui-gallery"));

  // Declared before the engine and the context, so they are destroyed after them; the context is
  // given pointers to the screen and the back key.
  Platform::QtScreen screen;
  Platform::QtScheduler scheduler;
  Platform::QtBackKey backKey;
  UI::InstallUi(screen.Metrics());
  Gallery::RegisterGalleryTypes();
  Gallery::RegisterGalleryRoutes();

  QQmlApplicationEngine engine;
  // Made before the view is loaded, because items such as SelectTabbar ask for their context as
  // soon as they are complete.
  UI::UiContext context(engine, scheduler, &screen, &backKey);
  engine.load(QUrl(QStringLiteral("qrc:/Orvanta/Gallery/Main.qml")));
  // load returns no result; a failed load shows as an empty list of root objects.
  auto* window = engine.rootObjects().isEmpty()
                     ? nullptr
                     : qobject_cast<QQuickWindow*>(engine.rootObjects().front());
  QQuickItem* container =
      window ? window->findChild<QQuickItem*>(QStringLiteral("container")) : nullptr;
  if (!container) {
    std::fprintf(stderr, "orvanta-ui-gallery: the main view did not load\n");
    return 1;
  }
  context.Touch().Attach(window);
  scheduler.DriveFramesFrom(window);
  // The navigator begins with GalleryHome, so the first step of the script has nothing to push.
  UI::Navigator navigator(QStringLiteral("GalleryHome"), container, &context);

  // Named steps wait past the 0.25 s slides, with frames rendered.
  UI::ScreenshotWalk walk(*window, scheduler, args.screenshots, "orvanta-ui-gallery",
                          std::chrono::milliseconds(700), std::chrono::milliseconds(350));
  // Without a directory the walk is never started and the window stays open for use.
  if (!args.screenshots.isEmpty()) walk.Start(Script(navigator), std::chrono::milliseconds(800));
  return app.exec();
}
