/*
 * Feeds touch gestures into the values of a lens material: start-up writes the centre and radius,
 * then a single gesture subscription moves the centre or changes the scale until the component is
 * destroyed.
 */
#include "viewer/magnifier.h"

#include "engine/scene.h"
#include "engine/touch.h"

namespace Orvanta::Components {

void Magnifier::SetScale(float scale) {
  if (scale == scale_) return;
  scale_ = scale;
  if (material) material->SetFloat("_Scale", scale);
}

void Magnifier::OnStart() {
  Engine::Scene& scene = GetScene();
  if (material) {
    const Engine::Vec2 screen = scene.ScreenSize();
    // Integer division keeps the start centre on a whole pixel: a width of 1125 gives 562, not
    // 562.5.
    material->SetVector("_Center",
                        Engine::Vec4(static_cast<float>(static_cast<int>(screen.x) / 2),
                                     static_cast<float>(static_cast<int>(screen.y) / 2), 0, 0));
    material->SetFloat("_Radius", kRadius);
  }
  gestures_ = scene.GetTouch().OnGesture.Connect([this](const Engine::FingerList& fingers) {
    if (fingers.size() == 1) {
      if (material) material->SetVector("_Center", Engine::Vec4(fingers[0]->screenPosition, 0, 0));
    } else if (fingers.size() == 2 &&
               glm::dot(fingers[0]->ScreenDelta(), fingers[1]->ScreenDelta()) < 0) {
      // Fingers sliding the same way have a positive product and leave the scale alone.
      SetScale(scale_ * GetScene().GetTouch().PinchScale(fingers, kPinchSensitivity));
    }
  });
}

void Magnifier::OnDestroy() {
  gestures_.Unsubscribe();
}

}  // namespace Orvanta::Components
