// Lesion card texts: numbers, figures with their units, marker colours.
#include "viewer/focus_figures.h"

#include <gtest/gtest.h>

namespace Orvanta::Panel::Model {
namespace {

// Has a colour and no saved edits, so a test gets a marker colour only after changing one of
// these.
DOs::TissueFileDescriptor Lesion(std::optional<std::string> info, float volume = 3) {
  DOs::TissueFileDescriptor d;
  d.id = "lesion-a";
  d.groupType = 3;
  d.volume = volume;
  d.lesionInfo = std::move(info);
  d.color = "1";
  return d;
}

TEST(FocusFiguresTest, NumberVolumeAndFiguresWithUnits) {
  Engine::Random random(1);
  const auto f = BuildFocusFigures(
      2, Lesion(R"({"LD":12.5,"PD":10,"MaxCT":90.25,"MinCT":-5,"MeanCT":40,"MaxSliceArea":1.2})"),
      random);
  EXPECT_EQ(f.TissueID, "lesion-a");
  EXPECT_EQ(f.label, "病灶3");
  EXPECT_EQ(f.volume, "3.00");
  EXPECT_EQ(f.cTAvage, "40 HU");
  EXPECT_EQ(f.cTMax, "90.25 HU");
  EXPECT_EQ(f.cTMin, "-5 HU");
  EXPECT_EQ(f.ld, "12.50 mm");
  EXPECT_EQ(f.pd, "10.00 mm");
  EXPECT_EQ(f.maxSliceArea, "1.20 cm²");
  EXPECT_FALSE(f.markerColor);  // a colour, no saved edit: the template's stays
}

// Absent, empty and malformed figures are treated alike: nothing is thrown and the optional texts
// stay unset. The volume still rounds, 0.456 to "0.46".
TEST(FocusFiguresTest, EmptyOrBrokenFiguresLeaveOnlyNumberAndVolume) {
  Engine::Random random(1);
  for (const std::optional<std::string>& info :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("{}"), std::optional<std::string>("{ }"),
        std::optional<std::string>("{not json}")}) {
    const auto f = BuildFocusFigures(0, Lesion(info, 0.456f), random);
    EXPECT_EQ(f.label, "病灶1");
    EXPECT_EQ(f.volume, "0.46");
    EXPECT_FALSE(f.ld || f.pd || f.cTAvage || f.cTMax || f.cTMin || f.maxSliceArea)
        << info.value_or("null");
  }
}

TEST(FocusFiguresTest, MarkerColourFromSavedEditsOrRandom) {
  Engine::Random random(7);
  auto d = Lesion(std::nullopt);
  d.tissueChangeInfo = DOs::TissueChangeInfo{};
  d.tissueChangeInfo->color = std::vector<int32_t>{255, 0, 0, 255};
  d.tissueChangeInfo->modifiedColor = std::vector<int32_t>{0, 0, 255};  // three: ignored
  EXPECT_EQ(BuildFocusFigures(0, d, random).markerColor, Engine::Color(1, 0, 0, 1));
  // With four components the modified colour wins over `color`. Channels are divided by 255, so 51
  // becomes 0.2.
  d.tissueChangeInfo->modifiedColor = std::vector<int32_t>{0, 51, 255, 255};
  EXPECT_EQ(BuildFocusFigures(0, d, random).markerColor, Engine::Color(0, 0.2f, 1, 1));

  // The edits are still set here, so this also shows that a missing descriptor colour takes
  // precedence over them.
  d.color.reset();  // no colour: a new random one each time
  const auto a = BuildFocusFigures(0, d, random).markerColor;
  const auto b = BuildFocusFigures(0, d, random).markerColor;
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_FLOAT_EQ(a->a, 1);
}

TEST(FocusFiguresTest, StripOffsetsAndHsv) {
  // Three cards give 436 * 3 - 750 = 558. One card gives 436 - 750 = -314, which is held at 0.
  EXPECT_FLOAT_EQ(FocusContentRight(0, 3, 750), 436 * 3 - 750);
  EXPECT_FLOAT_EQ(FocusContentRight(0, 1, 750), 0);
  EXPECT_EQ(ColorFromHsv(0, 1, 1), Engine::Color(1, 0, 0, 1));
  // Hue runs from 0 to 1, so 0.5 is half a turn from red: cyan.
  EXPECT_EQ(ColorFromHsv(0.5f, 1, 1), Engine::Color(0, 1, 1, 1));
  EXPECT_FALSE(IsRGBAList(std::vector<int32_t>{1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace Orvanta::Panel::Model
