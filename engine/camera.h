#pragma once
// A camera looks along its node's +Z with +Y up and +X to the right (left-handed). Screen
// points are pixels of the scene's screen with the origin at the bottom left; viewport
// points run 0..1 from the bottom left. The z of a viewport or screen point is the depth:
// the distance in front of the camera along its forward axis, in world units.
#include <cstdint>

#include "engine/math.h"
#include "engine/node.h"

namespace Orvanta::Engine {

class Camera : public Component {
 public:
  float FieldOfView() const { return fieldOfView_; }  // vertical, degrees
  void SetFieldOfView(float degrees);
  float NearClipPlane() const { return near_; }
  void SetNearClipPlane(float d);
  float FarClipPlane() const { return far_; }
  void SetFarClipPlane(float d);
  bool Orthographic() const { return orthographic_; }
  void SetOrthographic(bool on);
  float OrthographicSize() const { return orthographicSize_; }  // half the view height
  void SetOrthographicSize(float size);
  const Color& BackgroundColor() const { return background_; }
  void SetBackgroundColor(const Color& c);

  Vec2 PixelSize() const;  // the scene's screen size
  float Aspect() const;    // width / height

  // World to camera (view) space; camera space is left-handed with +Z forward.
  Mat4 ViewMatrix() const;
  // Camera space to clip space, depth mapped to -1..1 between the near and far planes.
  Mat4 ProjectionMatrix() const;

  Vec3 WorldToViewportPoint(const Vec3& world) const;
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  Vec3 ScreenToViewportPoint(const Vec3& screen) const;
  Vec3 ViewportToScreenPoint(const Vec3& viewport) const;
  // From the near plane through the point, unit direction.
  Ray ViewportPointToRay(const Vec2& viewport) const;
  Ray ScreenPointToRay(const Vec2& screen) const;

  // Projection settings and background; the pose is the node's transform stamp.
  uint64_t Stamp() const { return stamp_; }
  void MarkChanged() { stamp_ = NextChangeStamp(); }

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  float fieldOfView_ = 60;
  float near_ = 0.3f;
  float far_ = 1000;
  bool orthographic_ = false;
  float orthographicSize_ = 5;
  Color background_{0.0f, 0.0f, 0.0f, 1.0f};
  uint64_t stamp_ = NextChangeStamp();
};

}  // namespace Orvanta::Engine
