/*
 * Moves a node by the fingers' screen movement, spread over frames by damping. Each update adds
 * the new movement to remainingTranslation_, applies a share of it and carries the rest over.
 */
#include "viewer/drag_translate.h"

#include <algorithm>
#include <cmath>

#include "core/log/log.h"
#include "engine/scene.h"

namespace Orvanta::Utilities {

void DragTranslate::OnCreate() {
  Use.ignoreStartedOverGui = true;
  Use.requiredSelectable = GetNode().GetComponent<Engine::Selectable>();
}

void DragTranslate::OnUpdate(double deltaSeconds) {
  if (!dragTransform_) return;
  Engine::Scene& scene = GetScene();
  Engine::Node& target = *dragTransform_;
  const Engine::Vec3 p0 = target.LocalPosition();
  const Engine::FingerList fingers = Use.GetFingers(scene.GetTouch());
  const Engine::Vec2 delta = Engine::Touch::ScreenDelta(fingers);
  if (delta != Engine::Vec2(0)) {
    Engine::Camera* camera = camera_ ? camera_ : scene.MainCamera();
    if (!camera) {
      Log::Error(kNoCameraError);
      return;
    }
    // Only x and y change, so the point returns to the world at the same depth.
    Engine::Vec3 screen = camera->WorldToScreenPoint(target.Position());
    screen.x += delta.x * sensitivity_;
    screen.y += delta.y * sensitivity_;
    target.SetPosition(camera->ScreenToWorldPoint(screen));
  }
  remainingTranslation_ += target.LocalPosition() - p0;
  // Damping 10 over 0.1 s applies about 0.63 of the remainder.
  const float f =
      damping_ < 0
          ? 1.0f
          : std::clamp(1.0f - std::exp(-damping_ * static_cast<float>(deltaSeconds)), 0.0f, 1.0f);
  Engine::Vec3 rest = remainingTranslation_ * (1 - f);
  // Restarts from p0, as the move above only measured the drag.
  target.SetLocalPosition(p0 + remainingTranslation_ - rest);
  // With step 6, rest 4 and inertia 0.5, rest becomes 7.
  if (fingers.empty() && inertia_ > 0 && damping_ > 0)
    rest += (remainingTranslation_ - rest) * std::clamp(inertia_, 0.0f, 1.0f);
  remainingTranslation_ = rest;
}

}  // namespace Orvanta::Utilities
