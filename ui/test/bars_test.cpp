// Navigation bar, bottom tab bar with its tab pages, and the department strip.
#include <gtest/gtest.h>

#include <QQmlEngine>

#include "ui/bars/bottom_tab_bar.h"
#include "ui/bars/navigation_bar.h"
#include "ui/bars/select_tabbar.h"
#include "ui/bars/tab_bar_controller.h"
#include "ui/nav/navigator.h"
#include "ui/nav/route_manager.h"
#include "ui/nav/view_query.h"
#include "ui/test/recording_panel.h"
#include "ui/test/ui_test_support.h"
#include "ui/widgets/device_adapter.h"

namespace Orvanta::UI {
namespace {

using Testing::RecordingPanel;

class UiBarsTest : public ::testing::Test {
 protected:
  // Derived fixtures inherit this, so it runs once for each of the three suites. The application
  // has to exist first, and RecordingPanel must be registered before QML text that imports
  // Orvanta.Test is compiled.
  static void SetUpTestSuite() {
    Testing::EnsureApp();
    qmlRegisterType<RecordingPanel>("Orvanta.Test", 1, 0, "RecordingPanel");
  }
  // The device metrics are process-wide and some tests change them. TearDown() runs even after a
  // failed ASSERT, so the next test starts from the saved values.
  void SetUp() override { saved_ = DeviceAdapter::Metrics(); }
  void TearDown() override { DeviceAdapter::Initialize(saved_); }
  NavigationBar* Bar() { return qobject_cast<NavigationBar*>(f.Create("NavigationBar {}")); }
  QQmlComponent* Item(double width) {
    return f.Inline(QStringLiteral("Item { width: %1; height: 60 }").arg(width));
  }

  Platform::ScreenMetrics saved_;
  Testing::MessageTrap trap;
  Testing::UiFixture f;
};

TEST_F(UiBarsTest, NavigationBarCoversTheTopInset) {
  struct Case {
    double dpi;
    int topInset;  // in units: the screen is 750 wide
    // The rows fit max(220, inset + 44 * dpi / 160). At 480 dpi, 120 + 132 = 252; at 640 dpi, 60 +
    // 176 = 236, while without an inset 176 is raised to 220.
    double height;
  } cases[] = {{320, 80, 220}, {320, 0, 220}, {480, 120, 252}, {640, 0, 220}, {640, 60, 236}};
  for (const auto& c : cases) {
    DeviceAdapter::Initialize({750, 1624, c.dpi, 2, {0, c.topInset, 0, 0}});
    auto* bar = Bar();
    EXPECT_DOUBLE_EQ(bar->height(), c.height) << c.dpi << " " << c.topInset;
    EXPECT_DOUBLE_EQ(bar->width(), 750);
    EXPECT_DOUBLE_EQ(bar->y(), 0);
    // The items' row covers the lower 60 %.
    EXPECT_DOUBLE_EQ(bar->RootArea()->y(), c.height * 0.4);
    EXPECT_DOUBLE_EQ(bar->RootArea()->height(), c.height * 0.6);
    // Each row builds its own bar after its metrics are set, so the old one is removed first.
    delete bar;
  }
}

TEST_F(UiBarsTest, SideAreasShareTheWiderWidthSoTheTitleStaysCentred) {
  auto* bar = Bar();
  bar->SetLeftNavigationItem(Item(60), 60);
  bar->AddRightNavigationItem(Item(100), 100);
  bar->AddRightNavigationItem(Item(50), 50);
  // 100 + 50: the sum of the widths passed in, without the gap between the items. The left item
  // needs just 60, but its area is widened to match.
  EXPECT_EQ(bar->RightAreaWidth(), 150);
  EXPECT_DOUBLE_EQ(bar->LeftArea()->width(), 150);
  EXPECT_DOUBLE_EQ(bar->RightArea()->width(), 150);
  EXPECT_DOUBLE_EQ(bar->LeftArea()->x(), 40);
  EXPECT_DOUBLE_EQ(bar->MiddleArea()->x(), 40 + 150 + 20);
  // 750 less two margins of 40, two gaps of 20 and two areas of 150 leaves 330. The title area
  // runs from 210 to 540, so its centre is 375, the middle of the bar.
  EXPECT_DOUBLE_EQ(bar->MiddleArea()->width(), 750 - 80 - 40 - 300);
  EXPECT_DOUBLE_EQ(bar->RightArea()->x() + bar->RightArea()->width(), 750 - 40);
  // Right items end at the right edge, 20 apart.
  const auto rights = bar->RightNavigationItems();
  ASSERT_EQ(rights.size(), 2u);
  // Positions are relative to the right area: the last item added ends at its edge, 150, and the
  // first one ends 20 before the last begins.
  EXPECT_DOUBLE_EQ(rights[1]->x() + rights[1]->width(), 150);
  EXPECT_DOUBLE_EQ(rights[0]->x() + rights[0]->width() + 20, rights[1]->x());

  // A third right item from a template is refused and changes nothing.
  EXPECT_EQ(bar->AddRightNavigationItem(Item(40), 40), nullptr);
  EXPECT_EQ(bar->RightAreaWidth(), 150);
  EXPECT_EQ(bar->RightNavigationItems().size(), 2u);
  // The created kind has no limit.
  EXPECT_NE(bar->AddRightNavigationItem(NavigationItemKind::Button, "保存", 80), nullptr);
  EXPECT_EQ(bar->RightNavigationItems().size(), 3u);
  EXPECT_EQ(bar->RightAreaWidth(), 230);
}

TEST_F(UiBarsTest, NewItemsReplaceTheOldOnes) {
  auto* bar = Bar();
  bar->SetTitle("第一");
  QQuickItem* second = bar->SetTitle("个人信息");
  // The replaced title may still await deletion, so the children are counted after a flush.
  Testing::UiFixture::FlushDeletes();
  ASSERT_EQ(bar->MiddleArea()->childItems().size(), 1);
  EXPECT_EQ(bar->MiddleArea()->childItems().front(), second);
  EXPECT_EQ(second->property("text").toString(), "个人信息");
  EXPECT_EQ(second->property("font").value<QFont>().pixelSize(), 36);
  EXPECT_TRUE(second->property("font").value<QFont>().bold());
  EXPECT_EQ(second->property("color").value<QColor>(), QColor("#C9D3E6"));

  QQuickItem* back = bar->SetLeftNavigationItem(Item(60), 60);
  bar->SetLeftNavigationItem(Item(60), 60);
  Testing::UiFixture::FlushDeletes();
  EXPECT_EQ(bar->LeftArea()->childItems().size(), 1);
  // The first item may be deleted by now: just its address is compared, and it must not be
  // dereferenced.
  EXPECT_FALSE(bar->LeftArea()->childItems().contains(back));
  bar->HiddenLeftItem();
  EXPECT_FALSE(bar->LeftNavigationItem()->isVisible());
}

class UiTabBarTest : public UiBarsTest {
 protected:
  // Builds two tabs from one text. Each sits in its own Component, which gives the id cfg a scope
  // of its own, so both can use the same name. The journal is static and shared between tests; it
  // is emptied first so that it holds just what this creation causes.
  TabBarController* Tabs() {
    RecordingPanel::Journal.clear();
    const QString tab = QStringLiteral(
        "Component { BottomTabBarItem { title: \"%1\"; sourceImage: \"Sprite/%2\"; "
        "panelConfiguration: cfg\n"
        "  Item { PanelConfiguration { id: cfg } RecordingPanel { objectName: \"%3\" } } } }\n");
    return qobject_cast<TabBarController*>(f.Create(
        "import Orvanta.Test\nTabBarController { normalItemColor: \"#8C9198\"; selectedItemColor: "
        "\"#63FFE4\"\n" +
        tab.arg("模型", "tab_models", "models") + tab.arg("我的", "tab_mine", "mine") + "}"));
  }
  static RecordingPanel* Page(BottomTabBarItem* item) {
    return dynamic_cast<RecordingPanel*>(item->panelConfiguration()->Panel());
  }
};

TEST_F(UiTabBarTest, TabsStartWithTheNavigatorAndTheFirstIsSelected) {
  // The colours are logged while the tabs are created, so the capture has to start before Tabs().
  Testing::LogCapture log;
  auto* tabs = Tabs();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->BottomItems().size(), 2u);
  EXPECT_EQ(tabs->TabBar()->SelectedIndex(), 0);
  EXPECT_EQ(tabs->SelectedIndex(), 0);
  // Channels are divided by 255 and rounded to three places: 8C is 140 / 255 = 0.549, E4 is 228 /
  // 255 = 0.894.
  EXPECT_EQ(log.debug.front(),
            "normalColor: RGBA(0.549, 0.569, 0.596, 1.000)selectedColor: RGBA(0.388, 1.000, 0.894, "
            "1.000)");
  // The pages sit in the body above the bar.
  auto* models = tabs->BottomItems()[0];
  EXPECT_EQ(models->PageNode()->parentItem(), tabs->Body());
  EXPECT_DOUBLE_EQ(tabs->Body()->height(), 1334 - BottomTabBar::BarHeight());
  EXPECT_EQ(models->ItemButton()->objectName(), "模型");
  EXPECT_EQ(models->ItemButton()->parentItem(), tabs->TabBar()->Tabbar());
  EXPECT_EQ(models->ItemText()->property("color").value<QColor>(), QColor("#63FFE4"));
  EXPECT_EQ(tabs->BottomItems()[1]->ItemText()->property("color").value<QColor>(),
            QColor("#8C9198"));
  // Creation already selects the first tab, so its page resumes before a navigator is set.
  EXPECT_EQ(RecordingPanel::Journal, QStringList{"models:resume()"});

  // A plain C++ item has no QML engine to be found by, so the context is attached by hand. It is
  // declared before nav and so outlives it.
  QQuickItem container;
  f.context->AttachTo(&container);
  Utilities::RouteManager::Shared().Register("TabRoot", "Test/Page");
  Navigator nav("TabRoot", &container);
  RecordingPanel::Journal.clear();
  tabs->SetNavigator(&nav);
  // Both pages start in tab order, then the unselected one is paused; the selected page gets no
  // second resume.
  EXPECT_EQ(RecordingPanel::Journal,
            (QStringList{"models:start(still)", "mine:start(still)", "mine:pause"}));
  for (auto* item : tabs->BottomItems()) {
    EXPECT_EQ(Page(item)->navigator(), &nav);
    EXPECT_FALSE(Page(item)->EdgeGesture());
  }
  // Only the selected tab's page takes touches; the other waits hidden.
  EXPECT_TRUE(Page(models)->IsActive());
  EXPECT_TRUE(models->PageNode()->isVisible());
  EXPECT_FALSE(Page(tabs->BottomItems()[1])->IsActive());
  EXPECT_FALSE(tabs->BottomItems()[1]->PageNode()->isVisible());
  // The selected page lies on top.
  EXPECT_EQ(tabs->Body()->childItems().back(), models->PageNode());
}

TEST_F(UiTabBarTest, TappingTabsRaisesTheIndexOnceOrTwice) {
  auto* tabs = Tabs();
  std::vector<int> raised;
  QObject::connect(tabs->TabBar(), &BottomTabBar::valueChanged,
                   [&](int i) { raised.push_back(i); });
  auto* models = tabs->BottomItems()[0];
  auto* mine = tabs->BottomItems()[1];
  RecordingPanel::Journal.clear();

  QMetaObject::invokeMethod(models->ItemButton(), "clicked");  // already selected
  // A click on the selected tab still raises the index, once, but the pages are left alone.
  EXPECT_EQ(raised, std::vector<int>{0});
  EXPECT_TRUE(RecordingPanel::Journal.isEmpty());

  raised.clear();
  QMetaObject::invokeMethod(mine->ItemButton(), "clicked");
  // A real change raises the index twice with the same value, so a listener has to cope with the
  // repeat. The pages still switch once, the new one resumed before the old one is paused.
  EXPECT_EQ(raised, (std::vector<int>{1, 1}));
  EXPECT_EQ(RecordingPanel::Journal, (QStringList{"mine:resume()", "models:pause"}));
  EXPECT_EQ(tabs->SelectedIndex(), 1);
  EXPECT_EQ(tabs->SelectedTabbarItem(), mine);
  // Later siblings are drawn on top, so the shown page has to be last.
  EXPECT_EQ(tabs->Body()->childItems().back(), mine->PageNode());
  EXPECT_EQ(tabs->Body()->childItems().front(), models->PageNode());
  EXPECT_TRUE(mine->Selected());
  EXPECT_FALSE(models->Selected());
  EXPECT_EQ(models->ItemImage()->property("color").value<QColor>(), QColor("#8C9198"));
}

TEST_F(UiTabBarTest, SelectingOutOfRangeOrWithoutTabsChangesNothing) {
  Testing::LogCapture log;
  auto* bar = qobject_cast<BottomTabBar*>(f.Create("BottomTabBar {}"));
  bar->SetSelectedIndex(1);
  // Without tabs, index 1 is refused with one log entry and the selection stays at -1, nothing
  // selected.
  EXPECT_EQ(bar->SelectedIndex(), -1);
  // Checked before Tabs(), which logs the colours into the same capture.
  EXPECT_EQ(log.debug, std::vector<std::string>{"页面个数小于0"});
  EXPECT_DOUBLE_EQ(bar->height(), 2 * 49);
  EXPECT_DOUBLE_EQ(bar->y(), 1334 - 98);
  auto* tabs = Tabs();
  // With two tabs 0 and 1 are valid, so one past the end and a negative index are both tried.
  tabs->TabBar()->SetSelectedIndex(2);
  tabs->TabBar()->SetSelectedIndex(-1);
  EXPECT_EQ(tabs->TabBar()->SelectedIndex(), 0);
}

class UiSelectTabbarTest : public UiBarsTest {
 protected:
  SelectTabbar* Strip() {
    return qobject_cast<SelectTabbar*>(f.Create("SelectTabbar { width: 750; height: 92 }"));
  }
  static std::vector<DOs::DepartmentInfo> Departments(std::initializer_list<const char*> names) {
    std::vector<DOs::DepartmentInfo> out;
    int i = 0;
    // Braces evaluate their elements left to right, so the id reads i before the type raises it:
    // the first entry gets "0" and "type0", the second "1" and "type1".
    for (const char* n : names) out.push_back({std::to_string(i), n, "type" + std::to_string(i++)});
    return out;
  }
  static QString Text(QQuickItem* b) { return FirstText(b)->property("text").toString(); }
};

TEST_F(UiSelectTabbarTest, ButtonsFitTheirTextsLeftToRight) {
  auto* strip = Strip();
  strip->ShowSelectTab(Departments({"全部", "肝胆外科", "骨科"}));
  const auto buttons = strip->Buttons();
  ASSERT_EQ(buttons.size(), 3u);
  double x = 0;
  for (auto* b : buttons) {
    EXPECT_DOUBLE_EQ(b->x(), x);
    // Text width at size 21 plus 120; the next button starts where this one ends, with no gap.
    EXPECT_DOUBLE_EQ(b->width(), GetTextWidth(21, Text(b), FontStyle::Normal) + 120);
    EXPECT_DOUBLE_EQ(b->height(), 92);
    x += b->width();
  }
  EXPECT_TRUE(SelectTabbar::IsSelectedStyle(buttons[0]));
  EXPECT_FALSE(SelectTabbar::IsSelectedStyle(buttons[1]));
  EXPECT_EQ(ColorOf(FirstImage(buttons[0])), QColor("#63FFE4"));
  EXPECT_EQ(ColorOf(FirstImage(buttons[1])).alpha(), 0);
  // These buttons need less than the strip's width, so the content is as wide as the strip and
  // there is nothing to scroll.
  EXPECT_DOUBLE_EQ(strip->ScrollRect()->property("contentWidth").toDouble(), 750);

  // A second call keeps the first buttons.
  strip->ShowSelectTab(Departments({"甲", "乙", "丙", "丁"}));
  EXPECT_EQ(strip->Buttons(), buttons);
  EXPECT_EQ(Text(strip->Buttons()[1]), "肝胆外科");
}

TEST_F(UiSelectTabbarTest, ClicksSelectByNameAndReportTheType) {
  auto* strip = Strip();
  std::vector<QString> types;
  strip->ClickTab = [&](const QString& t) { types.push_back(t); };
  strip->ShowSelectTab(Departments({"全部", "骨科", "骨科", "肝胆外科"}));
  const auto buttons = strip->Buttons();

  QMetaObject::invokeMethod(buttons[0], "clicked");  // the selected one
  EXPECT_TRUE(types.empty());
  // Either of two equal names selects the first of them.
  QMetaObject::invokeMethod(buttons[2], "clicked");
  // The click is resolved by name: buttons[2] has the same text as buttons[1], so index 1 and its
  // type are taken. buttons[1] then counts as selected already, and clicking it reports nothing.
  EXPECT_EQ(strip->CurrentIndex(), 1);
  EXPECT_EQ(types, std::vector<QString>{"type1"});
  EXPECT_FALSE(SelectTabbar::IsSelectedStyle(buttons[0]));
  QMetaObject::invokeMethod(buttons[1], "clicked");
  EXPECT_EQ(types.size(), 1u);

  QMetaObject::invokeMethod(buttons[3], "clicked");
  EXPECT_EQ(strip->CurrentIndex(), 3);
  EXPECT_EQ(strip->LastSelectIndex(), 1);
  EXPECT_EQ(types.back(), "type3");
  EXPECT_TRUE(SelectTabbar::IsSelectedStyle(buttons[3]));
  EXPECT_FALSE(SelectTabbar::IsSelectedStyle(buttons[1]));

  strip->ResetSelectTabInfo();
  EXPECT_EQ(strip->CurrentIndex(), 0);
  // The reset also forgets the previous tab, with -1 for none.
  EXPECT_EQ(strip->LastSelectIndex(), -1);
  EXPECT_TRUE(SelectTabbar::IsSelectedStyle(buttons[0]));
  for (size_t i = 1; i < buttons.size(); ++i)
    EXPECT_FALSE(SelectTabbar::IsSelectedStyle(buttons[i]));
}

TEST_F(UiSelectTabbarTest, WideStripsScroll) {
  auto* strip = Strip();
  strip->ShowSelectTab(
      Departments({"肝胆外科", "泌尿外科", "胸外科", "神经外科", "骨科", "妇产科"}));
  double total = 0;
  for (auto* b : strip->Buttons()) total += b->width();
  // Makes sure the sample really is wider than the strip; otherwise the check below would meet the
  // other case, where the content width stays 750.
  ASSERT_GT(total, 750);
  EXPECT_DOUBLE_EQ(strip->ScrollRect()->property("contentWidth").toDouble(), total);
}

}  // namespace
}  // namespace Orvanta::UI
