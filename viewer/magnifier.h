#pragma once
// A magnifying glass drawn by the material of the image it sits on: one finger moves its
// centre ("_Center", screen pixels), a pinch changes its "_Scale"; "_Radius" is 400.
#include <memory>

#include "core/rx/subscription.h"
#include "engine/material.h"
#include "engine/node.h"

namespace Orvanta::Components {

class Magnifier : public Engine::Component {
 public:
  static constexpr float kRadius = 400;
  static constexpr float kPinchSensitivity = 0.5f;

  std::shared_ptr<Engine::Material> material;

  float Scale() const { return scale_; }
  void SetScale(float scale);

 protected:
  void OnStart() override;
  void OnDestroy() override;

 private:
  float scale_ = 1;
  Rx::Subscription gestures_;
};

}  // namespace Orvanta::Components
