#include "app/view/view_scene.h"

#include <algorithm>

#include "app/view/view_window.h"
#include "engine/quick/view/view_manipulator.h"

namespace Orvanta::App::View {

ViewScene::ViewScene(Platform::QtScheduler& s, const ViewOptions& options)
    : scheduler(s), scene(&s), model(scene, Panel::Component::MakeModelMaterial()) {
  scene.SetScreen(static_cast<float>(options.width), static_cast<float>(options.height));
  camera = scene.CreateNode("Main Camera")->AddComponent<Engine::Camera>();
  camera->SetBackgroundColor(Engine::Color(0.0627f, 0.0745f, 0.0902f, 1));  // "#101317"
  camera->SetNearClipPlane(0.01f);
  camera->SetFarClipPlane(100);
}

int ViewScene::Show(const ViewOptions& options) {
  const Engine::Bounds bounds = model.Complete(
      *camera, static_cast<float>(options.width) / static_cast<float>(options.height));
  model.ModelGroup()->AddComponent<Engine::Quick::View::ViewManipulator>(
      camera, std::max(glm::length(bounds.extents), 1e-4f));
  return ShowScene(scene, scheduler,
                   {options.width, options.height, options.screenshot, model.ObjectCount()});
}

}  // namespace Orvanta::App::View
