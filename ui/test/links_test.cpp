// Text with tappable links: the processed text, the link indexes and the hit areas on
// the real text layout.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <set>

#include "ui/test/ui_test_support.h"
#include "ui/text/interactable_text.h"
#include "ui/text/link_markup.h"

namespace Orvanta::Utilities {
namespace {

class UiLinksTest : public ::testing::Test {
 protected:
  InteractableText* Label(const QString& text, double width = 600) {
    auto* label = new InteractableText(f.root.get());
    label->setWidth(width);
    label->SetFontSize(32);
    label->SetText(text);
    label->setHeight(label->implicitHeight());
    return label;
  }
  static QPointF Center(const ClickAreas& a) {
    return {(a.xMin + a.xMax) / 2, (a.yMin + a.yMax) / 2};
  }
  static QStringList Taps(InteractableText* label, QPointF at) {
    QStringList targets;
    auto c = QObject::connect(label, &InteractableText::clickInteractableText,
                              [&](const QString& t) { targets << t; });
    label->HandleTap(at);
    QObject::disconnect(c);
    return targets;
  }
  UI::Testing::MessageTrap trap;
  UI::Testing::UiFixture f;
};

TEST_F(UiLinksTest, PlainTextStaysAsItIs) {
  auto* label = Label("登录即表示同意 the terms");
  EXPECT_EQ(label->ColorAddedStr(), "登录即表示同意 the terms");
  EXPECT_TRUE(label->HrefInfos().empty());
  EXPECT_TRUE(Taps(label, QPointF(20, 20)).isEmpty());
}

TEST_F(UiLinksTest, LinkAfterTwoCharactersIsColouredAndTappable) {
  auto* label = Label("同意<a href=policy>《隐私政策》</a>");
  EXPECT_EQ(label->ColorAddedStr(), "同意<color=\"#63FFE4\">《隐私政策》</color>");
  ASSERT_EQ(label->HrefInfos().size(), 1u);
  const auto& link = label->HrefInfos()[0];
  EXPECT_EQ(link.startIndex, 8);
  EXPECT_EQ(link.endIndex, 32);
  EXPECT_EQ(link.linkUrl, "policy");
  ASSERT_EQ(link.clickAreas.size(), 6u);
  const auto& layout = label->TextLayout();
  EXPECT_EQ(layout.PlainText(), "同意《隐私政策》");
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(layout.ColorAt(i), i < 2 ? label->Color() : QColor("#63FFE4")) << i;
  // Rectangles follow each other on one line.
  for (size_t i = 1; i < link.clickAreas.size(); ++i)
    EXPECT_FLOAT_EQ(link.clickAreas[i].xMin, link.clickAreas[i - 1].xMax);

  EXPECT_EQ(Taps(label, Center(link.clickAreas[3])), QStringList{"policy"});
  const auto& v = layout.Vertices();
  const QPointF plain((v[0].x() + v[2].x()) / 2, (v[0].y() + v[2].y()) / 2);
  EXPECT_TRUE(Taps(label, plain).isEmpty());
  // Exactly on an edge does not count.
  const auto& a = link.clickAreas[2];
  EXPECT_TRUE(Taps(label, QPointF(a.xMin, (a.yMin + a.yMax) / 2)).isEmpty());
  EXPECT_TRUE(Taps(label, QPointF((a.xMin + a.xMax) / 2, a.yMin)).isEmpty());
  // Disabled: the internal event still fires, the public one does not.
  int internal = 0;
  QObject::connect(label, &InteractableText::hrefClick, [&] { ++internal; });
  label->setEnabled(false);
  EXPECT_TRUE(Taps(label, Center(link.clickAreas[0])).isEmpty());
  EXPECT_EQ(internal, 1);
}

TEST_F(UiLinksTest, TagsAndWhiteSpaceDrawNothing) {
  struct Case {
    const char* text;
    int start, end;
  } cases[] = {
      {"<a href=t>start</a> rest", 0, 20},
      {"a  b <a href=t>link</a>", 8, 24},                    // spaces before
      {"<b>ab</b><a href=t>cd</a>", 8, 16},                  // a tag before
      {"x<a href=t><color=#FF0000>red</color></a>", 4, 16},  // a tag inside
      {"<a href=t>ab cd</a>ef", 0, 16},                      // a space inside
      {"line one\nline <a href=t>two</a>", 4 * 11, 4 * 14},  // a line break
  };
  for (const auto& c : cases) {
    std::vector<HyperlinkInfo> infos;
    LinkMarkup::Process(QString::fromUtf8(c.text), "<color=\"#63FFE4\">", infos);
    ASSERT_EQ(infos.size(), 1u) << c.text;
    EXPECT_EQ(infos[0].startIndex, c.start) << c.text;
    EXPECT_EQ(infos[0].endIndex, c.end) << c.text;
  }
}

TEST_F(UiLinksTest, WhiteSpaceBeforeALinkDoesNotShiftItsRectangles) {
  auto* tight = Label("ab<a href=t>link</a>");
  auto* spaced = Label("a b<a href=t>link</a>");
  // Same characters drawn under the link: its areas cover "link" in both labels.
  const auto& layoutT = tight->TextLayout();
  const auto& layoutS = spaced->TextLayout();
  ASSERT_EQ(tight->HrefInfos()[0].clickAreas.size(), 4u);
  ASSERT_EQ(spaced->HrefInfos()[0].clickAreas.size(), 4u);
  const int linkStartT = int(layoutT.PlainText().indexOf("link"));
  const int linkStartS = int(layoutS.PlainText().indexOf("link"));
  EXPECT_EQ(layoutT.ColorAt(linkStartT), QColor("#63FFE4"));
  EXPECT_EQ(layoutS.ColorAt(linkStartS), QColor("#63FFE4"));
  EXPECT_EQ(layoutS.ColorAt(linkStartS - 1), spaced->Color());
  // The first area of the spaced label starts right where "b" ends.
  const auto& v = layoutS.Vertices();  // a, b, l, i, n, k
  EXPECT_FLOAT_EQ(spaced->HrefInfos()[0].clickAreas[0].xMin, float(v[4 + 1].x()));
}

TEST_F(UiLinksTest, TwoLinksAndWrappedLines) {
  auto* label = Label(
      "我已阅读并同意<a href=agreement>《用户协议》</a>和<a href=policy>《隐私政策》</a>，"
      "未注册的手机号将自动创建账号",
      360);
  ASSERT_EQ(label->HrefInfos().size(), 2u);
  const auto& first = label->HrefInfos()[0];
  const auto& second = label->HrefInfos()[1];
  EXPECT_EQ(first.clickAreas.size(), 6u);
  EXPECT_EQ(second.clickAreas.size(), 6u);
  EXPECT_EQ(Taps(label, Center(second.clickAreas[5])), QStringList{"policy"});
  EXPECT_EQ(Taps(label, Center(first.clickAreas[0])), QStringList{"agreement"});
  // The text wraps at 360: the areas lie on more than one line.
  std::set<float> rows;
  for (const auto& info : label->HrefInfos())
    for (const auto& a : info.clickAreas) rows.insert(a.yMin);
  EXPECT_GT(rows.size(), 1u);
  EXPECT_GT(label->implicitHeight(), 2 * 32);
}

// The areas are where the link's pixels are: paint the label and compare.
TEST_F(UiLinksTest, AreasCoverTheLinkColouredPixelsOfTheRenderedText) {
  auto* label =
      Label("请阅读<a href=policy>《隐私政策》</a>后继续，或查看 <a href=help>帮助</a>", 420);
  const QSize size(int(label->width()), int(label->implicitHeight()) + 4);
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  QPainter painter(&image);
  label->paint(&painter);
  painter.end();
  auto inArea = [&](int x, int y) {
    for (const auto& info : label->HrefInfos())
      for (const auto& a : info.clickAreas)
        if (a.xMin - 1 <= x && x <= a.xMax + 1 && a.yMin - 1 <= y && y <= a.yMax + 1) return true;
    return false;
  };
  int linkPixels = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Bright cyan, unlike the grey-blue plain text: red low, green and blue high.
      const bool link = c.green() > 150 && c.blue() > 130 && c.red() < 90;
      if (!link) continue;
      ++linkPixels;
      ASSERT_TRUE(inArea(x, y)) << "link pixel outside the areas at " << x << "," << y;
    }
  }
  EXPECT_GT(linkPixels, 200);
  // And every area holds some of the link's ink.
  for (const auto& info : label->HrefInfos()) {
    for (const auto& a : info.clickAreas) {
      int ink = 0;
      for (int y = int(a.yMin); y < int(a.yMax); ++y)
        for (int x = int(a.xMin); x < int(a.xMax); ++x) {
          const QColor c = image.pixelColor(x, y);
          ink += (c.green() > 150 && c.red() < 90) ? 1 : 0;
        }
      EXPECT_GT(ink, 0) << info.linkUrl.toStdString() << " area at " << a.xMin;
    }
  }
}

}  // namespace
}  // namespace Orvanta::Utilities
