// orvanta-view FILE... [--demo] [--screenshot OUT.png] [--size WxH]
// Shows PLY and STL model files (metres, as the importer gives them) centred in a
// phone-shaped, resizable window. One finger (left mouse button) turns the model, a pinch
// (the wheel) zooms, two fingers (right or middle button) pan. With --screenshot the
// window renders until the model is on screen, saves one frame and exits.
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuick3D>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/node.h"
#include "engine/quick/scene_view.h"
#include "engine/quick/view/model_loader.h"
#include "engine/quick/view/view_manipulator.h"
#include "engine/scene.h"
#include "platform/qt/qt_scheduler.h"

namespace {

using namespace Orvanta::Engine;
using namespace Orvanta::Engine::Quick;

constexpr const char* kUsage =
    "usage: orvanta-view FILE... [--demo] [--screenshot OUT.png] [--size WxH]\n"
    "  FILE          a .ply or .stl model file (any other extension is read as STL)\n"
    "  --demo        add a torus and a sphere\n"
    "  --screenshot  render one frame into OUT.png and exit\n"
    "  --size        window size in pixels (default 390x844)\n";

// The objectName is the key by which main finds the view after loading. No size is set here; main
// resizes the window from the options.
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

// An empty `screenshot` means an interactive run.
struct Options {
  std::vector<std::string> files;
  bool demo = false;
  std::optional<QString> screenshot;
  int width = 390, height = 844;
};

// Returns nothing for a bad command line, which main answers with the usage text and exit code 2.
// An option whose value is missing, such as a final "--size", fails its own test and ends in the
// "--" branch, which rejects it.
std::optional<Options> Parse(const QStringList& args) {
  Options o;
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == "--demo") {
      o.demo = true;
    } else if (a == "--screenshot" && i + 1 < args.size()) {
      // Advancing `i` consumes the value, so that it is not read again as a model file.
      o.screenshot = args[++i];
    } else if (a == "--size" && i + 1 < args.size()) {
      const QStringList wh = args[++i].split('x');
      bool okW = false, okH = false;
      // "390x844" gives two parts and sets both flags. "390" or "1x2x3" leaves both flags false
      // and is rejected below, as are zero and negative sizes.
      if (wh.size() == 2) {
        o.width = wh[0].toInt(&okW);
        o.height = wh[1].toInt(&okH);
      }
      if (!okW || !okH || o.width <= 0 || o.height <= 0) return std::nullopt;
    } else if (a.startsWith("--")) {
      return std::nullopt;
    } else {
      o.files.push_back(a.toStdString());
    }
  }
  if (o.files.empty() && !o.demo) return std::nullopt;
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  // The default format applies only to windows created later, so it is set before the QML engine
  // makes one.
  QSurfaceFormat::setDefaultFormat(QQuick3D::idealSurfaceFormat());
  const auto options = Parse(app.arguments());
  if (!options) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  std::vector<View::LoadedModel> models;
  for (const std::string& file : options->files) {
    // Each file has its own try block: one that fails to import is reported and skipped, and the
    // others are still shown.
    try {
      View::LoadedModel model = View::ImportModelFile(file);
      if (model.mesh->PrimitiveCount() == 0) {
        std::fprintf(stderr, "orvanta-view: %s: no triangles or lines\n", file.c_str());
        continue;
      }
      std::printf("%s: %zu vertices, %zu %s\n", file.c_str(), model.mesh->VertexCount(),
                  model.mesh->PrimitiveCount(), model.lines ? "lines" : "triangles");
      models.push_back(std::move(model));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "orvanta-view: %s: %s\n", file.c_str(), e.what());
    }
  }
  if (options->demo) {
    auto demo = View::DemoModels();
    models.insert(models.end(), demo.begin(), demo.end());
  }
  if (models.empty()) {
    std::fputs("orvanta-view: nothing to show\n", stderr);
    return 1;
  }

  // Locals are destroyed in reverse order: the QML engine goes before the scene it displays, and
  // the scene unsubscribes from the scheduler while that still exists.
  Orvanta::Platform::QtScheduler scheduler;
  Scene scene(&scheduler);
  scene.SetScreen(static_cast<float>(options->width), static_cast<float>(options->height));
  Node* modelGroup = View::BuildModelScene(scene, models);
  Node* cameraNode = scene.CreateNode("Main Camera");
  auto* camera = cameraNode->AddComponent<Camera>();
  camera->SetBackgroundColor(Color(0.0627f, 0.0745f, 0.0902f, 1));  // "#101317"
  const Bounds bounds = View::RendererBounds(*modelGroup);
  // The default size gives an aspect of 390 / 844, about 0.46, so the width limits the fit.
  View::FitCamera(*camera, bounds, static_cast<float>(options->width) / options->height);
  // The manipulator sits on the outer group, whose origin is the centre of the models, so turning
  // about the node's position turns them in place. The length of the extents is the radius of the
  // sphere around the bounds.
  modelGroup->AddComponent<View::ViewManipulator>(camera, glm::length(bounds.extents));

  // Comes before loadData because the QML text imports Orvanta.Engine.Quick.
  RegisterQmlTypes();
  QQmlApplicationEngine engine;
  engine.loadData(kWindowQml);
  // QML that fails to load leaves no root object.
  if (engine.rootObjects().isEmpty()) return 1;
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  auto* view = window ? window->findChild<SceneView*>("sceneView") : nullptr;
  if (!view) return 1;
  window->resize(options->width, options->height);
  // The view gets the same scheduler that the scene subscribed to for its ticks.
  view->DriveFrames(&scheduler);
  view->SetScene(&scene);

  if (options->screenshot) {
    const QString out = *options->screenshot;
    // The first frame swapped with the models mirrored is the one to keep; grabWindow
    // renders it again into an image.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &app,
        [window, view, out] {
          // The connection is queued so that this runs on the main thread, where grabWindow has to
          // be called. More swaps may already be queued by then, and the flag makes them return
          // without saving again.
          static bool done = false;
          if (done || view->Stats().models == 0) return;
          done = true;
          const QImage image = window->grabWindow();
          const bool saved = !image.isNull() && image.save(out);
          if (!saved) std::fprintf(stderr, "orvanta-view: cannot write %s\n", qPrintable(out));
          QCoreApplication::exit(saved ? 0 : 1);
        },
        Qt::QueuedConnection);
    // Bounds the wait when no model ever reaches the screen. After a saved frame the event loop
    // ends first, so this does not fire.
    QTimer::singleShot(60000, &app, [] {
      std::fputs("orvanta-view: no frame within 60 s\n", stderr);
      QCoreApplication::exit(1);
    });
  }
  const int rc = app.exec();
  // Detaches the scene while both it and the view still exist.
  view->SetScene(nullptr);
  return rc;
}
