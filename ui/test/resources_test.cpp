// Template and image paths, fonts, and the route manager.
#include <gtest/gtest.h>

#include <QFile>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include "ui/nav/route_manager.h"
#include "ui/nav/template_path.h"
#include "ui/test/ui_test_support.h"
#include "ui/text/fonts.h"

namespace Orvanta::UI {
namespace {

TEST(UiTemplatePathTest, ResolvesTemplatesAndImages) {
  Testing::EnsureApp();
  // A template name gets the resource prefix and the .qml suffix, and folders inside the name are
  // kept.
  EXPECT_EQ(TemplateUrl(u"Prefab/Login").toString().toStdString(), "qrc:/Orvanta/Prefab/Login.qml");
  EXPECT_EQ(TemplateUrl(u"Prefab/Components/SelectTabItem").toString().toStdString(),
            "qrc:/Orvanta/Prefab/Components/SelectTabItem.qml");
  // Names that are empty, absolute, climb with "..", carry a scheme, or hold a doubled slash or a
  // backslash give an empty URL.
  for (const char* bad :
       {"", "/Prefab/Login", "Prefab/../Login", "qrc:/x", "Prefab//Login", "a\\b"})
    EXPECT_TRUE(TemplateUrl(QString::fromLatin1(bad)).isEmpty()) << bad;
  // Images resolve to a resource file path, not a URL, and the result is empty when no such file
  // exists.
  EXPECT_EQ(ImageFile(u"Sprite/loadingIcon").toStdString(), ":/Orvanta/Sprite/loadingIcon.svg");
  EXPECT_TRUE(ImageFile(u"Sprite/noSuchImage").isEmpty());
  EXPECT_TRUE(ImageFile(u"../Sprite/loadingIcon").isEmpty());
}

TEST(UiTemplatePathTest, EveryNamedSpriteExists) {
  Testing::EnsureApp();
  // The spellings must match the resource files letter for letter, "toast_warnning" and
  // "modeCell_Defaut" included. Renaming a file means changing its name here too.
  for (const char* name :
       {"Sprite/loadingIcon", "Sprite/toast_error", "Sprite/toast_warnning", "Sprite/toast_success",
        "Sprite/modeCell_Defaut", "Sprite/downloadImg", "Sprite/nav_back", "Sprite/close",
        "Sprite/tab_models", "Sprite/tab_mine"})
    EXPECT_FALSE(ImageFile(QString::fromLatin1(name)).isEmpty()) << name;
}

TEST(UiFontsTest, ArialIsLiberationSansAndChineseIsNotoSansCjkSc) {
  Testing::EnsureApp();
  const QFont font = SystemFont(32);
  // QFontInfo reports the font actually chosen, which can differ from the family requested.
  EXPECT_EQ(QFontInfo(font).family().toStdString(), "Liberation Sans");
  QTextLayout layout(QStringLiteral("Ab登录"), font);
  layout.beginLayout();
  // The line is wide enough to hold both scripts. Font fallback then splits the text into glyph
  // runs, and each run names the font that really draws it.
  layout.createLine().setLineWidth(1000);
  layout.endLayout();
  QStringList families;
  for (const auto& run : layout.glyphRuns()) families << run.rawFont().familyName().toLower();
  EXPECT_TRUE(families.contains("liberation sans")) << families.join(",").toStdString();
  EXPECT_TRUE(families.contains("noto sans cjk sc")) << families.join(",").toStdString();
}

TEST(UiFontsTest, TextWidthIsTheSumOfAdvances) {
  Testing::EnsureApp();
  // Empty text has zero width.
  EXPECT_EQ(GetTextWidth(32, QString(), FontStyle::Normal), 0);
  const float a = GetTextWidth(32, "A", FontStyle::Normal);
  // A and V are the classic kerning pair, so a measurement that applied kerning would come out
  // below the sum.
  const float v = GetTextWidth(32, "V", FontStyle::Normal);
  // No kerning between characters: "AV" is exactly A + V.
  EXPECT_FLOAT_EQ(GetTextWidth(32, "AV", FontStyle::Normal), a + v);
  EXPECT_GT(GetTextWidth(32, "AV", FontStyle::Bold), 0);
  // Liberation Sans is metric-compatible: "A" at 32 px advances 21.34 px, as Arial.
  EXPECT_NEAR(a, 21.34, 0.05);
  // Chinese characters are one em wide in Noto Sans CJK.
  EXPECT_NEAR(GetTextWidth(32, "隐私政策", FontStyle::Normal), 4 * 32, 0.5);
}

// The registry is shared by the whole process, so the test uses a key of its own and removes it at
// the end.
TEST(UiRouteManagerTest, RegisterKeepsTheFirstPath) {
  auto& routes = Utilities::RouteManager::Shared();
  EXPECT_TRUE(routes.Register("RouteTestPage", "Prefab/A"));
  // A second registration returns false and leaves the first path in place.
  EXPECT_FALSE(routes.Register("RouteTestPage", "Prefab/B"));
  QString path;
  ASSERT_TRUE(routes.TryGet("RouteTestPage", path));
  EXPECT_EQ(path, "Prefab/A");
  EXPECT_TRUE(routes.Unregister("RouteTestPage"));
  // Removing a key that is already gone returns false.
  EXPECT_FALSE(routes.Unregister("RouteTestPage"));
  EXPECT_FALSE(routes.TryGet("RouteTestPage", path));
}

}  // namespace
}  // namespace Orvanta::UI
