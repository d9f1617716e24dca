#pragma once
// Turn, zoom and pan for orvanta-view, on the node that holds the model:
// - one finger: turns the model about the camera's up axis (horizontal motion) and right
//   axis (vertical motion) through the model's centre, `degreesPerPixel` per pixel;
// - two fingers: pinch (or the wheel) moves the camera towards or away from the centre,
//   and their common motion pans the model at the centre's depth.
#include "engine/math.h"
#include "engine/node.h"

namespace Orvanta::Engine {
class Camera;
}

namespace Orvanta::Engine::Quick::View {

class ViewManipulator : public Component {
 public:
  ViewManipulator(Camera* camera, float modelRadius) : camera_(camera), radius_(modelRadius) {}

  float degreesPerPixel = 0.4f;
  float wheelSensitivity = 1.0f;
  // Nearest and farthest camera distance, in model radii.
  float minDistance = 1.05f;
  float maxDistance = 20.0f;

  float Distance() const;  // camera to the model centre

 protected:
  void OnUpdate(double deltaSeconds) override;

 private:
  void Zoom(float scale);
  Camera* camera_;
  float radius_;
};

}  // namespace Orvanta::Engine::Quick::View
