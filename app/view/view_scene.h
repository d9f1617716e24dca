#pragma once
// The scene orvanta-view shows: a camera and the model groups of an open study, the same
// for files and for studies of the service.
#include <memory>

#include "app/view/view_options.h"
#include "app/view/view_window.h"
#include "engine/camera.h"
#include "engine/scene.h"
#include "platform/qt/qt_scheduler.h"
#include "viewer/model_scene.h"

namespace Orvanta::App::View {

// How the model is first seen: a study from the front (as the model page shows it); a
// model file that is no study turned to a three-quarter view, so that a model flat along
// one axis is not seen edge-on.
enum class Framing { Front, ThreeQuarter };

// The window's colour behind the model: "#101317".
inline constexpr Engine::Color kViewBackground{0.0627f, 0.0745f, 0.0902f, 1};

struct ViewScene {
  ViewScene(Platform::QtScheduler& scheduler, const ViewOptions& options);

  // Centres the model, fits the camera, adds turn/zoom/pan and runs the window (`window`,
  // when one was opened beforehand).
  int Show(const ViewOptions& options, Framing framing = Framing::Front,
           SceneWindow* window = nullptr);

  Platform::QtScheduler& scheduler;
  Engine::Scene scene;
  Engine::Camera* camera;
  Panel::Component::ModelScene model;
};

}  // namespace Orvanta::App::View
