/*
 * Fades the parts of a model group by level, following one slider. OnCreate adds a RankLevel
 * beside each EffectController it finds and numbers the positive levels 1 to n without gaps.
 * BindSliderController then ties ActiveSelf to saving and restoring the parts, and the slider to
 * SetSliderValue, which acts only while the display is on.
 */
#include "tools/rank_display.h"

#include <algorithm>
#include <cmath>

#include "viewer/effect_controller.h"

namespace Orvanta::Model::Tools {

using Panel::Component::EffectController;

void RankDisplay::RankLevel::Remember() {
  if (!effectController) effectController = GetNode().GetComponent<EffectController>();
  if (!effectController) return;
  originAlpha = effectController->Alpha();
  originActive = GetNode().ActiveSelf();
}

void RankDisplay::RankLevel::SetScale(float s) {
  if (!effectController) return;
  // UnitPercetage is one over the number of groups, so s / UnitPercetage counts groups already
  // faded. With four groups and s = 0.375 that is 1.5: group 1 gets -0.5, group 2 gets 0.5 and
  // group 3 gets 1.5. The result is not clamped here.
  const float a = InitialAlpha * (static_cast<float>(LevelGroup) - s / UnitPercetage);
  effectController->SetAlpha(a);
  effectController->SetIsTransparent(a < 1);
}

void RankDisplay::RankLevel::BeginRankDisplay() {
  // Taken again on each start, since opacity and shown state may have changed since the component
  // was created.
  Remember();
  if (!effectController) return;
  GetNode().SetActive(true);
  // Group 0 stays opaque and negative groups stay invisible for the whole display, because
  // SetSliderValue skips both.
  if (LevelGroup == 0) {
    effectController->SetIsTransparent(false);
    effectController->SetAlpha(1);
  } else if (LevelGroup < 0) {
    effectController->SetIsTransparent(true);
    effectController->SetAlpha(0);
  }
}

void RankDisplay::RankLevel::EndRankDisplay() {
  if (!effectController) return;
  GetNode().SetActive(originActive);
  effectController->SetAlpha(originAlpha);
  effectController->SetIsTransparent(originAlpha < 1);
}

void RankDisplay::OnCreate() {
  std::vector<EffectController*> controllers =
      GetNode().GetComponentsInChildren<EffectController>(true);
  std::vector<int32_t> levels;
  for (EffectController* c : controllers)
    if (c->Level > 0) levels.push_back(c->Level);
  std::sort(levels.begin(), levels.end());
  // Gaps and duplicates go: levels 2, 5, 5, 9 become 2, 5, 9, so level 5 is group 2 and the unit
  // is 1/3.
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  const float unit = levels.empty() ? 1.0f : 1.0f / static_cast<float>(levels.size());
  for (EffectController* c : controllers) {
    auto* level = c->GetNode().AddComponent<RankLevel>();
    level->UnitPercetage = unit;
    level->InitialAlpha = 1;
    if (c->Level > 0) {
      const auto at = std::lower_bound(levels.begin(), levels.end(), c->Level);
      level->LevelGroup = 1 + static_cast<int32_t>(at - levels.begin());
    } else {
      level->LevelGroup = c->Level;
    }
    levels_.push_back(level);
  }
}

void RankDisplay::OnDestroy() {
  isDisposed_ = true;
  subscriptions_.Unsubscribe();
}

RankDisplay& RankDisplay::BindSliderController(RankSlider* slider) {
  if (!slider) return *this;
  subscriptions_.Add(ActiveSelf.Subscribe([this, slider](bool on) {
    on_ = on;
    if (on) {
      for (RankLevel* level : levels_) level->BeginRankDisplay();
      slider->SetValue(0);
      // Called directly, so the start position is applied even if the slider already stood at 0
      // and reports no change.
      SetSliderValue(static_cast<double>(slider->Value()) * 100);
    } else {
      for (RankLevel* level : levels_) level->EndRankDisplay();
    }
  }));
  subscriptions_.Add(slider->value.AsObservable().Skip(1).Subscribe([this](float v) {
    if (on_) SetSliderValue(static_cast<double>(v) * 100);
  }));
  return *this;
}

void RankDisplay::SetSliderValue(double value) {
  const float v = static_cast<float>(value);
  // Rises and falls again: 0 gives 0, 25 gives 0.5, 50 gives 1, 75 gives 0.5 and 100 gives 0. The
  // parts are faded out furthest at the middle of the slider.
  const float s = (100.0f - 2.0f * std::abs(v - 50.0f)) / 100.0f;
  for (RankLevel* level : levels_)
    if (level->LevelGroup > 0) level->SetScale(s);
}

float RankDisplay::UserAlpha(const EffectController& controller) {
  const auto* level = controller.GetNode().GetComponent<RankLevel>();
  const auto* display = level ? controller.GetNode().GetComponentInParent<RankDisplay>() : nullptr;
  if (display && display->on_) return std::clamp(level->originAlpha, 0.0f, 1.0f);
  return std::clamp(controller.Alpha(), 0.0f, 1.0f);
}

}  // namespace Orvanta::Model::Tools
