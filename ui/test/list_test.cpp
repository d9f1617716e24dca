// The recycling list: pool sizes, recycling while scrolling, pulls and indicators.
#include <gtest/gtest.h>

#include <QPointer>
#include <algorithm>
#include <set>

#include "ui/list/scroll_arithmetic.h"
#include "ui/list/scroll_gride_vertical.h"
#include "ui/test/ui_test_support.h"

namespace Orvanta::Common {
namespace {

using namespace std::chrono_literals;

// Checks the list's arithmetic without any items. Cell positions here are negative downwards, so
// row 1 of height 300 sits at -300, while the scroll offset grows as the list moves down.
TEST(UiScrollMathTest, RowsCellsContentAndRecycling) {
  using namespace ScrollMath;
  // The viewport height is divided by the row height and rounded up: 1000 / 300 gives 4, an exact
  // 900 / 300 stays 3. The result is at least 1, even for a height of 0.
  EXPECT_EQ(Rows(1000, 300), 4);
  EXPECT_EQ(Rows(900, 300), 3);
  EXPECT_EQ(Rows(400, 300), 2);
  EXPECT_EQ(Rows(200, 300), 1);
  EXPECT_EQ(Rows(0, 300), 1);

  EXPECT_EQ(CellFor(0, 0, 750, 300), (CellPos{0, 0, 0}));
  EXPECT_EQ(CellFor(0, -300, 750, 300), (CellPos{0, 1, 1}));
  EXPECT_EQ(CellFor(0, -29700, 750, 300), (CellPos{0, 99, 99}));
  EXPECT_EQ(CellFor(375, -600, 750, 300), (CellPos{0, 2, 2}));

  // Content is never shorter than the viewport: 3 rows need 900 but give 1000, while 100 rows give
  // 30000.
  EXPECT_DOUBLE_EQ(ContentHeight(1000, 300, 3), 1000);
  EXPECT_DOUBLE_EQ(ContentHeight(1000, 300, 0), 1000);
  EXPECT_DOUBLE_EQ(ContentHeight(1000, 300, 100), 30000);
  EXPECT_DOUBLE_EQ(ContentBottomOffset(500, 1000, 300, 100), 1000 - 30000 + 500);
  EXPECT_DOUBLE_EQ(ContentBottomOffset(500, 1000, 300, 2), 500);

  // Pool of 5 views of 300: a view wholly above the viewport goes below the others...
  EXPECT_EQ(Recycle(301, 0, 300, 5, 30000), std::optional<double>(-1500));
  // The limit is strict: at exactly 300 the view still touches the top edge and stays. One unit
  // further it moves down by the whole pool, 5 x 300 = 1500.
  EXPECT_EQ(Recycle(300, 0, 300, 5, 30000), std::nullopt);
  // ...unless that is past the end of the content; one far below comes back up.
  EXPECT_EQ(Recycle(29001, -28500, 300, 5, 30000), std::nullopt);
  // Scrolled to 250, the view at 1500 starts 1250 below the top, more than four rows, so it moves
  // up by 1500 to 0. At 300 the distance is exactly 1200 and it stays.
  EXPECT_EQ(Recycle(250, -1500, 300, 5, 30000), std::optional<double>(0));
  EXPECT_EQ(Recycle(300, -1500, 300, 5, 30000), std::nullopt);

  // The position is 1 at the top and 0 at the bottom of the 3000 - 1000 = 2000 units of travel. It
  // drops below 0 past the end, but not when the content fits the viewport.
  EXPECT_DOUBLE_EQ(NormalizedPosition(0, 3000, 1000), 1);
  EXPECT_DOUBLE_EQ(NormalizedPosition(2000, 3000, 1000), 0);
  EXPECT_LT(NormalizedPosition(2001, 3000, 1000), 0);
  EXPECT_DOUBLE_EQ(NormalizedPosition(30, 1000, 1000), 0);  // fits: never below 0
  EXPECT_DOUBLE_EQ(NormalizedPosition(-30, 1000, 1000), 1);
}

class UiListTest : public ::testing::Test {
 protected:
  // Each arg call replaces the lowest remaining marker, so height must come before rowHeight. The
  // template is an AbstractButton, which gives every view a clicked signal for the tap test to
  // emit.
  ScrollGrideVertical* MakeList(double height = 1000, double rowHeight = 300) {
    auto* item = f.Create(
        QStringLiteral("ScrollGrideVertical { width: 750; height: %1\n"
                       "  tempCell: Component { AbstractButton { width: 750; height: %2 } } }")
            .arg(height)
            .arg(rowHeight));
    return qobject_cast<ScrollGrideVertical*>(item);
  }
  // Copies the view pointers, so a pool saved before scrolling can be compared with the one after
  // it.
  static std::vector<QQuickItem*> Views(ScrollGrideVertical* list) {
    std::vector<QQuickItem*> out;
    for (const auto& v : list->CellList()) out.push_back(v);
    return out;
  }
  static int Visible(ScrollGrideVertical* list) {
    int n = 0;
    for (auto* v : Views(list)) n += v->isVisible() ? 1 : 0;
    return n;
  }

  // Declared before f, so it is built first and destroyed last, and is still in place while the
  // fixture goes away.
  UI::Testing::MessageTrap trap;
  UI::Testing::UiFixture f;
};

TEST_F(UiListTest, PoolIsRowsPlusOneAndOnlyAsLargeAsTheData) {
  auto* list = MakeList();
  ASSERT_NE(list, nullptr);
  // Four rows fit plus one spare, but three data rows need only three views. With 100 or 1000 rows
  // the pool stops at five.
  list->setCellCount(3);
  EXPECT_TRUE(list->Inited());
  EXPECT_EQ(list->Row(), 4);
  EXPECT_EQ(list->CellHeight(), 300);
  EXPECT_EQ(list->CellList().size(), 3u);
  list->setCellCount(100);
  EXPECT_EQ(list->CellList().size(), 5u);
  EXPECT_DOUBLE_EQ(list->ScrollRect()->ContentHeight(), 30000);
  list->setCellCount(1000);
  EXPECT_EQ(list->CellList().size(), 5u);
  EXPECT_EQ(list->allRow(), 1000);
}

TEST_F(UiListTest, NegativeCountIsZero) {
  auto* list = MakeList();
  list->setCellCount(10);
  list->setCellCount(-5);
  EXPECT_EQ(list->allRow(), 0);
  // After the count drops to 0 no view may remain visible, and the content shrinks back to the
  // viewport's 1000.
  EXPECT_EQ(Visible(list), 0);
  EXPECT_DOUBLE_EQ(list->ScrollRect()->ContentHeight(), 1000);
}

TEST_F(UiListTest, ScrollingThroughHundredRowsRecyclesTheFiveViews) {
  auto* list = MakeList();
  std::map<int, int> fills;  // data index -> times a listener filled a view with it
  // Added before the count is set, so that the first fill of the pool is counted too.
  list->AddCellListener([&](ScrollTableCell* cell) { ++fills[cell->Index()]; });
  list->setCellCount(100);
  const auto pool = Views(list);
  ASSERT_EQ(pool.size(), 5u);
  auto* rect = list->ScrollRect();
  const double end = 30000 - 1000;
  // Steps of 37 are far smaller than a row, so no row is jumped over on the way down.
  for (double top = 0; top <= end; top += 37) {
    rect->SetTop(top);
    // Every row that shows in the viewport is shown by a visible view of its index.
    const int first = int(top / 300);
    // The small subtraction leaves out a row that starts exactly at the bottom edge. At top 7400
    // the edge is 8400 = 28 x 300, so rows 24 to 27 are expected, not 28.
    const int last = std::min(99, int((top + 1000 - 1e-9) / 300));
    for (int row = first; row <= last; ++row) {
      const auto it = std::find_if(pool.begin(), pool.end(), [&](QQuickItem* v) {
        return v->isVisible() && ScrollTableCell::Of(v)->Index() == row && v->y() == 300.0 * row;
      });
      ASSERT_NE(it, pool.end()) << "row " << row << " at top " << top;
    }
  }
  // The loop stops at 28971, the last multiple of 37 before the end, so the exact end is set here.
  rect->SetTop(end);
  std::set<int> shown;
  for (auto* v : pool) shown.insert(ScrollTableCell::Of(v)->Index());
  // Rows 96 to 99 show. Row 95 is wholly above the viewport, but moving it down by five rows would
  // make it row 100, past the data, so it stays.
  EXPECT_EQ(shown, (std::set<int>{95, 96, 97, 98, 99}));
  EXPECT_EQ(Views(list), pool);   // no view was created or replaced
  EXPECT_EQ(fills.size(), 100u);  // every row was filled on the way
  EXPECT_EQ(fills.rbegin()->first, 99);

  // And back to the start.
  for (double top = end; top >= 0; top -= 53) rect->SetTop(top);
  rect->SetTop(0);
  shown.clear();
  for (auto* v : pool) shown.insert(ScrollTableCell::Of(v)->Index());
  EXPECT_EQ(shown, (std::set<int>{0, 1, 2, 3, 4}));
}

TEST_F(UiListTest, TapGivesTheRowTheViewShowsNow) {
  auto* list = MakeList();
  std::vector<int> clicked;
  list->CellClick = [&](int index) { clicked.push_back(index); };
  list->setCellCount(100);
  QQuickItem* first = list->CellList()[0];
  // View 0 ends at 300 and is out of sight at 350, so it moves to 1500, which is row 5. The tap
  // must report that index, not the one it was created with.
  list->ScrollRect()->SetTop(350);  // view 0 went below the others: row 5
  EXPECT_EQ(ScrollTableCell::Of(first)->Index(), 5);
  QMetaObject::invokeMethod(first, "clicked");
  EXPECT_EQ(clicked, std::vector<int>{5});
}

TEST_F(UiListTest, PullDownPastSixtyUnitsRefreshesOnRelease) {
  auto* list = MakeList();
  list->TableAddRefresh = true;
  std::vector<bool> shows;
  int refreshes = 0;
  list->IsShowRefeshing = [&](bool b) { shows.push_back(b); };
  list->ScrollRefData = [&] { ++refreshes; };
  list->setCellCount(10);
  auto* rect = list->ScrollRect();

  rect->OnBeginDrag();
  // 59 units of pull do nothing and 61 start the indicator, which brackets the threshold from both
  // sides.
  rect->SetTop(-59);
  EXPECT_TRUE(shows.empty());
  EXPECT_FALSE(list->RefreshObject()->isVisible());
  rect->SetTop(-61);
  EXPECT_EQ(shows, std::vector<bool>{true});
  EXPECT_TRUE(list->RefreshObject()->isVisible());
  EXPECT_TRUE(list->RefreshSpinning());
  // The viewport gives up its top tenth to the indicator: 1000 x 0.1 = 100, leaving 900.
  EXPECT_DOUBLE_EQ(list->Viewport()->y(), 100);  // upper anchor at 0.9
  EXPECT_DOUBLE_EQ(list->Viewport()->height(), 900);
  rect->SetTop(-70);  // repeats while the pull lasts
  EXPECT_EQ(shows.size(), 2u);
  rect->OnEndDrag();
  EXPECT_EQ(refreshes, 1);
  // Settling back to the top after the release must not ask for a second refresh.
  rect->SetTop(0);
  EXPECT_EQ(refreshes, 1);

  // The indicator stays until the owner is done.
  EXPECT_TRUE(list->RefreshObject()->isVisible());
  list->EndRefresh();
  EXPECT_FALSE(list->RefreshObject()->isVisible());
  EXPECT_FALSE(list->RefreshSpinning());
  EXPECT_DOUBLE_EQ(list->Viewport()->y(), 0);
  EXPECT_DOUBLE_EQ(list->Viewport()->height(), 1000);
}

// TableAddRefresh is left unset here. The pull is still reported through IsShowRefeshing, but the
// indicator stays hidden and ScrollRefData is not called.
TEST_F(UiListTest, RefreshOffStillTellsTheOwnerButCallsNothing) {
  auto* list = MakeList();
  std::vector<bool> shows;
  int refreshes = 0;
  list->IsShowRefeshing = [&](bool b) { shows.push_back(b); };
  list->ScrollRefData = [&] { ++refreshes; };
  list->setCellCount(10);
  list->ScrollRect()->OnBeginDrag();
  list->ScrollRect()->SetTop(-80);
  list->ScrollRect()->OnEndDrag();
  EXPECT_EQ(shows, std::vector<bool>{true});
  EXPECT_FALSE(list->RefreshObject()->isVisible());
  EXPECT_EQ(refreshes, 0);
}

TEST_F(UiListTest, PullUpPastTheEnd) {
  for (bool loading : {false, true}) {
    SCOPED_TRACE(loading ? "load-more on" : "load-more off");
    auto* list = MakeList();
    list->TableAddLoading = loading;
    std::vector<bool> shows;
    int loads = 0;
    list->IsShowLoading = [&](bool b) { shows.push_back(b); };
    list->ScrollLoadData = [&] { ++loads; };
    list->setCellCount(10);  // 3000 of content in 1000 of viewport
    auto* rect = list->ScrollRect();
    rect->OnBeginDrag();
    // The furthest regular offset is 3000 - 1000 = 2000, so 1990 is still ordinary scrolling and
    // 2030 is a pull of 30 past the end.
    rect->SetTop(1990);
    EXPECT_TRUE(shows.empty());
    rect->SetTop(2030);
    EXPECT_EQ(shows, std::vector<bool>{true});
    EXPECT_EQ(list->LoadingObject()->isVisible(), loading);
    EXPECT_EQ(list->LoadingSpinning(), loading);
    if (loading) {
      EXPECT_DOUBLE_EQ(list->Viewport()->y(), 0);
      EXPECT_DOUBLE_EQ(list->Viewport()->height(), 900);  // lower anchor at 0.1
    }
    rect->OnEndDrag();
    // Releasing reports false whether or not load-more is on; only the call to ScrollLoadData
    // depends on the flag.
    EXPECT_EQ(shows, (std::vector<bool>{true, false}));
    EXPECT_EQ(loads, loading ? 1 : 0);
    UI::Testing::LogCapture log;
    list->EndLoading();
    EXPECT_EQ(log.debug, std::vector<std::string>{"ending"});
    EXPECT_FALSE(list->LoadingObject()->isVisible());
    EXPECT_DOUBLE_EQ(list->Viewport()->height(), 1000);
    // The callbacks hold references to shows and loads, which end with this pass, so the list must
    // go before them.
    delete list;
  }
}

TEST_F(UiListTest, SpinnerTurnsFortyFiveDegreesPerHalfSecondAndStartsOver) {
  auto* list = MakeList();
  list->TableAddRefresh = true;
  list->setCellCount(10);
  list->ScrollRect()->OnBeginDrag();
  list->ScrollRect()->SetTop(-100);
  QQuickItem* image = list->RefreshObject()->childItems().front();
  EXPECT_EQ(image->objectName(), "refreshImage");
  EXPECT_EQ(image->size(), QSizeF(72, 72));
  f.scheduler.AdvanceBy(250ms);
  f.Frames(1);
  // 45 degrees per 500 ms gives 22.5 after 250 ms, and the one frame of 16.67 ms that follows adds
  // 1.5.
  EXPECT_NEAR(image->rotation(), 22.5 + 45 * 16.666667 / 500, 0.01);
  // Together with the next frame this is exactly 500 ms, one full cycle. The angle must therefore
  // be the same 24 degrees again, not 69.
  f.scheduler.AdvanceBy(500ms - 16666667ns);
  f.Frames(1);
  EXPECT_NEAR(image->rotation(), 22.5 + 45 * 16.666667 / 500, 0.01);
}

TEST_F(UiListTest, MissingTemplateLeavesTheListInert) {
  UI::Testing::LogCapture log;
  auto* list = qobject_cast<ScrollGrideVertical*>(
      f.Create("ScrollGrideVertical { width: 750; height: 1000 }"));
  list->setCellCount(10);
  EXPECT_FALSE(list->Inited());
  EXPECT_EQ(list->CellList().size(), 0u);
  // The count triggers exactly one error and no pool is built.
  EXPECT_EQ(log.error, std::vector<std::string>{"TempCell 不能为空"});
}

TEST_F(UiListTest, ListLaidOutAfterItsCountGetsItsPool) {
  auto* list = MakeList(0);
  list->setCellCount(20);
  // A height of 0 still counts as one row, so the pool is 1 + 1 = 2. Setting the height to 1000
  // afterwards must grow it to 4 + 1 = 5 without the count being set again.
  EXPECT_EQ(list->CellList().size(), 2u);
  list->setHeight(1000);
  EXPECT_EQ(list->ShowHeight(), 1000);
  EXPECT_EQ(list->CellList().size(), 5u);
  EXPECT_DOUBLE_EQ(list->ScrollRect()->ContentHeight(), 6000);
}

}  // namespace
}  // namespace Orvanta::Common
