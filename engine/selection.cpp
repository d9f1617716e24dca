/*
 * Keeps finger-driven selection consistent between the selecting component and the objects it
 * selects. A selector lists what it selected, and each selected object points back to that
 * selector and stores the serials of the fingers that picked it. Select and Deselect change both
 * sides together and then emit, so handlers see the new state. Listeners bind to the nearest
 * selectable and follow its signals; the colour component rewrites its renderer from the current
 * state. Fingers are remembered by serial and looked up in the touch layer when needed.
 */
#include "engine/selection.h"

#include <algorithm>

#include "engine/camera.h"
#include "engine/mesh_renderer.h"
#include "engine/scene.h"

namespace Orvanta::Engine {

// --- Selectable ------------------------------------------------------------------------

FingerList Selectable::SelectingFingers() const {
  FingerList out;
  if (!selectedBy_) return out;
  const Touch& touch = GetScene().GetTouch();
  for (uint64_t serial : fingers_)
    if (const Finger* f = touch.FindFinger(serial); f && !f->up) out.push_back(f);
  return out;
}

// Compares serials only, so unlike SelectingFingers it still matches a finger that is already up.
// HandleFingerUp relies on this.
bool Selectable::IsSelectedBy(const Finger& finger) const {
  return std::find(fingers_.begin(), fingers_.end(), finger.serial) != fingers_.end();
}

void Selectable::Deselect() {
  if (selectedBy_) selectedBy_->Deselect(*this);
}

void Selectable::OnDestroy() {
  // Deselecting comes first because listeners drop their connections on OnDestroyed and would
  // otherwise miss the last OnDeselected.
  Deselect();
  OnDestroyed.Emit();
}

// --- SelectByFinger --------------------------------------------------------------------

SelectByFinger::SelectByFinger() = default;
SelectByFinger::SelectByFinger(const Options& options) : options_(options) {}

void SelectByFinger::OnCreate() {
  Touch& touch = GetScene().GetTouch();
  touch.selectors_.push_back(this);
  subscriptions_.Add(touch.OnFingerUp.Connect([this](const Finger& f) { HandleFingerUp(f); }));
  subscriptions_.Add(touch.OnFingerDown.Connect([this](const Finger& f) {
    if (options_.selectOnFingerDown) SelectScreenPosition(f);
  }));
}

void SelectByFinger::OnDestroy() {
  // Finger signals are cut before DeselectAll emits to outside handlers. DeselectAll then clears
  // the back pointers that would otherwise dangle.
  subscriptions_.Unsubscribe();
  DeselectAll();
  std::erase(GetScene().GetTouch().selectors_, this);
}

Camera* SelectByFinger::GetCamera() const {
  return camera_ ? camera_ : GetScene().MainCamera();
}

Selectable* SelectByFinger::FindSelectable(const Vec2& screenPosition) const {
  Camera* camera = GetCamera();
  if (!camera) return nullptr;
  auto hit = Physics::Raycast(GetScene(), camera->ScreenPointToRay(screenPosition),
                              Physics::kInfinity, options_.layerMask);
  if (!hit) return nullptr;
  // Only this one hit is considered, so a collider without a Selectable hides those behind it. A
  // disabled Selectable is passed over and the walk continues to its ancestors.
  for (Node* n = hit->node; n; n = n->Parent())
    for (Selectable* s : n->GetComponents<Selectable>())
      if (s->IsActiveAndEnabled()) return s;
  return nullptr;
}

bool SelectByFinger::SelectScreenPosition(const Finger& finger) {
  if (!IsActiveAndEnabled() || finger.up) return false;
  if (finger.source == FingerSource::WheelPinch) return false;
  if (options_.ignoreStartedOverGui && finger.startedOverGui) return false;
  Selectable* s = FindSelectable(finger.screenPosition);
  if (!s) {
    if (options_.deselectWithNothing) DeselectAll();
    return false;
  }
  return Select(*s, &finger);
}

// Returns true when s was selected or kept, and false when it is destroyed, refused by the limit
// or toggled off by Reselect::Deselect.
bool SelectByFinger::Select(Selectable& s, const Finger* finger) {
  if (s.IsDestroyed()) return false;
  auto addFinger = [&] {
    if (finger && !s.IsSelectedBy(*finger)) s.fingers_.push_back(finger->serial);
  };
  if (s.selectedBy_ && s.selectedBy_ != this) s.selectedBy_->Deselect(s);
  if (s.selectedBy_ == this) {
    switch (options_.reselect) {
      case Reselect::KeepSelected:
        addFinger();
        return true;
      case Reselect::SelectAgain:
        addFinger();
        s.OnSelected.Emit(finger);
        return true;
      case Reselect::Deselect:
        Deselect(s);
        return false;
      case Reselect::DeselectAndSelect:
        // Continues into a fresh selection below. With a maximum of 2 and both slots used, this
        // frees one, so StopAtMax lets s back in, now at the end of selected_.
        Deselect(s);
        break;
    }
  }
  if (options_.maxSelectables > 0 && options_.limit != Limit::Unlimited) {
    if (options_.limit == Limit::StopAtMax && SelectedCount() >= options_.maxSelectables)
      return false;
    // With a maximum of 2 and A, B selected, picking C drops A and leaves B, C. It is a loop
    // because the maximum can be lowered through GetOptions while more are selected.
    while (options_.limit == Limit::DeselectFirst && !selected_.empty() &&
           SelectedCount() >= options_.maxSelectables)
      Deselect(*selected_.front());
  }
  selected_.push_back(&s);
  s.selectedBy_ = this;
  s.fingers_.clear();
  addFinger();
  s.OnSelected.Emit(finger);
  return true;
}

void SelectByFinger::Deselect(Selectable& s) {
  // Every entry of selected_ must have selectedBy_ set to this selector. An entry that broke the
  // rule would return here without being erased, and DeselectAll would never finish.
  if (s.selectedBy_ != this) return;
  std::erase(selected_, &s);
  s.selectedBy_ = nullptr;
  s.fingers_.clear();
  s.OnDeselected.Emit();
}

void SelectByFinger::DeselectAll() {
  while (!selected_.empty()) Deselect(*selected_.back());
}

void SelectByFinger::HandleFingerUp(const Finger& finger) {
  // Iterates over a copy because Deselect erases from selected_ and its handlers may change the
  // selection further.
  auto snapshot = selected_;
  for (Selectable* s : snapshot) {
    if (s->selectedBy_ != this || !s->IsSelectedBy(finger)) continue;
    std::erase(s->fingers_, finger.serial);
    // If fingers 4 and 7 selected s, lifting 4 keeps it and lifting 7 deselects it. Asking
    // SelectingFingers rather than fingers_ keeps serials of vanished fingers from holding the
    // selection.
    if (options_.deselectWithFingers && s->SelectingFingers().empty()) Deselect(*s);
  }
}

void SelectByFinger::ForgetFingers() {
  auto snapshot = selected_;
  for (Selectable* s : snapshot) {
    // Something selected without a finger has no serials and stays selected here.
    bool had = !s->fingers_.empty();
    s->fingers_.clear();
    if (had && options_.deselectWithFingers) Deselect(*s);
  }
}

// --- SelectableListener ----------------------------------------------------------------

void SelectableListener::Bind() {
  // Runs at creation and at each enable: it connects once, and tries again later if no Selectable
  // was found.
  if (selectable_) return;
  selectable_ = GetNode().GetComponentInParent<Selectable>();
  if (!selectable_) return;
  subscriptions_.Add(selectable_->OnSelected.Connect([this](const Finger* f) {
    // Destruction can be queued, so a signal may arrive after Destroy but before OnDestroy
    // disconnects.
    if (!IsDestroyed()) OnSelect(f);
  }));
  subscriptions_.Add(selectable_->OnDeselected.Connect([this] {
    if (!IsDestroyed()) OnDeselect();
  }));
  subscriptions_.Add(selectable_->OnDestroyed.Connect([this] {
    subscriptions_.Clear();
    selectable_ = nullptr;
  }));
}

void SelectableListener::OnDestroy() {
  subscriptions_.Unsubscribe();
  selectable_ = nullptr;
}

// --- SelectableColor -------------------------------------------------------------------

void SelectableColor::SetDefaultColor(const Color& c) {
  defaultColor_ = c;
  Apply();
}

void SelectableColor::SetSelectedColor(const Color& c) {
  selectedColor_ = c;
  Apply();
}

void SelectableColor::SetPropertyName(std::string name) {
  property_ = PropertyToId(name);
  Apply();
}

void SelectableColor::Apply() {
  auto* renderer = GetNode().GetComponent<MeshRenderer>();
  if (!renderer) return;
  bool selected = GetSelectable() && GetSelectable()->IsSelected();
  PropertyBlock block;
  // Starts from the current overrides so that writing the colour back keeps the other properties.
  renderer->GetPropertyBlock(block);
  block.SetColor(property_, selected ? selectedColor_ : defaultColor_);
  renderer->SetPropertyBlock(block);
}

void SelectableColor::OnEnable() {
  // The base binds first, so Apply can read a selection made before this component was listening.
  SelectableListener::OnEnable();
  Apply();
}

void SelectableColor::OnSelect(const Finger*) {
  Apply();
}
void SelectableColor::OnDeselect() {
  Apply();
}

// --- FingerFilter ----------------------------------------------------------------------

void FingerFilter::AddFinger(const Finger& finger) {
  if (std::find(manual_.begin(), manual_.end(), finger.serial) == manual_.end())
    manual_.push_back(finger.serial);
}

void FingerFilter::RemoveFinger(const Finger& finger) {
  std::erase(manual_, finger.serial);
}

FingerList FingerFilter::GetFingers(const Touch& touch) const {
  FingerList fingers;
  if (mode == Mode::ManuallyAddedFingers) {
    for (uint64_t serial : manual_)
      if (const Finger* f = touch.FindFinger(serial); f && !f->up) fingers.push_back(f);
  } else {
    fingers = touch.Fingers();
  }
  if (ignoreStartedOverGui)
    std::erase_if(fingers, [](const Finger* f) { return f->startedOverGui; });
  // Fingers are matched by pointer, so `touch` must belong to the scene of requiredSelectable.
  if (requiredSelectable) {
    FingerList selecting = requiredSelectable->SelectingFingers();
    std::erase_if(fingers, [&](const Finger* f) {
      return std::find(selecting.begin(), selecting.end(), f) == selecting.end();
    });
  }
  // Counted after the other filters: with a required count of 2, three fingers of which one
  // started over the UI still pass.
  if (requiredFingerCount > 0 && static_cast<int>(fingers.size()) != requiredFingerCount)
    fingers.clear();
  return fingers;
}

}  // namespace Orvanta::Engine
