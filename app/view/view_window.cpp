#include "app/view/view_window.h"

#include <QCoreApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>
#include <memory>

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

void SaveScreenshotOnceShown(QQuickWindow& window, Engine::Quick::SceneView& view,
                             const std::string& out, size_t expectModels, int frame) {
  const QString file = QString::fromStdString(out);
  auto frames = std::make_shared<int>(0);
  QQuickWindow* w = &window;
  Engine::Quick::SceneView* v = &view;
  QObject::connect(
      w, &QQuickWindow::frameSwapped, w,
      [w, v, file, frames, expectModels, frame] {
        if (*frames >= frame || v->Stats().models < expectModels || ++*frames < frame) return;
        const QImage image = w->grabWindow();
        // Light compression: the file is about half again as large, written in 60 % of
        // the time, and the process waits for it.
        const bool saved = !image.isNull() && image.save(file, nullptr, 80);
        if (!saved) std::fprintf(stderr, "orvanta-view: cannot write %s\n", qPrintable(file));
        QCoreApplication::exit(saved ? 0 : 1);
      },
      Qt::QueuedConnection);
  QTimer::singleShot(60000, w, [] {
    std::fputs("orvanta-view: no frame within 60 s\n", stderr);
    QCoreApplication::exit(1);
  });
}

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

  if (options.screenshot)
    SaveScreenshotOnceShown(*window, *view, *options.screenshot, options.expectModels);
  const int rc = QCoreApplication::exec();
  view->SetScene(nullptr);
  return rc;
}

}  // namespace Orvanta::App::View
