/*
 * Converts points and rays between world, viewport and screen space and builds the view and
 * projection matrices. The point conversions do not use those matrices: they work from the node's
 * pose and the field of view or orthographic size, so a change to the projection must be made in
 * both places. World to screen goes through viewport space, and the way back reverses the same
 * steps.
 */
#include "engine/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene.h"

namespace Orvanta::Engine {

void Camera::OnCreate() {
  GetScene().cameras_.push_back(this);
}

void Camera::OnDestroy() {
  auto& scene = GetScene();
  std::erase(scene.cameras_, this);
  // Otherwise the scene would keep a pointer to a destroyed camera.
  if (scene.mainCamera_ == this) scene.mainCamera_ = nullptr;
}

void Camera::SetFieldOfView(float degrees) {
  fieldOfView_ = std::clamp(degrees, 1e-3f, 179.0f);
  MarkChanged();
}

void Camera::SetNearClipPlane(float d) {
  near_ = std::max(d, 1e-6f);
  MarkChanged();
}

void Camera::SetFarClipPlane(float d) {
  far_ = d;
  MarkChanged();
}

void Camera::SetOrthographic(bool on) {
  orthographic_ = on;
  MarkChanged();
}

void Camera::SetOrthographicSize(float size) {
  orthographicSize_ = size;
  MarkChanged();
}

void Camera::SetBackgroundColor(const Color& c) {
  background_ = c;
  MarkChanged();
}

Vec2 Camera::PixelSize() const {
  return GetScene().ScreenSize();
}

float Camera::Aspect() const {
  Vec2 s = PixelSize();
  return s.y > 0 ? s.x / s.y : 1.0f;
}

Mat4 Camera::ViewMatrix() const {
  const Node& n = GetNode();
  // Scale is left out, so scaling the node does not stretch the view.
  Mat4 camToWorld = glm::translate(Mat4(1), n.Position()) * glm::mat4_cast(n.Rotation());
  return glm::inverse(camToWorld);
}

Mat4 Camera::ProjectionMatrix() const {
  float aspect = Aspect();
  if (orthographic_) {
    float h = orthographicSize_, w = h * aspect;
    return glm::orthoLH_NO(-w, w, -h, h, near_, far_);
  }
  return glm::perspectiveLH_NO(fieldOfView_ * kDeg2Rad, aspect, near_, far_);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  const Node& n = GetNode();
  Vec3 v = glm::inverse(n.Rotation()) * (world - n.Position());
  float aspect = Aspect();
  Vec2 ndc;
  if (orthographic_) {
    ndc = {v.x / (orthographicSize_ * aspect), v.y / orthographicSize_};
  } else {
    float tanHalf = std::tan(fieldOfView_ * 0.5f * kDeg2Rad);
    // Keeps the division finite in the camera's own plane without losing the sign. Points behind
    // the camera come out mirrored, and only the negative depth returned tells them apart. With 90
    // degrees and aspect 2, (2, 1, 4) gives 0.25 on both axes, so the result is (0.625, 0.625, 4).
    float z = std::abs(v.z) < 1e-20f ? (v.z < 0 ? -1e-20f : 1e-20f) : v.z;
    ndc = {v.x / (z * tanHalf * aspect), v.y / (z * tanHalf)};
  }
  return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, v.z};
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& vp) const {
  const Node& n = GetNode();
  float aspect = Aspect();
  Vec2 ndc{vp.x * 2 - 1, vp.y * 2 - 1};
  Vec3 v;
  if (orthographic_) {
    v = {ndc.x * orthographicSize_ * aspect, ndc.y * orthographicSize_, vp.z};
  } else {
    float tanHalf = std::tan(fieldOfView_ * 0.5f * kDeg2Rad);
    // The offset grows with depth, so a point with z 0 lands on the camera's position whatever its
    // x and y.
    v = {ndc.x * vp.z * tanHalf * aspect, ndc.y * vp.z * tanHalf, vp.z};
  }
  return n.Position() + n.Rotation() * v;
}

Vec3 Camera::ScreenToViewportPoint(const Vec3& s) const {
  Vec2 size = PixelSize();
  return {s.x / size.x, s.y / size.y, s.z};
}

Vec3 Camera::ViewportToScreenPoint(const Vec3& v) const {
  Vec2 size = PixelSize();
  return {v.x * size.x, v.y * size.y, v.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vec2& viewport) const {
  // The ray starts on the near plane, so distances along it count from there, not from the camera.
  Vec3 origin = ViewportToWorldPoint(Vec3(viewport, near_));
  if (orthographic_) return Ray(origin, GetNode().Forward());
  return Ray(origin, origin - GetNode().Position());
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
  Vec3 vp = ScreenToViewportPoint(Vec3(screen, 0));
  return ViewportPointToRay(Vec2(vp));
}

}  // namespace Orvanta::Engine
