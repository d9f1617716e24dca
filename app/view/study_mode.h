#pragma once
// orvanta-view against the study service: sign in as the app does, list the account's
// studies, or open one as the model page does (cache or download, progress in the
// terminal) and show it.
#include <functional>
#include <string>

#include "app/view/view_options.h"

namespace Orvanta {
namespace Engine {
struct Bounds;
class Camera;
class Scene;
}  // namespace Engine
namespace Panel::Component {
class ModelScene;
struct LoadedStudy;
}  // namespace Panel::Component
namespace Platform {
class QtScheduler;
}
}  // namespace Orvanta

namespace Orvanta::App::View {

// A study opened and complete (centred, camera fitted), for a mode that shows it its own
// way; returns the exit code.
struct OpenedStudy {
  Engine::Scene& scene;
  Engine::Camera& camera;
  Panel::Component::ModelScene& model;
  const Engine::Bounds& bounds;  // the model's box before centring
  const Panel::Component::LoadedStudy& loaded;
  std::string arStudyGUID;
  Platform::QtScheduler& scheduler;
};
using StudyWindow = std::function<int(OpenedStudy&)>;

// Runs inside the QGuiApplication; returns the exit code (1 with one line on stderr when
// signing in, listing or loading fails).
// With `window`, it shows the study instead of the plain viewer window.
int RunStudyMode(const ViewOptions& options, const StudyWindow& window = {});

}  // namespace Orvanta::App::View
