/*
 * Turns touch, mouse and wheel input into one set of fingers that changes once per frame. The
 * input methods append events to a queue; Update ages the existing fingers, lets the wheel add its
 * own events, applies the queue in order and then raises the signals. Mouse buttons and the wheel
 * are played as fingers with reserved ids, so gesture code handles one kind of input. The gesture
 * queries compare each finger's current position with its position at the start of the frame, so
 * they describe the latest Update.
 */
#include "engine/touch.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/scene.h"
#include "engine/selection.h"

namespace Orvanta::Engine {

namespace {

// Reserved ids for the simulated fingers. Lookup goes by id alone, so a touch id passed to
// FingerDown must not equal one of these.
constexpr int kMouseLeftId = -1;
constexpr int kPanIdA = -2;
constexpr int kPanIdB = -3;
constexpr int kWheelIdA = -4;
constexpr int kWheelIdB = -5;
// With 2, the downs come in one frame, the next two count down, and the fourth is the earliest
// that can move the fingers.
constexpr int kWheelArmFrames = 2;  // fingers rest this many frames before the wheel acts

}  // namespace

Ray Finger::GetRay(const Camera& camera) const {
  return camera.ScreenPointToRay(screenPosition);
}

Vec3 Finger::GetWorldPosition(float distance, const Camera& camera) const {
  return camera.ScreenToWorldPoint(Vec3(screenPosition, distance));
}

Vec3 Finger::GetLastWorldPosition(float distance, const Camera& camera) const {
  return camera.ScreenToWorldPoint(Vec3(lastScreenPosition, distance));
}

// Both positions go through the camera as it is now, so a camera that moved since the last frame
// adds nothing to the delta.
Vec3 Finger::GetWorldDelta(float distance, const Camera& camera) const {
  return GetWorldPosition(distance, camera) - GetLastWorldPosition(distance, camera);
}

Touch::Touch(Scene& scene) : scene_(scene) {}
Touch::~Touch() = default;

// --- input -----------------------------------------------------------------------------

void Touch::FingerDown(int id, const Vec2& position, bool overGui) {
  queue_.push_back({Kind::Down, id, position, overGui, FingerSource::Touch});
}

void Touch::FingerMove(int id, const Vec2& position) {
  queue_.push_back({Kind::Move, id, position, false, FingerSource::Touch});
}

void Touch::FingerUp(int id, const Vec2& position) {
  queue_.push_back({Kind::Up, id, position, false, FingerSource::Touch});
}

// The cancels are queued, so the fingers lift in the next Update with OnFingerUp but without a
// tap. The button and wheel state is reset right away, so a later press starts a new finger.
void Touch::CancelAll() {
  for (auto& f : fingers_)
    if (!f->up) queue_.push_back({Kind::Cancel, f->index, f->screenPosition, false, f->source});
  leftDown_ = false;
  panButtons_ = 0;
  pendingWheel_ = 0;
  wheelState_ = WheelState::Idle;
}

void Touch::MousePress(MouseButton button, const Vec2& position, bool overGui) {
  if (button == MouseButton::Left) {
    // A repeated press without a release in between would otherwise restart the finger.
    if (leftDown_) return;
    leftDown_ = true;
    queue_.push_back({Kind::Down, kMouseLeftId, position, overGui, FingerSource::Mouse});
    return;
  }
  // One bit per pan button, 1 for right and 2 for the other. Right then middle goes 0, 1, 3, and
  // only the step away from 0 puts the pair down.
  int bit = button == MouseButton::Right ? 1 : 2;
  bool wasPanning = panButtons_ != 0;
  panButtons_ |= bit;
  if (!wasPanning) {
    queue_.push_back({Kind::Down, kPanIdA, position, overGui, FingerSource::MousePan});
    queue_.push_back({Kind::Down, kPanIdB, position, overGui, FingerSource::MousePan});
  }
}

void Touch::MouseMove(const Vec2& position) {
  if (leftDown_) queue_.push_back({Kind::Move, kMouseLeftId, position, false, FingerSource::Mouse});
  if (panButtons_) {
    queue_.push_back({Kind::Move, kPanIdA, position, false, FingerSource::MousePan});
    queue_.push_back({Kind::Move, kPanIdB, position, false, FingerSource::MousePan});
  }
}

void Touch::MouseRelease(MouseButton button, const Vec2& position) {
  if (button == MouseButton::Left) {
    if (!leftDown_) return;
    leftDown_ = false;
    queue_.push_back({Kind::Up, kMouseLeftId, position, false, FingerSource::Mouse});
    return;
  }
  int bit = button == MouseButton::Right ? 1 : 2;
  // A release of a button that was not recorded as held is ignored, for instance after CancelAll
  // has reset the bits.
  if (!(panButtons_ & bit)) return;
  panButtons_ &= ~bit;
  // From 3, releasing right leaves 2 and the pair stays down; it lifts when the bits reach 0.
  if (!panButtons_) {
    queue_.push_back({Kind::Up, kPanIdA, position, false, FingerSource::MousePan});
    queue_.push_back({Kind::Up, kPanIdB, position, false, FingerSource::MousePan});
  }
}

void Touch::Wheel(float notches, const Vec2& position, bool overGui) {
  // An infinity or NaN would stay in the running sum and end up in the pinch scale.
  if (notches == 0 || !std::isfinite(notches)) return;
  // The position is fixed for the whole pinch; notches that arrive while it runs add to the amount
  // only.
  if (wheelState_ == WheelState::Idle) {
    wheelPosition_ = position;
    wheelOverGui_ = overGui;
  }
  pendingWheel_ += notches;
}

// --- frame -----------------------------------------------------------------------------

void Touch::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!enabled) {
    // The fingers are destroyed here without OnFingerUp, so the selectors must be told to drop
    // theirs at the same time.
    queue_.clear();
    fingers_.clear();
    leftDown_ = false;
    panButtons_ = 0;
    pendingWheel_ = 0;
    wheelState_ = WheelState::Idle;
    for (SelectByFinger* s : selectors_) s->ForgetFingers();
  }
}

// Skips lifted fingers, which remain in the list until the next Update, so an id can be used again
// in the same frame.
Finger* Touch::FindDown(int id) {
  for (auto& f : fingers_)
    if (!f->up && f->index == id) return f.get();
  return nullptr;
}

// Scales the limit with pixel density to keep it about the same physical size: 12 px at a
// reference of 160 dpi becomes 24 px at 320. The max keeps the divisor at 1 or more.
float Touch::TapPixels() const {
  return settings_.tapPixels * scene_.Dpi() / std::max(settings_.referenceDpi, 1.0f);
}

// Plays the wheel as a two-finger pinch: down, rest, move for each frame with notches, and up
// after a pause. The notches that start it stay pending through the rest and are applied in the
// first active frame.
void Touch::StepWheel(double now) {
  switch (wheelState_) {
    case WheelState::Idle:
      if (pendingWheel_ != 0) {
        queue_.push_back(
            {Kind::Down, kWheelIdA, wheelPosition_, wheelOverGui_, FingerSource::WheelPinch});
        queue_.push_back(
            {Kind::Down, kWheelIdB, wheelPosition_, wheelOverGui_, FingerSource::WheelPinch});
        wheelState_ = WheelState::Arming;
        wheelArmFrames_ = kWheelArmFrames;
        wheelApart_ = false;
      }
      break;
    case WheelState::Arming:
      if (--wheelArmFrames_ <= 0) {
        wheelState_ = WheelState::Active;
        wheelLastTime_ = now;
      }
      break;
    case WheelState::Active:
      if (pendingWheel_ != 0) {
        wheelDelta_ = pendingWheel_;
        pendingWheel_ = 0;
        wheelLastTime_ = now;
        // Alternate between together and one pixel apart: opposite movements, no spread.
        wheelApart_ = !wheelApart_;
        // The first time A moves by +1 and B by -1, the next time both return to the centre. The
        // deltas are opposed either way and average to zero.
        Vec2 offset(wheelApart_ ? 1.0f : 0.0f, 0);
        queue_.push_back(
            {Kind::Move, kWheelIdA, wheelPosition_ + offset, false, FingerSource::WheelPinch});
        queue_.push_back(
            {Kind::Move, kWheelIdB, wheelPosition_ - offset, false, FingerSource::WheelPinch});
      } else if (now - wheelLastTime_ >= settings_.wheelReleaseSeconds) {
        queue_.push_back({Kind::Up, kWheelIdA, wheelPosition_, false, FingerSource::WheelPinch});
        queue_.push_back({Kind::Up, kWheelIdB, wheelPosition_, false, FingerSource::WheelPinch});
        // Back in Idle, the next notch may choose a new position and starts again with downs and a
        // rest.
        wheelState_ = WheelState::Idle;
      }
      break;
  }
}

// Runs once per frame. Positions are rolled over before the events are applied, so that the frame
// delta covers all the moves queued since the last call.
void Touch::Update() {
  const double now = scene_.Time();
  // Removes the fingers lifted in the previous Update; pointers to those are invalid from here on.
  std::erase_if(fingers_, [](const auto& f) { return f->up; });
  wheelDelta_ = 0;
  for (auto& f : fingers_) {
    f->lastScreenPosition = f->screenPosition;
    f->age = now - f->downTime;
  }
  if (!enabled_) {
    queue_.clear();
    pendingWheel_ = 0;
    return;
  }
  // Must come before the queue is taken below, so that the wheel events take effect in this same
  // frame.
  StepWheel(now);

  std::vector<Finger*> downs, ups;
  // Lifts a finger and decides whether it was a tap. Both limits are inclusive, and maxSwipe holds
  // the largest distance from the start, so returning to the start does not make a drag a tap.
  auto release = [&](Finger* f, bool cancelled) {
    f->up = true;
    f->age = now - f->downTime;
    bool tapLike = f->source == FingerSource::Touch || f->source == FingerSource::Mouse;
    f->tap = !cancelled && tapLike && f->age <= settings_.tapSeconds && f->maxSwipe <= TapPixels();
    if (f->tap) {
      // Compared with the previous tap, not the first of the series, so a run continues as long as
      // each tap is close enough in time and place to the one before.
      bool repeat = now - lastTapTime_ <= settings_.multiTapSeconds &&
                    glm::length(f->screenPosition - lastTapPosition_) <= TapPixels();
      f->tapCount = repeat ? lastTapCount_ + 1 : 1;
      lastTapTime_ = now;
      lastTapPosition_ = f->screenPosition;
      lastTapCount_ = f->tapCount;
    }
    ups.push_back(f);
  };
  // The queue is emptied before any signal is raised, so input that a handler adds waits for the
  // next Update.
  auto events = std::move(queue_);
  queue_.clear();
  for (const Event& e : events) {
    switch (e.kind) {
      case Kind::Down: {
        // A second down for an id that is still down ends the old finger as cancelled, so two live
        // fingers do not share an id.
        if (Finger* old = FindDown(e.id)) release(old, true);
        auto f = std::make_unique<Finger>();
        f->index = e.id;
        // Ids come back, serials count up, so a serial identifies one particular touch.
        f->serial = ++nextSerial_;
        f->source = e.source;
        f->startScreenPosition = f->lastScreenPosition = f->screenPosition = e.position;
        f->downTime = now;
        f->startedOverGui = e.overGui;
        downs.push_back(f.get());
        fingers_.push_back(std::move(f));
        break;
      }
      case Kind::Move:
        // Moves and ups for an id that is not down are dropped, such as those that follow a
        // cancel.
        if (Finger* f = FindDown(e.id)) {
          f->screenPosition = e.position;
          f->maxSwipe = std::max(f->maxSwipe, glm::length(e.position - f->startScreenPosition));
        }
        break;
      case Kind::Up:
        if (Finger* f = FindDown(e.id)) {
          f->screenPosition = e.position;
          // The up position counts too, so a jump on release can still turn a tap into a drag.
          f->maxSwipe = std::max(f->maxSwipe, glm::length(e.position - f->startScreenPosition));
          release(f, false);
        }
        break;
      case Kind::Cancel:
        if (Finger* f = FindDown(e.id)) release(f, true);
        break;
    }
  }
  // Fingers stay allocated until the next Update, so handlers may keep pointers this frame.
  for (Finger* f : downs) OnFingerDown.Emit(*f);
  // Ups follow all the downs, so a finger that came and went within one frame is reported down, up
  // and then tapped.
  for (Finger* f : ups) {
    OnFingerUp.Emit(*f);
    if (f->tap) OnFingerTap.Emit(*f);
  }
  // Collected after the ups, so the gesture signal gets only the fingers still down and is not
  // raised when there are none.
  FingerList current = Fingers();
  if (!current.empty()) OnGesture.Emit(current);
}

// --- state -----------------------------------------------------------------------------

FingerList Touch::Fingers(bool ignoreStartedOverGui) const {
  FingerList out;
  for (auto& f : fingers_)
    if (!f->up && !(ignoreStartedOverGui && f->startedOverGui)) out.push_back(f.get());
  return out;
}

FingerList Touch::AllFingers() const {
  FingerList out;
  for (auto& f : fingers_) out.push_back(f.get());
  return out;
}

// Also finds a finger lifted in this frame. Null means it is gone, which makes a serial the thing
// to keep across frames rather than a pointer.
const Finger* Touch::FindFinger(uint64_t serial) const {
  for (auto& f : fingers_)
    if (f->serial == serial) return f.get();
  return nullptr;
}

int Touch::SelectedCount() const {
  int n = 0;
  for (SelectByFinger* s : selectors_) n += s->SelectedCount();
  return n;
}

// --- gesture queries -------------------------------------------------------------------

Vec2 Touch::ScreenCenter(const FingerList& fingers) {
  if (fingers.empty()) return Vec2(0);
  Vec2 sum(0);
  for (const Finger* f : fingers) sum += f->screenPosition;
  return sum / static_cast<float>(fingers.size());
}

Vec2 Touch::LastScreenCenter(const FingerList& fingers) {
  if (fingers.empty()) return Vec2(0);
  Vec2 sum(0);
  for (const Finger* f : fingers) sum += f->lastScreenPosition;
  return sum / static_cast<float>(fingers.size());
}

Vec2 Touch::ScreenDelta(const FingerList& fingers) {
  if (fingers.empty()) return Vec2(0);
  Vec2 sum(0);
  for (const Finger* f : fingers) sum += f->ScreenDelta();
  return sum / static_cast<float>(fingers.size());
}

float Touch::PinchRatio(const FingerList& fingers) {
  // Wheel fingers are left out because their one-pixel wobble would give meaningless ratios;
  // PinchScale adds the wheel's share.
  FingerList real;
  for (const Finger* f : fingers)
    if (f->source != FingerSource::WheelPinch) real.push_back(f);
  if (real.size() < 2) return 1.0f;
  Vec2 c = ScreenCenter(real), lc = LastScreenCenter(real);
  float now = 0, last = 0;
  for (const Finger* f : real) {
    now += glm::length(f->screenPosition - c);
    last += glm::length(f->lastScreenPosition - lc);
  }
  // Fingers lying on one point have no spread, as with a mouse pan. The negated tests also catch
  // NaN.
  if (!(now > 0) || !(last > 0)) return 1.0f;
  return now / last;
}

// Each notch multiplies the scale, so with a step of 0.2 and a sensitivity of 0.5, two notches
// give 1.1 * 1.1 = 1.21 and two back give 1 / 1.21. A sensitivity of 0 turns the wheel off.
float Touch::PinchScale(const FingerList& fingers, float wheelSensitivity) const {
  float scale = PinchRatio(fingers);
  if (wheelSensitivity != 0 && wheelDelta_ != 0)
    scale *= std::pow(1.0f + settings_.wheelStep * wheelSensitivity, wheelDelta_);
  return scale;
}

float Touch::TwistDegrees(const FingerList& fingers) {
  if (fingers.size() < 2) return 0;
  Vec2 c = ScreenCenter(fingers), lc = LastScreenCenter(fingers);
  float sum = 0;
  int n = 0;
  for (const Finger* f : fingers) {
    Vec2 a = f->lastScreenPosition - lc, b = f->screenPosition - c;
    // A finger on the centre has no direction, so it is left out of both the sum and the count.
    if (glm::length(a) <= 0 || glm::length(b) <= 0) continue;
    // The signed angle from the old to the new direction, from -180 to 180 degrees and positive
    // counter-clockwise with y up. A turn from (1, 0) to (0, 1) has cross product 1 and dot
    // product 0, which is +90.
    float d = std::atan2(a.x * b.y - a.y * b.x, glm::dot(a, b));
    sum += d;
    ++n;
  }
  return n ? sum / static_cast<float>(n) * kRad2Deg : 0.0f;
}

Vec3 Touch::WorldDelta(const FingerList& fingers, float distance, const Camera& camera) {
  if (fingers.empty()) return Vec3(0);
  Vec3 sum(0);
  // Each finger is projected at the same distance and the results are averaged, so fingers moving
  // in opposite directions cancel out.
  for (const Finger* f : fingers) sum += f->GetWorldDelta(distance, camera);
  return sum / static_cast<float>(fingers.size());
}

}  // namespace Orvanta::Engine
