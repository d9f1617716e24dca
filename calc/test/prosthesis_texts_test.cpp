// The prosthesis parameter texts: "0.#", the units, "N.A" where the plan marks a figure
// as not available, the cartilage marks and the prosthesis rows.
#include <gtest/gtest.h>

#include "calc/prosthesis_texts.h"

namespace Orvanta::Panel::Component {
namespace {

// Checks how plan figures become display texts. FormatFigure rounds to at most one decimal,
// HipTexts and KneeTexts add units, "N.A" and cartilage marks, and ProsthesisRows reads the JSON
// description of each part. The value -10000 marks a figure as not available, but only some fields
// turn it into "N.A"; others print it as a number.
TEST(ProsthesisTextsTest, OneDecimalAtMost) {
  struct Case {
    double value;
    int shift;
    const char* text;
  };
  // Halves round away from zero on the decimal digits, not on the binary value: 0.15 is stored
  // slightly below 0.15 and still gives 0.2. The shift moves the decimal point to the right first,
  // so 0.8535 with shift 2 becomes 85.35 and then 85.4. A result of zero has no minus sign, and
  // 1e21, beyond a 64-bit integer, is written out without an exponent.
  const Case cases[] = {
      {12, 0, "12"},         {12.25, 0, "12.3"},
      {-3.04, 0, "-3"},      {-3.05, 0, "-3.1"},
      {0.15, 0, "0.2"},      {2.95, 0, "3"},
      {9.96, 0, "10"},       {99.95, 0, "100"},
      {-0.04, 0, "0"},       {0, 0, "0"},
      {-10000, 0, "-10000"}, {0.853, 2, "85.3"},
      {0.8535, 2, "85.4"},   {1, 2, "100"},
      {0.0004, 2, "0"},      {1e21, 0, "1000000000000000000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFigure(c.value, c.shift), c.text) << c.value;
}

TEST(ProsthesisTextsTest, HipTexts) {
  DOs::HipGenerateInfo hip;
  hip.HipCupAnteversion = -10000;
  hip.HipCupInclination = 40.04;
  hip.HipCupConverage = 0.853;
  hip.HipCup2CenterDis = 3.25;
  hip.FemurAnteVersionBefore = -10000;
  hip.FemurAnteVersionAfter = 15;
  hip.FemurCombinedOffsetBefore = 41.2;
  hip.FemurCombinedOffsetAfter = 43;
  hip.FemurLegLengthDiffBefore = -6.5;
  hip.FemurLegLengthDiffAfter = 0.2;
  const HipParameterTexts t = HipTexts(hip);
  // The cup angle prints the marker as a number, whereas the femur angle below turns the same
  // value into "N.A".
  EXPECT_EQ(t.HipCupAnteversion, "-10000°");
  EXPECT_EQ(t.HipCupInclination, "40°");
  // The coverage is a fraction, shown as a percentage: 0.853 becomes 85.3.
  EXPECT_EQ(t.HipCupConverage, "85.3%");
  EXPECT_EQ(t.HipCup2CenterDis, "3.3 mm");
  EXPECT_EQ(t.FemurAnteVersionBefore, "N.A");
  EXPECT_EQ(t.FemurAnteVersionAfter, "15°");
  EXPECT_EQ(t.FemurCombinedEccentricityBefore, "41.2 mm");
  EXPECT_EQ(t.FemurCombinedEccentricityAfter, "43 mm");
  EXPECT_EQ(t.FemurLegLengthDiffBefore, "-6.5 mm");
  EXPECT_EQ(t.FemurLegLengthDiffAfter, "0.2 mm");
}

// Both knee tests use the same figures, so the differences between their texts come from the
// cartilage flag alone.
DOs::KneeGenerateInfo Knee(bool cartilage) {
  DOs::KneeGenerateInfo k;
  k.EstimatedCartilage = cartilage;
  k.MechanicalAxisAngleBefore = -10000;
  k.MechanicalAxisAngleAfter = 0.4;
  k.FMDisOsteotomyThickness = 8.5;
  k.FLDisOsteotomyThickness = -10000;
  k.TMOsteotomyThickness = 9;
  k.TLOsteotomyThickness = 7.25;
  k.MDOTotalThickness = 17.5;
  k.LDOTotalThickness = 16;
  k.FMPosOsteotomyThickness = 9.1;
  k.FLPosOsteotomyThickness = 8.04;
  k.MPOTotalThickness = 18.1;
  k.LPOTotalThickness = -10000;
  return k;
}

TEST(ProsthesisTextsTest, KneeTextsWithoutCartilage) {
  const KneeParameterTexts t = KneeTexts(Knee(false));
  // The TM and TL thicknesses appear twice, at 4 and 5 and again at 10 and 11, since they belong
  // to both the distal and the posterior group.
  const std::array<std::string, 14> expected = {"-10000°", "0.4°",   "8.5mm",  "N.A",   "9mm",
                                                "7.3mm",   "17.5mm", "16mm",   "9.1mm", "8mm",
                                                "9mm",     "7.3mm",  "18.1mm", "N.A"};
  EXPECT_EQ(t.texts, expected);
  EXPECT_FALSE(t.estimatedCartilage);
  EXPECT_EQ(t.headerLeftPadding, 30);
}

TEST(ProsthesisTextsTest, KneeTextsWithCartilageMarks) {
  const KneeParameterTexts t = KneeTexts(Knee(true));
  // The figure itself stays 8.5; the cartilage is only shown beside it, +2 for a single cut and +4
  // for a total. A space before the unit appears only in this form.
  EXPECT_EQ(t.texts[2], "8.5 <color=#69D8C6>+2</color> mm");
  // An unavailable figure gets no mark.
  EXPECT_EQ(t.texts[3], "N.A");
  EXPECT_EQ(t.texts[6], "17.5 <color=#69D8C6>+4</color> mm");
  EXPECT_EQ(t.texts[10], "9 <color=#69D8C6>+2</color> mm");
  EXPECT_EQ(t.texts[12], "18.1 <color=#69D8C6>+4</color> mm");
  EXPECT_EQ(t.texts[0], "-10000°");
  EXPECT_TRUE(t.estimatedCartilage);
  EXPECT_EQ(t.headerLeftPadding, 0);
}

TEST(ProsthesisTextsTest, ProsthesisRows) {
  DOs::TissueFileDescriptor cup, head, broken;
  cup.displayName = "髋臼杯";
  cup.ProsthesisInfo = R"({"FactoryName":"A","Type":"Pinnacle","Size":"52mm","Description":"x"})";
  head.displayName = "";
  // The key "factoryname" is in lower case and is still read. The type is empty and the
  // description is absent, and both end as "-".
  head.ProsthesisInfo = R"({"factoryname":"B","Type":"","Size":"36"})";
  broken.displayName = "柄";
  broken.ProsthesisInfo = "{not json";
  const auto rows = ProsthesisRows({cup, head, broken});
  // Stops the test here on a wrong count, because the lines below index the rows.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, "髋臼杯");
  EXPECT_EQ(rows[0].type, "Pinnacle");
  EXPECT_EQ(rows[0].size, "52mm");
  EXPECT_EQ(rows[0].description, "x");
  EXPECT_FALSE(rows[0].descriptionCentred);
  EXPECT_EQ(rows[1].name, "-");
  EXPECT_EQ(rows[1].type, "-");
  EXPECT_EQ(rows[1].description, "-");
  EXPECT_TRUE(rows[1].descriptionCentred);
  EXPECT_EQ(rows[1].factoryName, "B");
  // Unreadable JSON still yields a row with placeholders and does not throw.
  EXPECT_EQ(rows[2].type, "-");
  // The title agrees with the last row's factory: "-" with the broken row at the end, and "B", not
  // "A", without it.
  EXPECT_EQ(TopTitle(rows), "-");
  EXPECT_EQ(TopTitle({rows[0], rows[1]}), "B");
}

}  // namespace
}  // namespace Orvanta::Panel::Component
