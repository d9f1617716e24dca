/*
 * Turns touch input into changes of the node's rotation, scale and position. Finger events only
 * switch tracking on and off; the movement itself is applied once per frame by OnUpdate, which
 * passes the current fingers to Apply. Apply chooses at most one action per frame, so scaling and
 * panning never mix within a frame.
 */
#include "viewer/model_manipulator.h"

#include <algorithm>
#include <cmath>

#include "core/log/log.h"
#include "engine/camera.h"
#include "engine/scene.h"

namespace Orvanta::Panel::Component {

void ModelManipulator::AddInterceptTransform(const ScreenArea* area) {
  // Null and repeated areas are ignored, so one removal is enough however often an area was added.
  if (area && std::find(InterceptTransforms.begin(), InterceptTransforms.end(), area) ==
                  InterceptTransforms.end())
    InterceptTransforms.push_back(area);
}

void ModelManipulator::RemoveInterceptTransform(const ScreenArea* area) {
  const auto it = std::find(InterceptTransforms.begin(), InterceptTransforms.end(), area);
  if (it == InterceptTransforms.end()) return;
  Log::Debug("remove" + std::to_string(InterceptTransforms.size()));
  InterceptTransforms.erase(it);
}

void ModelManipulator::OnStart() {
  Engine::Touch& touch = GetScene().GetTouch();
  disposable.Add(touch.OnFingerDown.Connect([this](const Engine::Finger& finger) {
    // Refusing this finger does not stop a tracking that another finger has already started.
    for (const ScreenArea* area : InterceptTransforms)
      if (area->ContainsScreenPoint(finger.screenPosition)) return;
    // A new tracking replaces the running one.
    tracking_ = true;
    skipFirst_ = true;
  }));
  // Lifting any finger ends the tracking, so the finger left over from a pinch does not begin to
  // turn the model.
  disposable.Add(touch.OnFingerUp.Connect([this](const Engine::Finger&) { tracking_ = false; }));
}

void ModelManipulator::OnDestroy() {
  disposable.Unsubscribe();
  tracking_ = false;
}

void ModelManipulator::OnUpdate(double /*deltaSeconds*/) {
  if (!tracking_) return;
  Engine::Touch& touch = GetScene().GetTouch();
  // Frames in which a tool handle is selected do not count.
  if (touch.SelectedCount() != 0) return;
  // Swallows the first frame after a finger goes down. Frames with a selected handle return
  // earlier and do not use up the skip.
  if (skipFirst_) {
    skipFirst_ = false;
    return;
  }
  Apply(touch.Fingers());
}

void ModelManipulator::Apply(const Engine::FingerList& fingers) {
  if (fingers.size() == 1) {
    Rotate(fingers);
    return;
  }
  if (fingers.size() != 2) return;
  // A product of exactly 0, as when one finger rests, does nothing.
  const float d = glm::dot(fingers[0]->ScreenDelta(), fingers[1]->ScreenDelta());
  if (d < 0)
    Scale(fingers);
  else if (d > 0)
    Pan(fingers);
}

void ModelManipulator::Rotate(const Engine::FingerList& fingers) {
  const Engine::Camera* camera = GetScene().MainCamera();
  if (!camera) return;
  const Engine::Vec2 delta = Engine::Touch::ScreenDelta(fingers);
  const Engine::Vec2 screen = GetScene().ScreenSize();
  const float m = std::min(screen.x, screen.y);
  if (m <= 0) return;
  const Engine::Node& eye = camera->GetNode();
  // The axis lies in the camera's plane at right angles to the drag, so the model turns as seen by
  // the viewer, whatever its own orientation.
  Engine::Vec3 axis = delta.y * eye.Right() - delta.x * eye.Up();
  const float length = glm::length(axis);
  if (length <= 1e-5f) return;
  axis /= length;
  // A drag as long as the shorter screen side turns 270 degrees; 108 pixels on a 1080 pixel side
  // turn 27.
  const float degrees = std::sqrt(delta.x * delta.x + delta.y * delta.y) / m * 180 * 1.5f;
  Engine::Node& node = GetNode();
  node.RotateAround(node.Position(), axis, degrees);
}

void ModelManipulator::Scale(const Engine::FingerList& fingers) {
  const float p = GetScene().GetTouch().PinchScale(fingers, wheelSensitivity);
  Engine::Node& node = GetNode();
  const float s = node.LocalScale().x;
  const float scaled = p * s;
  // A step out of range is dropped, not clamped: at 4.8 a factor of 1.1 would give 5.28, so the
  // scale stays 4.8.
  if (min < scaled && scaled < max) node.SetLocalScale(node.LocalScale() * p);
}

void ModelManipulator::Pan(const Engine::FingerList& fingers) {
  const Engine::Camera* camera = GetScene().MainCamera();
  if (!camera) return;
  Engine::Node& node = GetNode();
  const float r = glm::length(node.Position() - camera->GetNode().Position());
  const Engine::Vec3 w = Engine::Touch::WorldDelta(fingers, r, *camera);
  const Engine::Vec3 moved = node.Position() + w;
  const Engine::Vec3 v = camera->WorldToViewportPoint(moved);
  // Tests the new position before it is set, so a refused step leaves the node where it was.
  if (v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1) node.SetPosition(moved);
}

}  // namespace Orvanta::Panel::Component
