// Toasts and dialogs from their templates, on virtual time.
#include <gtest/gtest.h>

#include <QPointer>

#include "ui/alerts/alert_content.h"
#include "ui/alerts/alert_util.h"
#include "ui/alerts/toast_content.h"
#include "ui/alerts/toast_util.h"
#include "ui/bars/navigation_bar.h"
#include "ui/nav/view_query.h"
#include "ui/test/ui_test_support.h"
#include "ui/text/fonts.h"
#include "ui/widgets/color_util.h"
#include "ui/widgets/device_adapter.h"
#include "ui/widgets/round_rect_graphic.h"
#include "ui/widgets/sprite_image.h"

namespace Orvanta::UI {
namespace {

using namespace std::chrono_literals;
using Utilities::AlertUtil;
using Utilities::ColorUtil;
using Utilities::ToastIconType;
using Utilities::ToastUtil;

class UiAlertsTest : public ::testing::Test {
 protected:
  // Counts what is left under the root after pending deletes have run; a closed dialog could
  // otherwise still be counted.
  int Children() {
    Testing::UiFixture::FlushDeletes();
    return int(f.root->childItems().size());
  }
  static QString Icon(ToastContent* toast) {
    return qobject_cast<SpriteImage*>(toast->ToastIcon())->Source();
  }
  // Declared before the fixture, so it is in place while f is built and still there while f is
  // torn down.
  Testing::MessageTrap trap;
  Testing::UiFixture f;
};

TEST_F(UiAlertsTest, ToastBoxFitsTheTextAndHangsBelowTheNavigationBar) {
  const QString text = QStringLiteral("登录成功");
  auto* toast = qobject_cast<ToastContent*>(
      ToastUtil::AddToastWith(text, ToastIconType::Success, f.root.get(), 2));
  ASSERT_NE(toast, nullptr);
  QQuickItem* box = toast->Content();
  // The box is fitted to the measured text: its width at size 32 plus a fixed 244. The height does
  // not depend on the text.
  EXPECT_DOUBLE_EQ(box->width(), GetTextWidth(32, text, FontStyle::Normal) + 244);
  EXPECT_DOUBLE_EQ(box->height(), 110);
  EXPECT_EQ(toast->ToastTitle()->property("text").toString(), text);
  EXPECT_EQ(Icon(toast), "Sprite/toast_success");
  // Centred, 20 below the navigation bar: 220 at Scale 2 (460 dpi) without an inset.
  EXPECT_DOUBLE_EQ(box->x(), (750 - box->width()) / 2);
  EXPECT_DOUBLE_EQ(box->y(), 20 + 220);
  auto* graphic = qobject_cast<Utilities::RoundRectGraphic*>(box);
  ASSERT_NE(graphic, nullptr);
  EXPECT_EQ(graphic->Color(), ColorUtil::GetColorWithHeaxStr(u"#37455C"));
  EXPECT_EQ(graphic->CornerArea(), 16);
  // The shader values repeat the geometry, so they have to follow when the box is sized to its
  // text.
  EXPECT_EQ(graphic->ShaderValue("_Radius").toDouble(), 16);
  EXPECT_EQ(graphic->ShaderValue("_Width").toDouble(), box->width());
}

TEST_F(UiAlertsTest, ToastHangsTwentyUnitsBelowTheBarWhateverItsHeight) {
  const auto saved = DeviceAdapter::Metrics();
  // Each y is the bar height plus 20, and the heights fit max(220, inset + 44 * dpi / 160). At 480
  // dpi with inset 132 that is 132 + 132 = 264, so y is 284. The other two rows reach 132 and 168,
  // both below 220, so y is 240.
  struct Case {
    double dpi;
    int inset;
    double y;
  } cases[] = {{480, 132, 20 + 132 + 3 * 44}, {480, 0, 20 + 220}, {320, 80, 20 + 220}};
  for (const auto& c : cases) {
    DeviceAdapter::Initialize({750, 1624, c.dpi, 3, {0, c.inset, 0, 0}});
    auto* toast = qobject_cast<ToastContent*>(
        ToastUtil::AddToastWith("x", ToastIconType::Success, f.root.get(), 2));
    EXPECT_DOUBLE_EQ(toast->Content()->y(), c.y) << c.dpi << " " << c.inset;
    EXPECT_DOUBLE_EQ(toast->Content()->y(), NavigationBar::BarHeight() + 20);
  }
  // A failed EXPECT does not leave the function, so a failed comparison still gets here and later
  // tests see the old metrics.
  DeviceAdapter::Initialize(saved);
}

TEST_F(UiAlertsTest, ToastIconsFollowTheKind) {
  auto* error = qobject_cast<ToastContent*>(
      ToastUtil::AddToastWith("x", ToastIconType::Error, f.root.get(), 2));
  auto* warn = qobject_cast<ToastContent*>(
      ToastUtil::AddToastWith("x", ToastIconType::Warnning, f.root.get(), 2));
  EXPECT_EQ(Icon(error), "Sprite/toast_error");
  EXPECT_EQ(Icon(warn), "Sprite/toast_warnning");
  // Checks that the path leads to a file, not just that the string is the expected one.
  EXPECT_FALSE(qobject_cast<SpriteImage*>(warn->ToastIcon())->File().isEmpty());
}

TEST_F(UiAlertsTest, EmptyToastStillShowsAndLeavesAfterItsSeconds) {
  auto* toast = qobject_cast<ToastContent*>(
      ToastUtil::AddToastWith(QString(), ToastIconType::Success, f.root.get(), 2));
  ASSERT_NE(toast, nullptr);
  // No text adds no width, which leaves the fixed 244.
  EXPECT_EQ(toast->Content()->size(), QSizeF(244, 110));
  QPointer<QQuickItem> weak(toast);
  // One millisecond short of the 2 s passed above, then exactly on it: the toast must last the
  // full time and no longer.
  f.Advance(1999ms);
  EXPECT_TRUE(weak && weak->isVisible());
  f.Advance(1ms);
  Testing::UiFixture::FlushDeletes();
  EXPECT_FALSE(weak);
}

TEST_F(UiAlertsTest, ToastsDoNotQueueAndEachLeavesAfterItsOwnTime) {
  QPointer<QQuickItem> first =
      ToastUtil::AddToastWith("一", ToastIconType::Success, f.root.get(), 2);
  f.Advance(600ms);
  QPointer<QQuickItem> second =
      ToastUtil::AddToastWith("二", ToastIconType::Error, f.root.get(), 2);
  // Both show at once; the later one lies on top (later sibling).
  ASSERT_TRUE(first && second);
  const auto children = f.root->childItems();
  EXPECT_LT(children.indexOf(first.data()), children.indexOf(second.data()));
  // Equal y: the toasts overlap instead of stacking.
  EXPECT_EQ(qobject_cast<ToastContent*>(first.data())->Content()->y(),
            qobject_cast<ToastContent*>(second.data())->Content()->y());
  // The clock is now at 600 + 1400 = 2000 ms: the first toast has had its 2 s, the second 1400 ms.
  // The last 600 ms bring the second to its own end at 2600 ms.
  f.Advance(1400ms);
  Testing::UiFixture::FlushDeletes();
  EXPECT_FALSE(first);
  EXPECT_TRUE(second);
  f.Advance(600ms);
  Testing::UiFixture::FlushDeletes();
  EXPECT_FALSE(second);
}

TEST_F(UiAlertsTest, AlertIsDestroyedBeforeItsActionRuns) {
  QStringList ran;
  // Declared apart from the call because the confirm action reads it. A QPointer turns null by
  // itself once the alert is deleted.
  QPointer<QQuickItem> alert;
  // The action records whether the alert could still be seen, so the order of closing and acting
  // shows up in ran.
  alert = AlertUtil::CreatAlertWith(
      "确定退出？", "退出", "再想想", f.root.get(),
      [&] { ran << (alert && alert->isVisible() ? "confirm while shown" : "confirm"); }, nullptr);
  auto* content = qobject_cast<AlertContent*>(alert.data());
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->AlertTitle()->property("text").toString(), "确定退出？");
  EXPECT_EQ(FirstText(content->ComfirmBtn())->property("text").toString(), "退出");
  EXPECT_EQ(FirstText(content->CancelBtn())->property("text").toString(), "再想想");
  const double s = DeviceAdapter::DeviceScale();
  EXPECT_EQ(content->ContentBack()->size(), QSizeF(520 * s, 320 * s));
  EXPECT_DOUBLE_EQ(content->ContentBack()->x(), (750 - 520 * s) / 2);
  // A part can be the graphic itself or a button with the graphic inside, so the first image below
  // it is the fallback.
  auto colorOf = [](QQuickItem* part) {
    auto* g = qobject_cast<Utilities::RoundRectGraphic*>(part);
    if (!g) g = qobject_cast<Utilities::RoundRectGraphic*>(FirstImage(part));
    return g ? g->Color() : QColor();
  };
  EXPECT_EQ(colorOf(content->ContentBack()), ColorUtil::GetColorWithHeaxStr(u"#303640"));
  EXPECT_EQ(colorOf(content->ComfirmBtn()), ColorUtil::GetColorWithHeaxStr(u"#04856F"));
  EXPECT_EQ(colorOf(content->CancelBtn()), ColorUtil::GetColorWithHeaxStr(u"#434B59"));

  QMetaObject::invokeMethod(content->ComfirmBtn(), "clicked");
  EXPECT_EQ(ran, QStringList{"confirm"});
  // content is used again here, so no delete may be flushed between the two clicks; Children()
  // flushes and therefore comes last.
  QMetaObject::invokeMethod(content->ComfirmBtn(), "clicked");  // gone already
  EXPECT_EQ(ran, QStringList{"confirm"});
  EXPECT_EQ(Children(), 0);
}

TEST_F(UiAlertsTest, AlertWithoutCancelActionJustCloses) {
  int confirmed = 0;
  auto* alert = qobject_cast<AlertContent*>(AlertUtil::CreatAlertWith(
      "t", "a", "b", f.root.get(), [&] { ++confirmed; }, nullptr));
  ASSERT_NE(alert, nullptr);
  // A null cancel action is allowed: the click closes the alert and leaves the confirm action
  // alone.
  QMetaObject::invokeMethod(alert->CancelBtn(), "clicked");
  EXPECT_EQ(confirmed, 0);
  EXPECT_EQ(Children(), 0);
}

TEST_F(UiAlertsTest, AnActionMayOpenTheNextAlert) {
  QPointer<QQuickItem> next;
  auto* alert = qobject_cast<AlertContent*>(AlertUtil::CreatAlertWith(
      "t", "a", "b", f.root.get(),
      [&] { next = AlertUtil::CreatAlertWith("second", "a", "b", f.root.get(), nullptr, nullptr); },
      nullptr));
  QMetaObject::invokeMethod(alert->ComfirmBtn(), "clicked");
  EXPECT_TRUE(next);
  // One child remains: the first alert has gone and the one opened from its action has stayed.
  EXPECT_EQ(Children(), 1);
}

TEST_F(UiAlertsTest, ProgressDialogIsStyledAndDrivenByTheCaller) {
  auto* dialog = qobject_cast<ProgressAlertContent*>(
      AlertUtil::CreateProgressAlert("模型加载 0%", f.root.get()));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(FirstText(dialog)->property("text").toString(), "模型加载 0%");
  const double s = DeviceAdapter::DeviceScale();
  EXPECT_EQ(dialog->ContentObject()->size(), QSizeF(520 * s, 330 * s));
  auto color = [](QQuickItem* i) { return qobject_cast<Utilities::RoundRectGraphic*>(i)->Color(); };
  EXPECT_EQ(color(dialog->ProgressBack()), ColorUtil::GetColorWithHeaxStr(u"#232830"));
  EXPECT_EQ(color(dialog->ProgressValue()), ColorUtil::GetColorWithHeaxStr(u"#04856F"));
  dialog->SetProgress(0.5);
  // The value bar is sized as a share of its track, so 0.5 gives half the track's width.
  EXPECT_DOUBLE_EQ(dialog->ProgressValue()->width(), dialog->ProgressBack()->width() / 2);
  EXPECT_TRUE(IsButton(dialog->CancelObject()));
}

TEST_F(UiAlertsTest, DownloadShareKeepsOpenOnDownloadAndClosesOnClose) {
  int downloads = 0;
  QRectF area;
  auto* dialog = qobject_cast<Utilities::DownLoadShare*>(
      AlertUtil::CreateDownLoadShareAlert(f.root.get(), [&](const QRectF& a, QQuickItem*) {
        ++downloads;
        area = a;
      }));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(qobject_cast<Utilities::RoundRectGraphic*>(dialog->ImgBack())->Color(),
            ColorUtil::GetColorWithHeaxStr(u"#2B313A"));
  QMetaObject::invokeMethod(dialog->DownLoadBtn(), "clicked");
  EXPECT_EQ(downloads, 1);
  // The area handed to the callback has the size of the share image, not of the dialog.
  EXPECT_EQ(area.size(), dialog->ShareImg()->size());
  // Downloading leaves the dialog open; the close button is what removes it.
  EXPECT_EQ(Children(), 1);
  QMetaObject::invokeMethod(dialog->CloseBtn(), "clicked");
  EXPECT_EQ(Children(), 0);
}

}  // namespace
}  // namespace Orvanta::UI
