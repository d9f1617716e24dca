// Colours, device values and dates.
#include <gtest/gtest.h>

#include <QDate>

#include "ui/widgets/color_util.h"
#include "ui/widgets/date_util.h"
#include "ui/widgets/device_adapter.h"
#include "ui/widgets/theme_color.h"

namespace Orvanta::UI {
namespace {

using Utilities::ColorUtil;

// One row: the text to parse and the expected channels from 0 to 255. Rejected text is expected as
// all zeros; alpha tells it apart from black, which has 255.
struct ColorCase {
  const char* text;
  int r, g, b, a;
};

// The rows fix that alpha comes last and that short forms double each digit: in "#F008" the 8
// becomes 0x88, so alpha is 136. Wrong lengths and outer white space are rejected, not repaired.
TEST(UiColorUtilTest, ParsesHtmlNotationAndRejectsTheRest) {
  const ColorCase cases[] = {
      {"#04856F", 4, 133, 111, 255},
      {"#04856f", 4, 133, 111, 255},
      {"#63FFE480", 99, 255, 228, 128},
      {"#FFF", 255, 255, 255, 255},
      {"#F008", 255, 0, 0, 136},
      {"#000000", 0, 0, 0, 255},
      {"04856F", 0, 0, 0, 0},
      {"#04856", 0, 0, 0, 0},
      {"#04856F8", 0, 0, 0, 0},
      {"#0485GF", 0, 0, 0, 0},
      {"#", 0, 0, 0, 0},
      {"", 0, 0, 0, 0},
      {" #04856F", 0, 0, 0, 0},
      {"#04856F ", 0, 0, 0, 0},
      {"red", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const QColor color = ColorUtil::GetColorWithHeaxStr(QString::fromLatin1(c.text));
    EXPECT_EQ(color.red(), c.r) << c.text;
    EXPECT_EQ(color.green(), c.g) << c.text;
    EXPECT_EQ(color.blue(), c.b) << c.text;
    EXPECT_EQ(color.alpha(), c.a) << c.text;
  }
}

TEST(UiColorUtilTest, EqualityIsBySquaredDistance) {
  const QColor theme = ColorUtil::GetColorWithHeaxStr(u"#04856F");
  EXPECT_TRUE(ColorUtil::Equal(theme, QColor(4, 133, 111)));
  // One step in one channel is enough to be unequal, and the next line shows that alpha counts as
  // well.
  EXPECT_FALSE(ColorUtil::Equal(theme, QColor(4, 133, 112)));
  EXPECT_FALSE(ColorUtil::Equal(theme, QColor(4, 133, 111, 254)));
  EXPECT_EQ(ColorUtil::ToText(QColor::fromRgbF(0.1f, 0.2f, 0.3f, 1)).toStdString(),
            "RGBA(0.100, 0.200, 0.300, 1.000)");
}

// The rows fit dpi / 160 cut to a whole number for scale, and dpi / 375 but at least 1 for
// deviceScale: 480 gives 3 and 1.28, while 320 gives 2 and 1.
TEST(UiDeviceAdapterTest, ScalesFromDensity) {
  struct Case {
    double dpi;
    int scale;
    double deviceScale;
  } cases[] = {{480, 3, 1.28}, {320, 2, 1}, {640, 4, 640 / 375.0}, {375, 2, 1}, {159, 0, 1}};
  for (const auto& c : cases) {
    const auto v = DeviceAdapter::Compute(c.dpi);
    EXPECT_EQ(v.scale, c.scale) << c.dpi;
    EXPECT_NEAR(v.deviceScale, c.deviceScale, 1e-9) << c.dpi;
  }
}

TEST(UiDeviceAdapterTest, DesktopScreensCountAsPhonesOf320Dpi) {
  // Initialize replaces metrics that outlive this test, so they are saved here and put back at the
  // end. EXPECT macros carry on after a failure, so the last line is still reached.
  const auto saved = DeviceAdapter::Metrics();
  DeviceAdapter::Initialize({390, 844, 96, 1, {}});
  EXPECT_EQ(DeviceAdapter::Scale(), 2);
  EXPECT_DOUBLE_EQ(DeviceAdapter::DeviceScale(), 1);
  DeviceAdapter::Initialize({1080, 2340, 480, 3, {0, 120, 0, 60}});
  EXPECT_EQ(DeviceAdapter::Scale(), 3);
  EXPECT_NEAR(DeviceAdapter::DeviceScale(), 1.28, 1e-9);
  // Insets in canvas units: 120 of 1080 pixels is 1/9 of the width.
  EXPECT_NEAR(DeviceAdapter::TopInset(), 750.0 / 9, 1e-9);
  // 60 of 1080 pixels is 1/18, about 41.67 units: the bottom inset is scaled by the width too, not
  // by the height.
  EXPECT_NEAR(DeviceAdapter::BottomInset(), 750.0 / 18, 1e-9);
  DeviceAdapter::Initialize(saved);
}

TEST(UiThemeColorTest, Constants) {
  // The tolerance is finer than an 8-bit channel: 99 / 255 is 0.38824 and would miss 0.388 by more
  // than 1e-4.
  EXPECT_NEAR(Define::ThemeColor::PrimaryColor().redF(), 0.388, 1e-4);
  EXPECT_NEAR(Define::ThemeColor::DisableColor().blueF(), 0.596, 1e-4);
  EXPECT_EQ(Define::CommonUISize::ButtonWidth, 60);
}

TEST(UiDateUtilTest, AgeCountsWholeYears) {
  using Utilities::DateUtil;
  // Born in December, computed in November: one year less.
  EXPECT_EQ(DateUtil::GetAgeWith(QDate(1980, 12, 5), QDate(2024, 11, 30)), 43);
  // The birthday itself completes the year.
  EXPECT_EQ(DateUtil::GetAgeWith(QDate(1980, 12, 5), QDate(2024, 12, 5)), 44);
  // In the birth month the day decides.
  EXPECT_EQ(DateUtil::GetAgeWith(QDate(1980, 12, 5), QDate(2024, 12, 1)), 43);
  EXPECT_EQ(DateUtil::GetAgeWith(QDate(1980, 6, 20), QDate(2024, 6, 10)), 43);
  EXPECT_EQ(DateUtil::GetAgeWith(QDate(1980, 1, 1), QDate(2024, 12, 31)), 44);
}

}  // namespace
}  // namespace Orvanta::UI
