// orvanta-view: shows PLY and STL model files, or a study of the study service, centred in
// a phone-shaped, resizable window. One finger (left mouse button) turns the model, a
// pinch (the wheel) zooms, two fingers (right or middle button) pan. With --screenshot the
// window renders until the model is on screen, saves one frame and exits.
#include <QGuiApplication>
#include <QQuick3D>
#include <QSurfaceFormat>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/view/study_mode.h"
#include "app/view/tools_mode.h"
#include "app/view/view_options.h"
#include "app/view/view_window.h"
#include "engine/camera.h"
#include "engine/node.h"
#include "engine/quick/view/model_loader.h"
#include "engine/quick/view/view_manipulator.h"
#include "engine/scene.h"
#include "platform/qt/qt_scheduler.h"

namespace {

using namespace Orvanta::Engine;
using namespace Orvanta::Engine::Quick;
using Orvanta::App::View::ViewOptions;

int ShowFiles(const ViewOptions& options) {
  std::vector<View::LoadedModel> models;
  for (const std::string& file : options.files) {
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
  if (options.demo) {
    auto demo = View::DemoModels();
    models.insert(models.end(), demo.begin(), demo.end());
  }
  if (models.empty()) {
    std::fputs("orvanta-view: nothing to show\n", stderr);
    return 1;
  }

  Orvanta::Platform::QtScheduler scheduler;
  Scene scene(&scheduler);
  scene.SetScreen(static_cast<float>(options.width), static_cast<float>(options.height));
  Node* modelGroup = View::BuildModelScene(scene, models);
  Node* cameraNode = scene.CreateNode("Main Camera");
  auto* camera = cameraNode->AddComponent<Camera>();
  camera->SetBackgroundColor(Color(0.0627f, 0.0745f, 0.0902f, 1));  // "#101317"
  const Bounds bounds = View::RendererBounds(*modelGroup);
  View::FitCamera(*camera, bounds, static_cast<float>(options.width) / options.height);
  modelGroup->AddComponent<View::ViewManipulator>(camera, glm::length(bounds.extents));
  return Orvanta::App::View::ShowScene(scene, scheduler,
                                       {options.width, options.height, options.screenshot});
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication::setOrganizationName(QStringLiteral("Orvanta"));
  QGuiApplication::setApplicationName(QStringLiteral("Orvanta"));
  // Listing studies draws nothing: it runs without a display too.
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--list" && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QSurfaceFormat::setDefaultFormat(QQuick3D::idealSurfaceFormat());
  const auto parsed =
      Orvanta::App::View::ParseViewOptions(std::vector<std::string>(argv, argv + argc));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "orvanta-view: %s\n%s", parsed.error.c_str(),
                 Orvanta::App::View::kViewUsage);
    return 2;
  }
  if (parsed.options.tools) return Orvanta::App::View::RunToolsMode(parsed.options);
  if (parsed.options.StudyMode()) return Orvanta::App::View::RunStudyMode(parsed.options);
  return ShowFiles(parsed.options);
}
