#pragma once
// The touch machinery of the current scene, made once per scene: a node with the
// select-by-finger component (at most one selected object, deselected when its fingers
// lift or a finger hits nothing) that selects at every finger-down. Enabled switches the
// scene's touch layer on and off.
#include <vector>
#include "core/rx/subject.h"

#include "core/rx/subscription.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/selection.h"

namespace Holo::Utils {

class TouchGestureGenerator {
 public:
  static TouchGestureGenerator& Instance();

  // Builds the machinery in `scene`, replacing what an earlier call built there; call it
  // again whenever the active scene changes.
  void Load(Orvanta::Engine::Scene& scene);
  Orvanta::Engine::SelectByFinger* Selector() const { return selector_; }

  bool Enabled() const { return enabledSubject.Value(); }
  void SetEnabled(bool enabled) { enabledSubject.SetValue(enabled); }
  void EnableUserInteraction() { SetEnabled(true); }
  void DisableUserInteraction() { SetEnabled(false); }

  Orvanta::Rx::ReactiveProperty<bool> enabledSubject{true};

 private:
  TouchGestureGenerator() = default;
  void Forget();

  Orvanta::Engine::Scene* scene_ = nullptr;
  Orvanta::Engine::Node* node_ = nullptr;
  Orvanta::Engine::SelectByFinger* selector_ = nullptr;
  std::vector<Orvanta::Rx::Subscription> subscriptions_;
};

}  // namespace Holo::Utils
