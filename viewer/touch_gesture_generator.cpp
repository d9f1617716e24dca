/*
 * Keeps one finger-selection node in the current scene and ties it to that scene's touch events
 * through subscriptions, which Load makes and Forget drops together with the cached pointers.
 */
#include "viewer/touch_gesture_generator.h"

#include "engine/touch.h"

namespace Holo::Utils {

using namespace Orvanta::Engine;

TouchGestureGenerator& TouchGestureGenerator::Instance() {
  static TouchGestureGenerator instance;
  return instance;
}

void TouchGestureGenerator::Forget() {
  // Emptying the member first means a Forget re-entered during Unsubscribe finds no subscriptions
  // left to walk.
  auto subscriptions = std::move(subscriptions_);
  subscriptions_.clear();
  for (auto& s : subscriptions) s.Unsubscribe();
  scene_ = nullptr;
  node_ = nullptr;
  selector_ = nullptr;
}

void TouchGestureGenerator::Load(Scene& scene) {
  // Only a reload of the same scene destroys the old node; after a scene change its pointer is
  // dropped untouched.
  Node* previous = scene_ == &scene ? node_ : nullptr;
  Forget();
  // Runs after Forget, so the OnNodeDestroyed handler below no longer reacts to this node.
  if (previous) previous->Destroy();
  scene_ = &scene;
  node_ = scene.CreateNode("TouchGesture");
  SelectByFinger::Options options;
  options.deselectWithFingers = true;
  options.deselectWithNothing = true;
  options.limit = SelectByFinger::Limit::DeselectFirst;
  options.maxSelectables = 1;
  options.reselect = SelectByFinger::Reselect::KeepSelected;
  selector_ = node_->AddComponent<SelectByFinger>(options);
  subscriptions_.push_back(scene.GetTouch().OnFingerDown.Connect([this](const Finger& finger) {
    if (selector_) selector_->SelectScreenPosition(finger);
  }));
  // The node (or the whole scene) going takes the machinery with it.
  subscriptions_.push_back(scene.OnNodeDestroyed.Connect([this](Node& node) {
    if (&node == node_) Forget();
  }));
  // The lambda holds the scene by reference, so this subscription must end before the scene does.
  subscriptions_.push_back(
      enabledSubject.Subscribe([&scene](bool on) { scene.GetTouch().SetEnabled(on); }));
}

}  // namespace Holo::Utils
