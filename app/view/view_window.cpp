#include "app/view/view_window.h"

#include <QCoreApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>

#include "engine/quick/scene_view.h"

namespace Orvanta::App::View {

namespace {
constexpr const char* kWindowQml = R"(
import QtQuick
import QtQuick.Window
import Orvanta.Engine.Quick

Window {
    title: "orvanta-view"
    visible: true
    SceneView {
        objectName: "sceneView"
        anchors.fill: parent
    }
}
)";
}  // namespace

int ShowScene(Engine::Scene& scene, Platform::QtScheduler& scheduler,
              const WindowOptions& options) {
  using Engine::Quick::SceneView;
  Engine::Quick::RegisterQmlTypes();
  QQmlApplicationEngine engine;
  engine.loadData(kWindowQml);
  if (engine.rootObjects().isEmpty()) return 1;
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  auto* view = window ? window->findChild<SceneView*>("sceneView") : nullptr;
  if (!view) return 1;
  window->resize(options.width, options.height);
  view->DriveFrames(&scheduler);
  view->SetScene(&scene);

  if (options.screenshot) {
    const QString out = QString::fromStdString(*options.screenshot);
    // The first frame swapped with the models mirrored is the one to keep; grabWindow
    // renders it again into an image.
    auto done = std::make_shared<bool>(false);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [window, view, out, done, expect = options.expectModels] {
          if (*done || view->Stats().models < expect) return;
          *done = true;
          const QImage image = window->grabWindow();
          const bool saved = !image.isNull() && image.save(out);
          if (!saved) std::fprintf(stderr, "orvanta-view: cannot write %s\n", qPrintable(out));
          QCoreApplication::exit(saved ? 0 : 1);
        },
        Qt::QueuedConnection);
    QTimer::singleShot(60000, window, [] {
      std::fputs("orvanta-view: no frame within 60 s\n", stderr);
      QCoreApplication::exit(1);
    });
  }
  const int rc = QCoreApplication::exec();
  view->SetScene(nullptr);
  return rc;
}

}  // namespace Orvanta::App::View
