#pragma once
// The window of orvanta-view: a SceneView on the scene, interactive until closed, or, with
// a screenshot path, until the first frame with the models on screen is saved; and that
// save, which the --panels and --tools windows use too.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "engine/quick/scene_view.h"
#include "engine/scene.h"
#include "platform/qt/qt_scheduler.h"

class QQmlApplicationEngine;
class QQuickWindow;

namespace Orvanta::App::View {

struct WindowOptions {
  int width = 390, height = 844;
  std::optional<std::string> screenshot;
  // The screenshot waits for a frame with at least this many models mirrored.
  size_t expectModels = 1;
};

// Sets the surface format Qt Quick 3D prefers as the default, once, before the first
// window: finding it makes a GL context, which on the first one loads the driver (about
// 80 ms with llvmpipe), so callers start their slow work before it.
void UseIdealSurfaceFormat();

// Saves `window` into `out` at the `frame`-th frame swapped with at least `expectModels`
// models mirrored by `view` (grabWindow renders it again into an image), then ends the
// event loop with 0, or 1 when the file cannot be written; ends it with 1 when no such
// frame came within 60 s.
void SaveScreenshotOnceShown(QQuickWindow& window, Engine::Quick::SceneView& view,
                             const std::string& out, size_t expectModels, int frame = 1);

// The window with its SceneView, open before the scene to show exists: with WarmUp() the
// window, its graphics and the tissue material's shaders get ready while the scene loads.
class SceneWindow {
 public:
  explicit SceneWindow(const WindowOptions& options);
  ~SceneWindow();
  SceneWindow(const SceneWindow&) = delete;
  SceneWindow& operator=(const SceneWindow&) = delete;

  // Shows `background`, then specks in the tissue material in that colour until Run()
  // replaces them; returns once the first frame is on screen, before the specks' frame.
  void WarmUp(const Engine::Color& background);
  // Runs the event loop on `scene`; returns the exit code (0, or 1 when the screenshot
  // failed or the window did not open).
  int Run(Engine::Scene& scene, Platform::QtScheduler& scheduler, const WindowOptions& options);

 private:
  std::unique_ptr<QQmlApplicationEngine> engine_;
  QQuickWindow* window_ = nullptr;
  Engine::Quick::SceneView* view_ = nullptr;
  std::unique_ptr<Engine::Scene> warmUp_;
};

// Opens the window and runs it on `scene` (SceneWindow without the warm-up).
int ShowScene(Engine::Scene& scene, Platform::QtScheduler& scheduler, const WindowOptions& options);

}  // namespace Orvanta::App::View
