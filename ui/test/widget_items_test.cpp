// The widgets that live in views: label flow, tool-bar binder, colour panel, safe-area
// anchor, design canvas, rounded graphics, images and the status-bar step.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "platform/fake/fake_http_client.h"
#include "ui/nav/view_query.h"
#include "ui/test/ui_test_support.h"
#include "ui/widgets/android_status_bar.h"
#include "ui/widgets/color_panel.h"
#include "ui/widgets/color_util.h"
#include "ui/widgets/design_canvas.h"
#include "ui/widgets/device_adapter.h"
#include "ui/widgets/function_binder.h"
#include "ui/widgets/image_util.h"
#include "ui/widgets/init_label_flow.h"
#include "ui/widgets/round_rect_graphic.h"
#include "ui/widgets/round_rect_image.h"
#include "ui/widgets/safe_area_anchor.h"
#include "ui/widgets/sprite_image.h"

namespace Orvanta::UI {
namespace {

using namespace std::chrono_literals;

// The device metrics are global to the process. Saving them before each test and restoring them
// afterwards keeps one test's screen size from reaching the next.
class UiWidgetItemsTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = DeviceAdapter::Metrics(); }
  void TearDown() override { DeviceAdapter::Initialize(saved_); }
  Platform::ScreenMetrics saved_;
  Testing::MessageTrap trap;
  Testing::UiFixture f;
};

// The parent is 600 wide with 30 of padding on each side, so a button must end by 570. The first
// two end at 230 and 450; a third would run from 470 to 670 and therefore starts a new row.
TEST_F(UiWidgetItemsTest, LabelFlowWrapsBeforeTheRightPadding) {
  LabelFlowOrigin flow(30, 30, 0, 20, 24, 0, 1);
  const std::vector<QSizeF> buttons(5, QSizeF(200, 60));
  const auto at = InitLabelFlow::Place(flow, buttons, 600);
  ASSERT_EQ(at.size(), 5u);
  // Row n begins at 24 * n + 60 * (n - 1), which gives 24, 108 and 192 for the three rows.
  EXPECT_EQ(at[0], QPointF(30, 24));
  EXPECT_EQ(at[1], QPointF(250, 24));
  EXPECT_EQ(at[2], QPointF(30, 48 + 60));  // row 2: spacing x 2 + one button height
  EXPECT_EQ(at[3], QPointF(250, 48 + 60));
  EXPECT_EQ(at[4], QPointF(30, 72 + 120));
  // The flow object is updated in place. It ends with the number of rows, counted from one, and
  // the x at which the next button of the last row would start, here 30 + 200 + 20 = 250.
  EXPECT_EQ(flow.rows, 3);
  EXPECT_FLOAT_EQ(flow.totalLength, 30 + 200 + 20);
}

TEST_F(UiWidgetItemsTest, LabelFlowButtonsFromTheTemplate) {
  auto* parent = f.Create("Item { width: 600; height: 400 }");
  LabelFlowOrigin flow(30, 30, 0, 20, 24, 0, 1);
  // The size holds the padding added to the text's width, 60, and the fixed height of a button,
  // 64.
  OriginInfo info(28, FontStyle::Normal, QSizeF(60, 64), QString(),
                  "Prefab/Components/SelectTabItem");
  const auto buttons = InitLabelFlow::Instance().LabelFlowShow(
      flow, {"肝癌", "肺结节", "髋关节置换术后复查"}, parent, info);
  ASSERT_EQ(buttons.size(), 3u);
  for (auto* b : buttons) {
    const QString text = FirstText(b)->property("text").toString();
    // The expected width is measured from the text the button really shows, so a label that was
    // not set would also be noticed further down.
    EXPECT_DOUBLE_EQ(b->width(), GetTextWidth(28, text, FontStyle::Normal) + 60)
        << text.toStdString();
    EXPECT_DOUBLE_EQ(b->height(), 64);
  }
  EXPECT_EQ(buttons[0]->position(), QPointF(30, 24));
  // The buttons differ in width, so each one starts from the actual width of the one before it
  // plus the gap of 20.
  EXPECT_DOUBLE_EQ(buttons[1]->x(), 30 + buttons[0]->width() + 20);
}

// Stands in for a real tool. It records the values passed to SetActive and whether it was
// disposed, and ignores the other calls.
class FakeTool : public Common::IToggleable {
 public:
  void Dispose() override { disposed = true; }
  bool IsDisposed() const override { return disposed; }
  void Toggle() override {}
  void SetVisible(bool) override {}
  void SetActive(bool a) override { active.push_back(a); }
  void Synchronize() override {}
  // Public, so that a test can also mark the tool as disposed without calling Dispose.
  bool disposed = false;
  std::vector<bool> active;
};

// One binder goes through selecting, deselecting, disabling and a change of tool, and each step
// starts from the state the previous one left.
TEST_F(UiWidgetItemsTest, FunctionBinderSwitchesItsTool) {
  auto* binder = qobject_cast<Utilities::FunctionBinder*>(
      f.Create("FunctionBinder { width: 120; height: 120\n"
               "  AbstractButton { anchors.fill: parent\n"
               "    Rectangle { objectName: \"mark\"; anchors.fill: parent; color: \"white\" }\n"
               "    Text { text: \"剖切\" } } }"));
  ASSERT_NE(binder, nullptr);
  ASSERT_NE(binder->Button(), nullptr);
  auto tool = std::make_shared<FakeTool>();
  binder->SetToggleable(tool);
  std::vector<bool> clicks;
  // The handler reads the state when the signal arrives, which shows whether listeners see the old
  // value or the new one.
  QObject::connect(binder, &Utilities::FunctionBinder::buttonClick,
                   [&](Utilities::FunctionBinder* b) { clicks.push_back(b->Selected()); });
  QQuickItem* mark = FindNamed(binder, "mark");
  QQuickItem* text = FirstText(binder);

  // The first click selects: the tool is switched on, the mark is opaque white and the label takes
  // its highlight colour.
  QMetaObject::invokeMethod(binder->Button(), "clicked");
  EXPECT_TRUE(binder->Selected());
  EXPECT_EQ(clicks, std::vector<bool>{true});  // raised after the flip
  EXPECT_EQ(tool->active, std::vector<bool>{true});
  EXPECT_EQ(ColorOf(mark), QColor::fromRgbF(1, 1, 1, 1));
  EXPECT_EQ(ColorOf(text), QColor("#69D8C6"));

  QMetaObject::invokeMethod(binder->Button(), "clicked");
  EXPECT_EQ(tool->active, (std::vector<bool>{true, false}));
  // When deselected, the mark stays in place but becomes fully transparent.
  EXPECT_EQ(ColorOf(mark).alphaF(), 0);
  // The label's colour and its half opacity are checked separately, because rgb() ignores the
  // alpha.
  EXPECT_EQ(ColorOf(text).rgb(), QColor("#C9D3E6").rgb());
  EXPECT_NEAR(ColorOf(text).alphaF(), 0.5, 0.01);

  // Disabling a selected binder switches the tool off and greys the label.
  binder->SetSelected(true);
  // Disabling also clears the selection, and the tool is told so with a last SetActive(false).
  binder->SetEnabled(false);
  EXPECT_FALSE(binder->Enabled());
  EXPECT_FALSE(binder->Selected());
  EXPECT_EQ(tool->active.back(), false);
  EXPECT_NEAR(ColorOf(text).redF(), 0.5, 0.01);
  EXPECT_NEAR(ColorOf(text).greenF(), 0.5, 0.01);
  EXPECT_EQ(ColorOf(text).alphaF(), 1);

  // Another tool disposes this one; a disposed tool is not called.
  auto next = std::make_shared<FakeTool>();
  binder->SetToggleable(next);
  EXPECT_TRUE(tool->disposed);
  // Setting the same tool again must not dispose it, as the binder would then be left holding a
  // dead tool.
  binder->SetToggleable(next);
  EXPECT_FALSE(next->disposed);
  next->disposed = true;
  binder->SetSelected(true);
  EXPECT_TRUE(next->active.empty());
}

TEST_F(UiWidgetItemsTest, ColorPanelColoursItsFirstSixteenButtons) {
  Testing::LogCapture log;
  QString buttons;
  // Eighteen buttons are two more than there are colours, so the test also covers buttons without
  // one.
  for (int i = 0; i < 18; ++i)
    buttons +=
        "AbstractButton { width: 40; height: 40; Rectangle { anchors.fill: parent; color: \"red\" "
        "} }\n";
  auto* panel =
      qobject_cast<ColorPanel*>(f.Create("ColorPanel { Grid { columns: 6\n" + buttons + "} }"));
  ASSERT_NE(panel, nullptr);
  const auto list = panel->Buttons();
  ASSERT_EQ(list.size(), 18u);
  for (size_t i = 0; i < 16; ++i)
    EXPECT_EQ(ColorOf(FirstImage(list[i])), ColorPanel::Colors()[i]) << i;
  // The seventeenth button has no colour in the table and keeps the red from its template.
  EXPECT_EQ(ColorOf(FirstImage(list[16])), QColor("red"));
  // Creating the panel logs exactly one line, with the number of colours and not of buttons.
  EXPECT_EQ(log.debug, std::vector<std::string>{"总共有：16种颜色"});
  // A click logs the colour at the button's own index, each channel with three decimals.
  QMetaObject::invokeMethod(list[3], "clicked");
  EXPECT_EQ(log.debug.back(), "点击了：RGBA(0.900, 0.800, 0.900, 1.000)");
}

TEST_F(UiWidgetItemsTest, SafeAreaAnchorLeavesTheInsetsAndBars) {
  // 750 x 1500 dip, Scale 2: 88 units of bar are 88 dip here.
  DeviceAdapter::Initialize({750, 1500, 320, 2, {10, 60, 20, 30}});
  auto* parent = f.Create("Item { width: 750; height: 1500 }");
  auto* plain = qobject_cast<SafeAreaAnchor*>(f.Create("SafeAreaAnchor {}", parent));
  EXPECT_NEAR(plain->x(), 10, 1e-9);
  EXPECT_NEAR(plain->y(), 60, 1e-9);
  EXPECT_NEAR(plain->width(), 750 - 30, 1e-9);
  EXPECT_NEAR(plain->height(), 1500 - 90, 1e-9);
  auto* bars = qobject_cast<SafeAreaAnchor*>(
      f.Create("SafeAreaAnchor { hasNavgationBar: true; hasBottomTabbar: true }", parent));
  // The navigation bar adds 88 at the top, so y is 148. The bottom bar takes another 98, which
  // leaves a height of 1224.
  EXPECT_NEAR(bars->y(), 60 + 88, 1e-9);
  EXPECT_NEAR(bars->height(), 1500 - 90 - 88 - 98, 1e-9);
  parent->setSize(QSizeF(375, 750));  // follows the parent
  // The insets are kept as shares of the parent and not as fixed lengths. At half the size the
  // left inset is 5, and the two vertical ones together are 45, which leaves 705.
  EXPECT_NEAR(plain->x(), 5, 1e-9);
  EXPECT_NEAR(plain->height(), 750 - 45, 1e-9);
}

// The scale is the smaller of width / 750 and height / 1334. At 390 x 844 these are 0.52 and about
// 0.633, so the width decides. At 780 x 844 they are 1.04 and 0.633, so the height decides and
// about 152.7 stays free on each side.
TEST_F(UiWidgetItemsTest, DesignCanvasFitsTheWindowBothWays) {
  auto* window = f.Create("Item { width: 390; height: 844 }");
  auto* canvas = qobject_cast<DesignCanvas*>(f.Create("DesignCanvas {}", window));
  struct Case {
    double width, height;
    // Expected results: the canvas scale, the free margin on the left in window units, and the
    // canvas height in its own units.
    double scale, left, unitsHigh;
  };
  const Case cases[] = {
      {390, 844, 0.52, 0, 844 / 0.52},  // phone: by the width, taller than 1334
      {780, 844, 844 / 1334.0, (780 - 750 * 844 / 1334.0) / 2, 1334},  // wider: a column
      {1280, 1024, 1024 / 1334.0, (1280 - 750 * 1024 / 1334.0) / 2, 1334},
      {1024, 768, 768 / 1334.0, (1024 - 750 * 768 / 1334.0) / 2, 1334},  // landscape
      {375, 667, 0.5, 0, 1334},                                          // exactly the design shape
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // The same canvas is resized for every case, so it must follow the window and not only fit it
    // when created.
    window->setSize(QSizeF(c.width, c.height));
    EXPECT_DOUBLE_EQ(canvas->width(), 750);
    EXPECT_NEAR(canvas->scale(), c.scale, 1e-9);
    EXPECT_NEAR(canvas->height(), c.unitsHigh, 1e-6);
    // Centred, and never cut: the canvas's corners are the column's in the window.
    const QPointF topLeft = canvas->mapToScene(QPointF(0, 0));
    const QPointF bottomRight = canvas->mapToScene(QPointF(750, canvas->height()));
    EXPECT_NEAR(topLeft.x(), c.left, 1e-6);
    EXPECT_NEAR(topLeft.y(), 0, 1e-9);
    EXPECT_NEAR(bottomRight.x(), c.width - c.left, 1e-6);
    EXPECT_NEAR(bottomRight.y(), c.height, 1e-6);
  }
}

// The shader reads its inputs by name, so the test asks for each one by the exact name it is
// written under.
TEST_F(UiWidgetItemsTest, RoundRectGraphicWritesItsShaderInputs) {
  auto* g = qobject_cast<Utilities::RoundRectGraphic*>(
      f.Create("RoundRectGraphic { width: 300; height: 100; cornerArea: 16; color: \"#04856F\" }"));
  ASSERT_NE(g->Material(), nullptr);
  EXPECT_EQ(g->ShaderValue("_Width").toDouble(), 300);
  EXPECT_EQ(g->ShaderValue("_Height").toDouble(), 100);
  EXPECT_EQ(g->ShaderValue("_Radius").toDouble(), 16);
  EXPECT_EQ(g->ShaderValue("_Color").value<QColor>(), QColor("#04856F"));
  // Changes made after creation must reach the inputs too, and the material has to keep the size
  // of its item.
  g->setSize(QSizeF(320, 90));
  g->SetLineWidth(2);
  g->SetLineColor(QColor("#63FFE4"));
  EXPECT_EQ(g->ShaderValue("_Width").toDouble(), 320);
  EXPECT_EQ(g->ShaderValue("_Height").toDouble(), 90);
  EXPECT_EQ(g->ShaderValue("_LineWidth").toDouble(), 2);
  EXPECT_EQ(g->ShaderValue("_LineColor").value<QColor>(), QColor("#63FFE4"));
  EXPECT_EQ(g->Material()->size(), QSizeF(320, 90));
  // A missing shader builds no shader material (the stand-in draws).
  g->SetShader("Shaders/none");
  EXPECT_FALSE(g->HasShaderMaterial());
  // The inputs can still be read when no shader material exists.
  EXPECT_EQ(g->ShaderValue("_Radius").toDouble(), 16);

  auto* image =
      qobject_cast<RoundRectImage*>(f.Create("RoundRectImage { width: 100; height: 50 }"));
  // Nothing but the size is set on this image, so the radius and the colour are its defaults. Its
  // colour goes under another name than the graphic's.
  EXPECT_EQ(image->ShaderValue("_Radius").toDouble(), 16);
  EXPECT_EQ(image->ShaderValue("_ItemColor").value<QColor>(), QColor("#303640"));
  EXPECT_EQ(image->ShaderValue("_Width").toDouble(), 100);
}

// Builds the picture in memory, so the test needs no image file. The buffer has to be open for
// writing before the image is saved into it.
QByteArray Png(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(Qt::blue);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

TEST_F(UiWidgetItemsTest, WebImagesShowTheirMiddleOrTheFallback) {
  // The fake client answers on the fixture's scheduler, so no reply arrives until virtual time
  // advances.
  Platform::FakeHttpClient http(f.scheduler);
  const QByteArray png = Png(120, 80);
  http.Script(Platform::HttpMethod::Get, "https://img/ok.png",
              Platform::FakeHttpClient::Response(200, png.toStdString()));
  http.Script(Platform::HttpMethod::Get, "https://img/missing.png",
              Platform::FakeHttpClient::Response(404, "not found"));
  http.Script(Platform::HttpMethod::Get, "https://img/text",
              Platform::FakeHttpClient::Response(200, "<html>"));
  http.Script(Platform::HttpMethod::Get, "https://img/tiny.png",
              Platform::FakeHttpClient::Response(200, Png(8, 8).toStdString()));
  http.Script(Platform::HttpMethod::Get, "https://img/down",
              Platform::FakeHttpClient::Failure(Platform::HttpErrorKind::Transport, "refused"));
  struct Case {
    const char* url;
    bool picture;
  } cases[] = {{"https://img/ok.png", true},
               {"https://img/missing.png", false},
               {"https://img/text", false},
               {"https://img/tiny.png", false},
               {"https://img/down", false}};
  // The four failures are an error status, a body that is not a picture, a picture too small to
  // cut, and a connection that brings no reply.
  for (const auto& c : cases) {
    auto* image = new SpriteImage(f.root.get());
    int done = 0;
    // The subscription is held in a local so that it is still there when the reply arrives.
    auto sub = Utilities::ImageUtil::LoadWebImage(image, c.url, "Sprite/modeCell_Defaut", http)
                   .Subscribe([&](const Rx::Unit&) { ++done; });
    f.Advance(1ms);
    // The stream reports exactly once in the failing cases as well, so a caller waiting for it is
    // not left hanging.
    EXPECT_EQ(done, 1) << c.url;
    if (c.picture) {
      // A 120 x 80 picture loses 10 pixels at the right and 10 each at the top and bottom, which
      // leaves 110 x 60. An 8 x 8 picture is smaller than what is cut away and gets the fallback.
      EXPECT_EQ(image->Picture().size(), QSize(110, 60)) << c.url;
    } else {
      EXPECT_TRUE(image->Picture().isNull()) << c.url;
      EXPECT_EQ(image->Source(), "Sprite/modeCell_Defaut") << c.url;
    }
  }
  EXPECT_EQ(Utilities::ImageUtil::ShownPart(QSize(120, 80)), QRect(0, 10, 110, 60));
}

TEST_F(UiWidgetItemsTest, StatusBarStepDoesNothingOffAndroid) {
  using Utilities::AndroidStatusBar;
  // The call returns false and does not store the requested state, so the state read afterwards is
  // still Unknown.
  EXPECT_FALSE(
      AndroidStatusBar::SetStatusBarState(AndroidStatusBar::States::TranslucentOverContent));
  EXPECT_EQ(AndroidStatusBar::StatusBarState(), AndroidStatusBar::States::Unknown);
  // Pins the numeric value, so inserting or reordering states before this one makes the test fail.
  EXPECT_EQ(int(AndroidStatusBar::States::TranslucentOverContent), 3);
}

}  // namespace
}  // namespace Orvanta::UI
