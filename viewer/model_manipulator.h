#pragma once
// Turning, zooming and moving the displayed model by touch: one finger turns it about its
// own position, two fingers moving apart or together scale it within (min, max), two
// fingers moving the same way pan it while its pivot stays on screen. A finger that goes
// down inside an ignored area (a panel of the page) starts nothing, and nothing moves in
// frames in which a tool handle is selected.
#include <vector>

#include "core/rx/subscription.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/touch.h"

namespace Orvanta::Panel::Component {

// A screen area of the page that keeps touches from the model, asked at each finger-down
// (panels move and hide). Screen points are engine pixels, origin bottom left.
class ScreenArea {
 public:
  virtual ~ScreenArea() = default;
  virtual bool ContainsScreenPoint(const Engine::Vec2& point) const = 0;
};

// A fixed rectangle (left, bottom, width, height).
class FixedScreenArea : public ScreenArea {
 public:
  FixedScreenArea(float left, float bottom, float width, float height)
      : left_(left), bottom_(bottom), width_(width), height_(height) {}
  bool ContainsScreenPoint(const Engine::Vec2& p) const override {
    return p.x >= left_ && p.x <= left_ + width_ && p.y >= bottom_ && p.y <= bottom_ + height_;
  }

 private:
  float left_, bottom_, width_, height_;
};

class ModelManipulator : public Engine::Component {
 public:
  float wheelSensitivity = 0.5f;
  float min = 0.4f;  // exclusive
  float max = 5;     // exclusive

  // Areas are not owned; remove them before they go.
  void AddInterceptTransform(const ScreenArea* area);
  void RemoveInterceptTransform(const ScreenArea* area);
  void RemoveAllInterceptTransforms() { InterceptTransforms.clear(); }
  const std::vector<const ScreenArea*>& InterceptAreas() const { return InterceptTransforms; }
  bool IsTracking() const { return tracking_; }

 protected:
  void OnStart() override;
  void OnUpdate(double deltaSeconds) override;
  void OnDestroy() override;

 private:
  void Apply(const Engine::FingerList& fingers);
  void Rotate(const Engine::FingerList& fingers);
  void Scale(const Engine::FingerList& fingers);
  void Pan(const Engine::FingerList& fingers);

  std::vector<const ScreenArea*> InterceptTransforms;
  Rx::CompositeSubscription disposable;
  bool tracking_ = false;
  bool skipFirst_ = false;
};

}  // namespace Orvanta::Panel::Component
