#pragma once
// Drags a node with the fingers that selected this component's own object (its
// Selectable), keeping the node's depth in front of the camera. Damping below 0 follows
// the fingers at once; above 0 the node eases toward them, and with inertia it keeps
// gliding after the fingers lift. UI targets are Qt items and drag themselves.
#include "engine/camera.h"
#include "engine/node.h"
#include "engine/selection.h"

namespace Orvanta::Utilities {

class DragTranslate : public Engine::Component {
 public:
  Engine::FingerFilter Use;

  Engine::Node* DragTransform() const { return dragTransform_; }
  void SetDragTransform(Engine::Node* node) { dragTransform_ = node; }
  Engine::Camera* Camera() const { return camera_; }
  void SetCamera(Engine::Camera* camera) { camera_ = camera; }
  float Sensitivity() const { return sensitivity_; }
  void SetSensitivity(float v) { sensitivity_ = v; }
  float Damping() const { return damping_; }
  void SetDamping(float v) { damping_ = v; }
  float Inertia() const { return inertia_; }
  void SetInertia(float v) { inertia_ = v; }
  const Engine::Vec3& RemainingTranslation() const { return remainingTranslation_; }

  void AddFinger(const Engine::Finger& finger) { Use.AddFinger(finger); }
  void RemoveFinger(const Engine::Finger& finger) { Use.RemoveFinger(finger); }
  void RemoveAllFingers() { Use.RemoveAllFingers(); }

  static constexpr const char* kNoCameraError =
      "Failed to find camera. Either tag your camera as MainCamera, or set one in this "
      "component.";

 protected:
  void OnCreate() override;
  void OnUpdate(double deltaSeconds) override;

 private:
  Engine::Node* dragTransform_ = nullptr;
  Engine::Camera* camera_ = nullptr;
  float sensitivity_ = 1;
  float damping_ = -1;
  float inertia_ = 0;
  Engine::Vec3 remainingTranslation_{0};
};

}  // namespace Orvanta::Utilities
