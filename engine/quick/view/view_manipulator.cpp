/*
 * Applies each frame's finger movement to the model node or the camera. One finger turns the node;
 * more fingers first zoom by moving the camera, then pan the node, so both gestures can act in one
 * frame. Nothing happens without a camera or fingers.
 */
#include "engine/quick/view/view_manipulator.h"

#include <algorithm>

#include "engine/camera.h"
#include "engine/scene.h"
#include "engine/touch.h"

namespace Orvanta::Engine::Quick::View {

float ViewManipulator::Distance() const {
  if (!camera_) return 0;
  return glm::length(GetNode().Position() - camera_->GetNode().Position());
}

void ViewManipulator::OnUpdate(double /*deltaSeconds*/) {
  if (!camera_) return;
  Touch& touch = GetScene().GetTouch();
  const FingerList fingers = touch.Fingers();
  if (fingers.empty()) return;
  Node& node = GetNode();
  const Node& eye = camera_->GetNode();
  if (fingers.size() == 1) {
    const Vec2 d = fingers[0]->ScreenDelta();
    if (d == Vec2(0)) return;
    const Vec3 centre = node.Position();
    // The axes are the camera's, so a drag follows the screen however the model is already turned;
    // 10 pixels make 4 degrees by default.
    node.RotateAround(centre, eye.Up(), -d.x * degreesPerPixel);
    node.RotateAround(centre, eye.Right(), d.y * degreesPerPixel);
    return;
  }
  const float scale = touch.PinchScale(fingers, wheelSensitivity);
  if (scale > 0 && scale != 1) Zoom(scale);
  // Read after the zoom, so the pan matches the camera's new distance.
  const float depth = glm::dot(node.Position() - eye.Position(), eye.Forward());
  const Vec3 pan = Touch::WorldDelta(fingers, depth, *camera_);
  if (pan != Vec3(0)) node.SetPosition(node.Position() + pan);
}

void ViewManipulator::Zoom(float scale) {
  Node& eye = camera_->GetNode();
  const Vec3 centre = GetNode().Position();
  const float distance = Distance();
  // At zero distance there is no direction to move along.
  if (distance <= 0) return;
  // A scale of 2 halves the distance: 4 becomes 2, within the limits 1.05 and 20 for radius 1.
  const float wanted = std::clamp(distance / scale, radius_ * minDistance, radius_ * maxDistance);
  const Vec3 toEye = (eye.Position() - centre) / distance;
  eye.SetPosition(centre + toEye * wanted);
  camera_->SetNearClipPlane(std::max(wanted - radius_, wanted * 0.01f) * 0.5f);
  camera_->SetFarClipPlane((wanted + radius_) * 4);
}

}  // namespace Orvanta::Engine::Quick::View
