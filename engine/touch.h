#pragma once
// The touch layer of a scene: fingers, finger events and gesture queries.
//
// Input (from the platform bridge, between frames) is queued and applied at the start of
// the next frame (Scene::Tick): fingers that went down are listed with their current and
// previous-frame screen positions, OnFingerDown / OnFingerUp / OnFingerTap fire, then
// OnGesture with the fingers still down. Screen positions are pixels with the origin at the
// bottom left. A released finger is still reachable (AllFingers, FindFinger) for the rest
// of the frame in which it went up.
//
// Mouse mapping: the left button drags one finger; the right or middle button drags two
// fingers held together (a two-finger pan); the wheel makes a pinch: two fingers go down
// at the cursor, and each later frame with wheel movement nudges them apart or together
// (so they move in opposite directions) while WheelDelta() carries the notches, which
// PinchScale turns into a factor with its wheel sensitivity. They lift once the wheel has
// been still for TouchSettings::wheelReleaseSeconds.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/signal/signal.h"
#include "engine/math.h"

namespace Orvanta::Engine {

class Camera;
class Scene;
class SelectByFinger;

enum class FingerSource : uint8_t { Touch, Mouse, MousePan, WheelPinch };
enum class MouseButton : uint8_t { Left, Right, Middle };

struct Finger {
  int index = 0;        // input id (negative for fingers made from the mouse)
  uint64_t serial = 0;  // unique per press, never reused
  FingerSource source = FingerSource::Touch;
  Vec2 startScreenPosition{0};
  Vec2 lastScreenPosition{0};  // at the previous frame (the down position in its first frame)
  Vec2 screenPosition{0};
  double downTime = 0;  // scene time of the press
  double age = 0;       // seconds since the press
  float maxSwipe = 0;   // largest distance from the start position so far, pixels
  bool up = false;      // released in this frame
  bool tap = false;     // this release is a tap
  int tapCount = 0;     // 1 for a single tap, 2 for a double tap ...
  bool startedOverGui = false;

  Vec2 ScreenDelta() const { return screenPosition - lastScreenPosition; }
  Vec2 SwipeScreenDelta() const { return screenPosition - startScreenPosition; }
  Ray GetRay(const Camera& camera) const;
  Vec3 GetWorldPosition(float distance, const Camera& camera) const;
  Vec3 GetLastWorldPosition(float distance, const Camera& camera) const;
  Vec3 GetWorldDelta(float distance, const Camera& camera) const;
};

using FingerList = std::vector<const Finger*>;

struct TouchSettings {
  double tapSeconds = 0.25;  // a tap is released within this time ...
  float tapPixels = 12;      // ... having strayed at most this far (at referenceDpi)
  float referenceDpi = 160;  // pixel thresholds scale with the screen's dpi / this
  double multiTapSeconds = 0.3;
  float wheelStep = 0.2f;  // a wheel notch scales by (1 + wheelStep * sensitivity)
  double wheelReleaseSeconds = 0.25;
};

class Touch {
 public:
  explicit Touch(Scene& scene);
  ~Touch();
  Touch(const Touch&) = delete;
  Touch& operator=(const Touch&) = delete;

  // --- input ---
  // A down for an id that is still down ends the old press first.
  void FingerDown(int id, const Vec2& position, bool overGui = false);
  void FingerMove(int id, const Vec2& position);
  void FingerUp(int id, const Vec2& position);
  // Lifts every finger without taps (focus lost, touch cancelled).
  void CancelAll();
  void MousePress(MouseButton button, const Vec2& position, bool overGui = false);
  void MouseMove(const Vec2& position);
  void MouseRelease(MouseButton button, const Vec2& position);
  // Wheel notches (positive: away from the user, zoom in); 120 Qt angle units per notch.
  void Wheel(float notches, const Vec2& position, bool overGui = false);
  static Vec2 FromTopLeft(const Vec2& p, float screenHeight) { return {p.x, screenHeight - p.y}; }

  // --- frame (Scene::Tick calls it) ---
  void Update();
  bool Enabled() const { return enabled_; }
  // Disabled: input is dropped and no fingers are listed.
  void SetEnabled(bool enabled);
  TouchSettings& Settings() { return settings_; }
  const TouchSettings& Settings() const { return settings_; }

  // --- state ---
  FingerList Fingers(bool ignoreStartedOverGui = false) const;  // down now
  FingerList AllFingers() const;                                // also those released in this frame
  const Finger* FindFinger(uint64_t serial) const;
  float WheelDelta() const { return wheelDelta_; }  // notches applied in this frame
  // Sum of the selected counts of the scene's SelectByFinger components.
  int SelectedCount() const;
  const std::vector<SelectByFinger*>& Selectors() const { return selectors_; }

  Signal<const Finger&> OnFingerDown;
  Signal<const Finger&> OnFingerUp;
  Signal<const Finger&> OnFingerTap;
  Signal<const FingerList&> OnGesture;

  // --- gesture queries ---
  static Vec2 ScreenCenter(const FingerList& fingers);
  static Vec2 LastScreenCenter(const FingerList& fingers);
  // Average movement since the previous frame, pixels.
  static Vec2 ScreenDelta(const FingerList& fingers);
  // Mean distance from the centre now / at the previous frame; 1 below two fingers.
  // Fingers made by the wheel are left out.
  static float PinchRatio(const FingerList& fingers);
  // PinchRatio times the wheel factor of this frame for the given sensitivity.
  float PinchScale(const FingerList& fingers, float wheelSensitivity = 0) const;
  // Mean turn of the fingers about their centre since the previous frame, degrees,
  // counter-clockwise on screen positive.
  static float TwistDegrees(const FingerList& fingers);
  // Average world movement of the fingers at `distance` in front of the camera.
  static Vec3 WorldDelta(const FingerList& fingers, float distance, const Camera& camera);

 private:
  friend class SelectByFinger;
  enum class Kind : uint8_t { Down, Move, Up, Cancel };
  struct Event {
    Kind kind;
    int id;
    Vec2 position;
    bool overGui;
    FingerSource source;
  };
  enum class WheelState : uint8_t { Idle, Arming, Active };

  Finger* FindDown(int id);
  void StepWheel(double now);
  float TapPixels() const;

  Scene& scene_;
  TouchSettings settings_;
  bool enabled_ = true;
  std::vector<std::unique_ptr<Finger>> fingers_;
  std::vector<Event> queue_;
  std::vector<SelectByFinger*> selectors_;
  uint64_t nextSerial_ = 0;
  float wheelDelta_ = 0;

  bool leftDown_ = false;
  int panButtons_ = 0;
  float pendingWheel_ = 0;
  Vec2 wheelPosition_{0};
  bool wheelOverGui_ = false;
  WheelState wheelState_ = WheelState::Idle;
  int wheelArmFrames_ = 0;
  bool wheelApart_ = false;
  double wheelLastTime_ = 0;

  double lastTapTime_ = -1e9;
  Vec2 lastTapPosition_{0};
  int lastTapCount_ = 0;
};

}  // namespace Orvanta::Engine
