#pragma once
// The scene orvanta-view shows: a camera and the model groups of an open study, the same
// for files and for studies of the service.
#include <memory>

#include "app/view/view_options.h"
#include "engine/camera.h"
#include "engine/scene.h"
#include "platform/qt/qt_scheduler.h"
#include "viewer/model_scene.h"

namespace Orvanta::App::View {

// How the model is first seen: a study from the front (as the model page shows it); a
// model file that is no study turned to a three-quarter view, so that a model flat along
// one axis is not seen edge-on.
enum class Framing { Front, ThreeQuarter };

struct ViewScene {
  ViewScene(Platform::QtScheduler& scheduler, const ViewOptions& options);

  // Centres the model, fits the camera, adds turn/zoom/pan and runs the window.
  int Show(const ViewOptions& options, Framing framing = Framing::Front);

  Platform::QtScheduler& scheduler;
  Engine::Scene scene;
  Engine::Camera* camera;
  Panel::Component::ModelScene model;
};

}  // namespace Orvanta::App::View
