#pragma once
// The window of orvanta-view: a SceneView on the scene, interactive until closed, or, with
// a screenshot path, until the first frame with the models on screen is saved.
#include <cstddef>
#include <optional>
#include <string>

#include "engine/scene.h"
#include "platform/qt/qt_scheduler.h"

namespace Orvanta::App::View {

struct WindowOptions {
  int width = 390, height = 844;
  std::optional<std::string> screenshot;
  // The screenshot waits for a frame with at least this many models mirrored.
  size_t expectModels = 1;
};

// Runs the event loop; returns the exit code (0, or 1 when the screenshot failed).
int ShowScene(Engine::Scene& scene, Platform::QtScheduler& scheduler, const WindowOptions& options);

}  // namespace Orvanta::App::View
