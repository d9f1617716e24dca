// The layer display: ranks from levels, the slider's fade, and the model left as found.
#include <gtest/gtest.h>

#include "tools/rank_display.h"
#include "tools/test/tool_fixture.h"

namespace Orvanta::Model::Tools::Testing {
namespace {

using Panel::Component::EffectController;

// Fixture for the layer display. All tissues share one box, because only their level matters here.
class RankDisplayTest : public ToolFixture {
 protected:
  EffectController* Add(const char* name, int level) {
    return AddTissue(name, Vec3(-0.1f), Vec3(0.1f), level);
  }
  RankDisplay::RankLevel* LevelOf(EffectController* c) {
    return c->GetNode().GetComponent<RankDisplay::RankLevel>();
  }
};

TEST_F(RankDisplayTest, LevelsRankAndTheSliderFadesThemInTurn) {
  EffectController* a = Add("a", 3);
  EffectController* b = Add("b", 5);
  EffectController* c = Add("c", 5);
  EffectController* d = Add("d", 9);
  EffectController* base = Add("base", 0);
  EffectController* gone = Add("gone", -1);
  gone->SetAlpha(0.4f);
  gone->GetNode().SetActive(false);  // hidden by the user before
  Step();
  auto* display = modelGroup->AddComponent<RankDisplay>();
  RankSlider slider;
  display->BindSliderController(&slider);
  // Equal levels share a rank and gaps close up: 3, 5, 5, 9 become 1, 2, 2, 3. Level 0 stays 0 and
  // -1 stays -1.
  const int expected[] = {1, 2, 2, 3, 0, -1};
  EffectController* all[] = {a, b, c, d, base, gone};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(LevelOf(all[i])->LevelGroup, expected[i]) << i;
    // Three distinct positive levels give each rank a third of the range.
    EXPECT_FLOAT_EQ(LevelOf(all[i])->UnitPercetage, 1 / 3.0f);
  }

  // Set to a value other than 0 first, so that the reset on activation can be seen.
  slider.SetValue(0.7f);
  display->SetActive(true);
  EXPECT_FLOAT_EQ(slider.Value(), 0);  // starts at 0: everything opaque
  EXPECT_GE(a->Alpha(), 1);
  EXPECT_FLOAT_EQ(base->Alpha(), 1);
  EXPECT_FALSE(base->IsTransparent());
  EXPECT_FLOAT_EQ(gone->Alpha(), 0);
  EXPECT_TRUE(gone->GetNode().ActiveSelf());

  // The alphas fit rank - 3 * s: 1 - 1.5 = -0.5, 2 - 1.5 = 0.5 and 3 - 1.5 = 1.5. They are not
  // clamped to 0..1.
  slider.SetValue(0.25f);  // s = 0.5
  EXPECT_FLOAT_EQ(a->Alpha(), -0.5f);
  EXPECT_FLOAT_EQ(b->Alpha(), 0.5f);
  EXPECT_FLOAT_EQ(c->Alpha(), 0.5f);
  EXPECT_FLOAT_EQ(d->Alpha(), 1.5f);
  EXPECT_TRUE(b->IsTransparent());
  EXPECT_FALSE(d->IsTransparent());
  EXPECT_FLOAT_EQ(RankDisplay::UserAlpha(*a), 1);  // what a save stores, not the fade
  slider.SetValue(0.75f);                          // the same picture as 25
  EXPECT_FLOAT_EQ(a->Alpha(), -0.5f);

  display->SetActive(false);
  EXPECT_FLOAT_EQ(a->Alpha(), 1);
  EXPECT_FALSE(a->IsTransparent());
  // Switching off restores what the user had set: the alpha of 0.4 and the hidden node.
  EXPECT_FLOAT_EQ(gone->Alpha(), 0.4f);
  EXPECT_TRUE(gone->IsTransparent());
  EXPECT_FALSE(gone->GetNode().ActiveSelf());
}

TEST_F(RankDisplayTest, WithoutPositiveLevelsNothingFollowsTheSlider) {
  EffectController* base = Add("base", 0);
  base->SetAlpha(0.5f);
  Step();
  auto* display = modelGroup->AddComponent<RankDisplay>();
  RankSlider slider;
  display->BindSliderController(&slider);
  // With no positive level the unit is 1, so there is no division by zero ranks.
  EXPECT_FLOAT_EQ(LevelOf(base)->UnitPercetage, 1);
  display->SetActive(true);
  // The user's 0.5 is set aside while the display is on and returns when it goes off.
  EXPECT_FLOAT_EQ(base->Alpha(), 1);
  slider.SetValue(0.5f);
  EXPECT_FLOAT_EQ(base->Alpha(), 1);
  display->SetActive(false);
  EXPECT_FLOAT_EQ(base->Alpha(), 0.5f);
}

}  // namespace
}  // namespace Orvanta::Model::Tools::Testing
