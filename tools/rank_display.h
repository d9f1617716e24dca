#pragma once
// Layer display ("逐层显示"): every tissue has a level; the slider fades the tissues of
// the lowest level out first, then the next. Switching on remembers each tissue's opacity
// and shown state, switching off restores them.
#include <cstdint>
#include <vector>

#include "core/rx/subject.h"
#include "core/rx/subscription.h"
#include "engine/node.h"
#include "tools/i_toggleable.h"

namespace Orvanta::Panel::Component {
class EffectController;
}

namespace Orvanta::Model::Tools {

// The page's slider as the layer display sees it: a value 0..1 that the view writes and
// the tool may set.
class RankSlider {
 public:
  Rx::ReactiveProperty<float> value{0};
  void SetValue(float v) { value.SetValue(v); }
  float Value() const { return value.Value(); }
};

class RankDisplay : public Engine::Component, public Common::IToggleable {
 public:
  class RankLevel : public Engine::Component {
   public:
    float UnitPercetage = 1;
    int32_t LevelGroup = 0;
    float InitialAlpha = 1;
    float originAlpha = 1;
    bool originActive = true;
    Panel::Component::EffectController* effectController = nullptr;

    void SetScale(float scale);
    void BeginRankDisplay();
    void EndRankDisplay();

   protected:
    void OnCreate() override { Remember(); }

   private:
    void Remember();
  };

  RankDisplay& BindSliderController(RankSlider* slider);
  void SetSliderValue(double value);

  bool IsDisposed() const override { return isDisposed_; }
  void Dispose() override { isDisposed_ = true; }
  void SetActive(bool active) override { ActiveSelf.OnNext(active); }
  void SetVisible(bool /*visible*/) override {}
  void Toggle() override {}
  void Synchronize() override {}

  Rx::Subject<bool> ActiveSelf;
  const std::vector<RankLevel*>& Levels() const { return levels_; }
  // The user's own opacity of a tissue while the display fades it (what a save stores),
  // or its current one when the display is off or does not hold it.
  static float UserAlpha(const Panel::Component::EffectController& controller);

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  bool isDisposed_ = false;
  bool on_ = false;
  std::vector<RankLevel*> levels_;
  Rx::CompositeSubscription subscriptions_;
};

}  // namespace Orvanta::Model::Tools
