#pragma once
// Selecting nodes with fingers.
//
// A Selectable marks a node (and its subtree's colliders) as selectable. A SelectByFinger
// component selects the Selectable whose collider a finger's ray hits first (nearest
// Selectable on the hit node or its ancestors) and remembers which fingers selected it.
// FingerFilter gives drag components the fingers they may use: all fingers, or only those
// that selected a given Selectable.
#include <cstdint>
#include <string>
#include <vector>

#include "core/rx/subscription.h"
#include "core/signal/signal.h"
#include "engine/material.h"
#include "engine/node.h"
#include "engine/physics.h"
#include "engine/touch.h"

namespace Orvanta::Engine {

class Camera;
class SelectByFinger;

class Selectable : public Component {
 public:
  bool IsSelected() const { return selectedBy_ != nullptr; }
  SelectByFinger* SelectedBy() const { return selectedBy_; }
  // The fingers that selected it and are still down, in the order they selected it.
  FingerList SelectingFingers() const;
  bool IsSelectedBy(const Finger& finger) const;
  void Deselect();

  Signal<const Finger*> OnSelected;  // the finger, or nullptr when selected without one
  Signal<> OnDeselected;
  Signal<> OnDestroyed;  // after the last OnDeselected, before the component goes

 protected:
  void OnDestroy() override;

 private:
  friend class SelectByFinger;
  SelectByFinger* selectedBy_ = nullptr;
  std::vector<uint64_t> fingers_;  // Finger::serial
};

class SelectByFinger : public Component {
 public:
  enum class Limit { Unlimited, StopAtMax, DeselectFirst };
  enum class Reselect { KeepSelected, Deselect, DeselectAndSelect, SelectAgain };
  struct Options {
    // Deselect a Selectable once every finger that selected it has lifted.
    bool deselectWithFingers = false;
    // A finger whose ray finds no Selectable deselects everything.
    bool deselectWithNothing = false;
    Limit limit = Limit::Unlimited;
    int maxSelectables = 0;  // 0: no maximum
    // A finger that hits a Selectable this component already selected.
    Reselect reselect = Reselect::SelectAgain;
    uint32_t layerMask = Physics::kDefaultRaycastLayers;
    // Select at every finger-down by itself (otherwise call SelectScreenPosition).
    bool selectOnFingerDown = false;
    bool ignoreStartedOverGui = true;
  };

  SelectByFinger();
  explicit SelectByFinger(const Options& options);
  Options& GetOptions() { return options_; }

  // The camera for the rays: the one set, else the scene's main camera.
  Camera* GetCamera() const;
  void SetCamera(Camera* camera) { camera_ = camera; }

  // Casts the finger's ray and selects what it finds. Wheel-made fingers, fingers that
  // started over the UI (unless allowed) and an inactive selector select nothing.
  bool SelectScreenPosition(const Finger& finger);
  Selectable* FindSelectable(const Vec2& screenPosition) const;
  bool Select(Selectable& selectable, const Finger* finger = nullptr);
  void Deselect(Selectable& selectable);
  void DeselectAll();

  int SelectedCount() const { return static_cast<int>(selected_.size()); }
  const std::vector<Selectable*>& Selected() const { return selected_; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  friend class Touch;
  void HandleFingerUp(const Finger& finger);
  void ForgetFingers();

  Options options_;
  Camera* camera_ = nullptr;
  std::vector<Selectable*> selected_;
  Rx::CompositeSubscription subscriptions_;
};

// Base of components that react to the selection of the Selectable on their node (or its
// nearest ancestor). Subclasses that override OnCreate or OnEnable call the base first.
class SelectableListener : public Component {
 public:
  Selectable* GetSelectable() const { return selectable_; }

 protected:
  void OnCreate() override { Bind(); }
  void OnEnable() override { Bind(); }
  void OnDestroy() override;
  virtual void OnSelect(const Finger* /*finger*/) {}
  virtual void OnDeselect() {}

 private:
  void Bind();
  Selectable* selectable_ = nullptr;
  Rx::CompositeSubscription subscriptions_;
};

// Writes a colour into the node's MeshRenderer overrides: `selectedColor` while selected,
// `defaultColor` otherwise (property "_Color" unless changed).
class SelectableColor : public SelectableListener {
 public:
  SelectableColor() = default;
  SelectableColor(const Color& defaultColor, const Color& selectedColor)
      : defaultColor_(defaultColor), selectedColor_(selectedColor) {}

  const Color& DefaultColor() const { return defaultColor_; }
  void SetDefaultColor(const Color& c);
  const Color& SelectedColor() const { return selectedColor_; }
  void SetSelectedColor(const Color& c);
  void SetPropertyName(std::string name);
  void Apply();

 protected:
  void OnEnable() override;
  void OnSelect(const Finger* finger) override;
  void OnDeselect() override;

 private:
  Color defaultColor_{1, 1, 1, 1};
  Color selectedColor_{0, 1, 0, 1};
  int property_ = PropertyToId("_Color");
};

class FingerFilter {
 public:
  enum class Mode { AllFingers, ManuallyAddedFingers };

  Mode mode = Mode::AllFingers;
  bool ignoreStartedOverGui = true;
  // When set, only fingers that selected it count; it must outlive the filter or be reset.
  Selectable* requiredSelectable = nullptr;
  int requiredFingerCount = 0;  // 0: any number, else exactly this many or none

  void AddFinger(const Finger& finger);
  void RemoveFinger(const Finger& finger);
  void RemoveAllFingers() { manual_.clear(); }
  FingerList GetFingers(const Touch& touch) const;

 private:
  std::vector<uint64_t> manual_;
};

}  // namespace Orvanta::Engine
