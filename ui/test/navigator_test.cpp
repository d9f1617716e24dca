// Pages and navigation: the stack, lifecycle order, route parameters and resume values,
// slides on virtual time, the edge swipe, the back key, throttled route actions and the
// input-underline highlight.
#include <gtest/gtest.h>

#include <algorithm>

#include <QQmlEngine>

#include "ui/nav/navigator.h"
#include "ui/nav/panel_configuration.h"
#include "ui/nav/route_manager.h"
#include "ui/nav/view_query.h"
#include "ui/test/recording_panel.h"
#include "ui/test/ui_test_support.h"
#include "ui/widgets/color_util.h"

namespace Orvanta::UI {
namespace {

using namespace std::chrono_literals;
using Testing::RecordingPanel;

// The trap is declared before the UI fixture, so it is built first and destroyed last. Warnings
// raised while the fixture tears down its views and engine are therefore still caught and fail the
// test.
class UiNavigatorTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite, on the process-wide route manager. Registering a key again
  // keeps the first path, so a repeated run does no harm. "Empty" leads to a template without a
  // page. "Nope" and "NotRegistered", used below, are left out on purpose.
  static void SetUpTestSuite() {
    Testing::EnsureApp();
    qmlRegisterType<RecordingPanel>("Orvanta.Test", 1, 0, "RecordingPanel");
    auto& routes = Utilities::RouteManager::Shared();
    routes.Register("Root", "Test/Page");
    routes.Register("A", "Test/Page");
    routes.Register("B", "Test/Page");
    routes.Register("C", "Test/Page");
    routes.Register("Form", "Test/FormPage");
    routes.Register("Empty", "Test/NoPanel");
  }
  // The factory is static and captures a test's locals by reference. Unless it is cleared here, a
  // page started by a later test would call it after those locals are gone.
  void TearDown() override { RecordingPanel::NextActions = nullptr; }

  // Gives null for a null panel and for a page of another type.
  static RecordingPanel* Rec(IPanel* panel) { return dynamic_cast<RecordingPanel*>(panel); }
  // Counts the views directly below the root item. Deferred deletions are run first, because a
  // view waiting for its deletion is still a child and would be counted.
  int ViewCount() {
    Testing::UiFixture::FlushDeletes();
    return int(f.root->childItems().size());
  }

  Testing::MessageTrap trap;
  Testing::UiFixture f;
};

TEST_F(UiNavigatorTest, PanelConfigurationKeepsTheFirstPage) {
  QQuickItem view;
  f.context->AttachTo(&view);
  RecordingPanel first, second;
  first.AttachView(&view);
  auto* config = PanelConfiguration::Find(&view);
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->Panel(), &first);
  // Neither null nor another page displaces the page that was set first.
  config->SetPanel(nullptr);
  config->SetPanel(&second);
  EXPECT_EQ(config->Panel(), &first);
  // Ensure hands back the configuration the view already has and does not attach a second one.
  EXPECT_EQ(PanelConfiguration::Ensure(&view), config);
  EXPECT_EQ(config->View(), &view);
}

// Construction with an unknown key does not fail. It leaves an empty stack, on which both panel
// getters give null and Pop returns false, and it puts no view below the container.
TEST_F(UiNavigatorTest, UnknownRootLeavesTheNavigatorEmpty) {
  Navigator nav("NotRegistered", f.root.get());
  EXPECT_EQ(nav.RootPanel(), nullptr);
  EXPECT_EQ(nav.TopPanel(), nullptr);
  EXPECT_FALSE(nav.Pop(true, std::nullopt));
  EXPECT_EQ(ViewCount(), 0);
}

TEST_F(UiNavigatorTest, RootStartsStillWithEmptyInfoAndNoEdgeGesture) {
  Navigator nav("Root", f.root.get());
  auto* root = Rec(nav.RootPanel());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(nav.TopPanel(), root);
  // The whole list is compared, so this also proves that a root gets no pause or resume while it
  // starts.
  EXPECT_EQ(root->calls, QStringList{"start(still)"});
  EXPECT_FALSE(root->EdgeGesture());
  // A root without parameters gets an empty map, whereas a page pushed without parameters gets no
  // value at all.
  ASSERT_TRUE(root->Info().has_value());
  EXPECT_TRUE(root->Info()->isEmpty());
  EXPECT_TRUE(root->IsActive());
  EXPECT_EQ(root->navigator(), &nav);
  EXPECT_EQ(root->gameNode()->objectName(), "Root");
  // The view is as large as the fixture's root container, 750 x 1334 units.
  EXPECT_EQ(root->gameNode()->size(), QSizeF(750, 1334));
  EXPECT_EQ(root->gameNode()->x(), 0);
  EXPECT_EQ(root->key(), "RecordingPanel");
  EXPECT_EQ(root->launchMode(), Utilities::LaunchMode::Standard);
  EXPECT_EQ(PanelConfiguration::Find(root->gameNode())->Panel(), root);
}

// Follows one page through its whole life: start, slide in, pop, slide out and destruction. The
// lifecycle calls arrive at once when the stack changes, and only the view's movement needs
// virtual time.
TEST_F(UiNavigatorTest, PushSlidesInOverThePausedRootAndPopResumesWithTheValue) {
  Navigator nav("Root", f.root.get());
  auto* root = Rec(nav.RootPanel());
  ASSERT_TRUE(nav.PushNamed("A", std::nullopt, true));
  auto* a = Rec(nav.TopPanel());
  ASSERT_NE(a, root);
  EXPECT_TRUE(a->EdgeGesture());
  EXPECT_FALSE(a->Info().has_value());  // no parameters: none, not an empty dictionary
  // The covered root is paused, inactive and hidden as soon as the push returns, before the slide
  // has moved.
  EXPECT_EQ(root->calls, (QStringList{"start(still)", "pause"}));
  EXPECT_FALSE(root->IsActive());
  EXPECT_FALSE(root->gameNode()->isVisible());
  EXPECT_EQ(a->calls, QStringList{"start(animated)"});

  QQuickItem* view = a->gameNode();
  // The slide starts one full width to the right, so at first the page lies just outside the
  // container.
  EXPECT_DOUBLE_EQ(view->x(), 750);
  // Half of the 0.25 s slide. The frame after it lets the animation write the new position, which
  // must then lie between 0 and 375.
  f.scheduler.AdvanceBy(125ms);
  f.Frames(1);
  EXPECT_GT(view->x(), 0);
  EXPECT_LT(view->x(), 750 * 0.5);  // eased: more than half the way after half the time
  f.Frames(10);
  EXPECT_DOUBLE_EQ(view->x(), 0);

  ASSERT_TRUE(nav.Pop(true, QString("reload")));
  // The value given to Pop reaches the uncovered page through its resume call, before any frame of
  // the slide out has run.
  EXPECT_EQ(root->calls.back(), "resume(reload)");
  EXPECT_TRUE(root->IsActive());
  EXPECT_TRUE(root->gameNode()->isVisible());
  EXPECT_EQ(a->calls.back(), "deinit(animated)");
  EXPECT_EQ(nav.TopPanel(), root);
  // Only the root is left, so Pop refuses. The value "again" is dropped and the root is not
  // resumed a second time.
  EXPECT_FALSE(nav.Pop(true, QString("again")));
  EXPECT_EQ(root->calls.back(), "resume(reload)");

  // The popped view slides out over 0.25 s and is destroyed then.
  QPointer<QQuickItem> gone = view;
  // Five frames leave the slide under way, so the view must still exist and have moved right.
  // Twenty more finish it, and the guarded pointer turns null once the view is deleted.
  f.Frames(5);
  Testing::UiFixture::FlushDeletes();
  ASSERT_TRUE(gone);
  EXPECT_GT(gone->x(), 0);
  f.Frames(20);
  Testing::UiFixture::FlushDeletes();
  EXPECT_FALSE(gone);
}

TEST_F(UiNavigatorTest, ParametersReachThePage) {
  Navigator nav("Root", f.root.get());
  QVariantMap param{{"phone", "13800000000"}};
  // The last argument turns the animation off, so the view is at x 0 straight after the push,
  // without a frame being run.
  ASSERT_TRUE(nav.PushNamed("A", param, false));
  ASSERT_TRUE(nav.TopPanel()->Info().has_value());
  EXPECT_EQ(nav.TopPanel()->Info()->value("phone").toString(), "13800000000");
  EXPECT_DOUBLE_EQ(nav.TopPanel()->gameNode()->x(), 0);  // not animated
}

// The replacement removes the whole stack, not just the top page. All three old pages are
// deinitialised, and the new one becomes a root: it starts still and has no edge gesture, though
// it keeps the parameters it was given.
TEST_F(UiNavigatorTest, ReplacingThreePagesSlidesThemOutAndShowsTheNewRootStill) {
  Navigator nav("Root", f.root.get());
  ASSERT_TRUE(nav.PushNamed("A"));
  ASSERT_TRUE(nav.PushNamed("B"));
  std::vector<RecordingPanel*> old;
  // The pages are remembered before the call, because the stack no longer lists them afterwards.
  for (IPanel* p : nav.Stack()) old.push_back(Rec(p));
  ASSERT_EQ(old.size(), 3u);

  ASSERT_TRUE(nav.PushAndReplacedNamed("C", QVariantMap{{"k", 1}}));
  // The old pages are read before any frame runs, while their views are still sliding out. Do not
  // move this loop below the frames that finish the slide.
  for (auto* p : old) {
    EXPECT_EQ(p->calls.back(), "deinit(animated)");
    EXPECT_EQ(p->navigator(), nullptr);
  }
  auto* c = Rec(nav.TopPanel());
  EXPECT_EQ(nav.RootPanel(), c);
  EXPECT_EQ(nav.Stack().size(), 1u);
  EXPECT_EQ(c->calls, QStringList{"start(still)"});
  EXPECT_FALSE(c->EdgeGesture());
  EXPECT_EQ(c->Info()->value("k").toInt(), 1);
  EXPECT_FALSE(nav.Pop());
  // Once the slides are over, the three old views are gone and only that of the new root remains.
  f.Frames(20);
  EXPECT_EQ(ViewCount(), 1);
}

TEST_F(UiNavigatorTest, InactiveNavigatorRefusesPushesByKeyButStillPops) {
  Navigator nav("Root", f.root.get());
  ASSERT_TRUE(nav.PushNamed("A", std::nullopt, false));
  // The switch blocks both ways of opening a page by key. The unchanged view count shows that a
  // refused push leaves no view behind.
  nav.SetAvtive(false);
  EXPECT_FALSE(nav.PushNamed("B"));
  EXPECT_FALSE(nav.PushAndReplacedNamed("B"));
  EXPECT_EQ(nav.Stack().size(), 2u);
  EXPECT_EQ(ViewCount(), 2);
  // Pop does not look at the switch, so a page can still be left while pushes are refused.
  EXPECT_TRUE(nav.Pop(false));
  nav.SetAvtive(true);
  EXPECT_TRUE(nav.PushNamed("B"));
}

TEST_F(UiNavigatorTest, UnknownKeysAndTemplatesWithoutAPageChangeNothing) {
  Testing::LogCapture log;
  Navigator nav("Root", f.root.get());
  EXPECT_FALSE(nav.PushNamed("Nope"));
  EXPECT_FALSE(nav.PushNamed("Empty"));
  EXPECT_FALSE(nav.PushAndReplacedNamed("Empty"));
  EXPECT_EQ(nav.Stack().size(), 1u);
  // The template of "Empty" must leave no stray view below the container after either refused
  // call.
  EXPECT_EQ(ViewCount(), 1);
  // The two errors come from the two attempts with "Empty". The unknown key "Nope" adds none.
  ASSERT_EQ(log.error.size(), 2u);
  EXPECT_NE(log.error[0].find("carries no page"), std::string::npos);
  // A route of a later build is only a diagnostic line.
  EXPECT_NE(std::find(log.debug.begin(), log.debug.end(), "route not registered: Nope"),
            log.debug.end());
}

// Two separate streams share one throttle, so an action from one also holds back the other.
TEST_F(UiNavigatorTest, NavigationActionsAreThrottledTogether) {
  Rx::Subject<Rx::Unit> first, second;
  QStringList ran;
  // The factory must be set before the navigator is built, since a page asks for its streams when
  // it starts. Each stream turns a click into a function, and that function runs only if the
  // throttle lets it through.
  RecordingPanel::NextActions = [&] {
    return std::vector<Rx::Observable<RouteAction>>{
        first.AsObservable().Map(
            [&](const Rx::Unit&) -> RouteAction { return [&] { ran << "first"; }; }),
        second.AsObservable().Map(
            [&](const Rx::Unit&) -> RouteAction { return [&] { ran << "second"; }; })};
  };
  Navigator nav("Root", f.root.get());
  first.OnNext(Rx::Unit{});
  f.Advance(100ms);
  // This comes 100 ms after the accepted action, inside the 250 ms window, and is dropped although
  // it belongs to the other stream.
  second.OnNext(Rx::Unit{});
  EXPECT_EQ(ran, QStringList{"first"});
  f.Advance(150ms);  // 250 ms after the first
  // 100 + 150 = 250 ms after the accepted action, so the end of the window already counts as
  // outside. The action dropped at 100 ms did not restart the window, or it would last until 350
  // ms.
  second.OnNext(Rx::Unit{});
  EXPECT_EQ(ran, (QStringList{"first", "second"}));
}

TEST_F(UiNavigatorTest, BackButtonPopsThroughTheThrottle) {
  Navigator nav("Root", f.root.get());
  ASSERT_TRUE(nav.PushNamed("Form", std::nullopt, false));
  auto* form = Rec(nav.TopPanel());
  auto* bar = form->NavigationBar();
  ASSERT_NE(bar, nullptr);
  QQuickItem* back = bar->LeftNavigationItem();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->objectName(), "back");
  EXPECT_EQ(bar->LeftAreaWidth(), 60);
  // Raises the button's signal directly, without a touch. The page below is then resumed with no
  // value.
  QMetaObject::invokeMethod(back, "clicked");
  EXPECT_EQ(nav.Stack().size(), 1u);
  EXPECT_EQ(Rec(nav.TopPanel())->calls.back(), "resume()");
}

struct SwipeCase {
  double startShare;  // of the screen width
  // Distance from the start as a share of the width; a negative share moves left.
  double moveShare;
  // Whether the touch down alone starts the tracking.
  bool tracks;
  // Whether lifting the finger removes the page.
  bool pops;
};

TEST_F(UiNavigatorTest, EdgeSwipeThresholds) {
  const SwipeCase cases[] = {
      {0.25, 0.6, false, false},  // starts too far from the edge
      {0.10, 0.4, true, false},   // exactly 40 %: springs back
      {0.10, 0.41, true, true},   // beyond 40 %: pops
      {0.20, 0.5, true, true},    // at 20 % still starts
      {0.10, -0.1, true, false},  // dragged left: the view stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.startShare << " -> +" << c.moveShare);
    Navigator nav("Root", f.root.get());
    ASSERT_TRUE(nav.PushNamed("A", std::nullopt, false));
    auto* a = Rec(nav.TopPanel());
    auto& touch = f.context->Touch();
    const double w = touch.ScreenWidth();
    // With a width of 750, the case 0.10 and 0.41 goes down at 75, moves to 228.75 and then 382.5,
    // and leaves the view at 382.5 - 75 = 307.5.
    touch.Down(1, QPointF(c.startShare * w, 600));
    EXPECT_EQ(a->IsSwipeTracking(), c.tracks);
    touch.Move(1, QPointF((c.startShare + c.moveShare / 2) * w, 600));
    f.Frames(1);
    touch.Move(1, QPointF((c.startShare + c.moveShare) * w, 600));
    f.Frames(1);
    if (c.tracks) {
      // The view follows the finger's distance from its start, not its position. A drag to the
      // left is held at 0.
      EXPECT_DOUBLE_EQ(a->gameNode()->x(), std::max(0.0, c.moveShare * w));
    }
    touch.Up(1, QPointF((c.startShare + c.moveShare) * w, 600));
    EXPECT_FALSE(a->IsSwipeTracking());
    EXPECT_EQ(nav.Stack().size(), c.pops ? 1u : 2u);
    f.Frames(20);
    // Only a page that stayed is looked at again, as the view of a popped one has finished its
    // slide by now.
    if (!c.pops) {
      EXPECT_DOUBLE_EQ(a->gameNode()->x(), 0);
    }
    // The cases share one fixture, so the old views must finish leaving before the next navigator
    // fills the same container.
    nav.Clear();
    f.Frames(20);
  }
}

// On a wide window the pages lie in a centred column: its edge and width count, not
// the window's.
TEST_F(UiNavigatorTest, EdgeSwipeIsMeasuredInTheCentredColumn) {
  // Scaling about the top-left corner keeps the left edge at the x set below. With Qt's default
  // centre origin the column would lie elsewhere.
  f.root->setTransformOrigin(QQuickItem::TopLeft);
  f.root->setScale(0.5);
  f.root->setX(265);  // the column: scene x 265 .. 640 in a 1280-pixel window
  auto& touch = f.context->Touch();
  touch.SetScreenWidth(1280);
  // 750 units at scale 0.5. The first case starts at 302.5 and moves 153.75, which is 41 % of the
  // column but only 12 % of the window. The last starts at 128, 10 % of the window's width, and
  // still must not track.
  const double column = 375;
  const struct {
    double startX, move;
    bool tracks, pops;
  } cases[] = {
      {265 + 0.1 * column, 0.41 * column, true, true},
      {265 + 0.1 * column, 0.3 * column, true, false},
      {128, 0.6 * column, false, false},  // left of the column
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.startX);
    Navigator nav("Root", f.root.get());
    ASSERT_TRUE(nav.PushNamed("A", std::nullopt, false));
    auto* a = Rec(nav.TopPanel());
    touch.Down(1, QPointF(c.startX, 600));
    EXPECT_EQ(a->IsSwipeTracking(), c.tracks);
    touch.Move(1, QPointF(c.startX + c.move, 600));
    f.Frames(1);
    if (c.tracks) {
      // The distance in the window is divided by the scale, so 153.75 pixels move the view by
      // 307.5 units.
      EXPECT_NEAR(a->gameNode()->x(), c.move / 0.5, 1e-9);  // in canvas units
    }
    touch.Up(1, QPointF(c.startX + c.move, 600));
    EXPECT_EQ(nav.Stack().size(), c.pops ? 1u : 2u);
    nav.Clear();
    f.Frames(20);
  }
}

TEST_F(UiNavigatorTest, InactivePagesIgnoreTheSwipeAndTheBackKey) {
  Navigator nav("Root", f.root.get());
  ASSERT_TRUE(nav.PushNamed("A", std::nullopt, false));
  auto* a = Rec(nav.TopPanel());
  a->SetIsActive(false);  // e.g. while its own request runs
  f.backKey.Press();
  EXPECT_EQ(nav.Stack().size(), 2u);
  // Close enough to the edge to start a swipe on an active page, so the page's inactive state is
  // what prevents it.
  f.context->Touch().Down(1, QPointF(10, 500));
  EXPECT_FALSE(a->IsSwipeTracking());
  // Ends the touch, so that pointer 1 is not left down.
  f.context->Touch().Up(1, QPointF(10, 500));

  a->SetIsActive(true);
  f.backKey.Press();
  EXPECT_EQ(nav.Stack().size(), 1u);
  // The uncovered root does not take the same press, and the root is never popped.
  EXPECT_EQ(Rec(nav.TopPanel())->calls.back(), "resume()");
  f.backKey.Press();
  EXPECT_EQ(nav.Stack().size(), 1u);
}

// Both presses come at the same virtual time. If the page uncovered by the first press also took
// it, the stack would already be down to one page after that press.
TEST_F(UiNavigatorTest, BackKeyPopsOnePagePerPress) {
  Navigator nav("Root", f.root.get());
  ASSERT_TRUE(nav.PushNamed("A", std::nullopt, false));
  ASSERT_TRUE(nav.PushNamed("B", std::nullopt, false));
  f.backKey.Press();
  EXPECT_EQ(nav.Stack().size(), 2u);
  f.backKey.Press();
  EXPECT_EQ(nav.Stack().size(), 1u);
}

TEST_F(UiNavigatorTest, InactivePagesBlockTouches) {
  Navigator nav("Root", f.root.get());
  auto* root = Rec(nav.RootPanel());
  QQuickItem* blocker = FindNamed(root->gameNode(), "InputBlocker");
  ASSERT_NE(blocker, nullptr);
  // While the page is active the blocker claims no point, and touches pass through to the page.
  // While it is inactive the blocker contains the point and takes the touch.
  EXPECT_FALSE(blocker->contains(QPointF(100, 100)));
  root->SetIsActive(false);
  EXPECT_TRUE(blocker->contains(QPointF(100, 100)));
  EXPECT_FALSE(root->IsRaycastLocationValid(QPointF(100, 100)));
}

TEST_F(UiNavigatorTest, InputUnderlineHighlight) {
  Navigator nav("Form", f.root.get());
  auto* page = Rec(nav.RootPanel());
  QQuickItem* view = page->gameNode();
  // The template exposes its inputs and lines as properties of the view, and they are looked up by
  // name here.
  auto item = [&](const char* name) { return view->property(name).value<QQuickItem*>(); };
  const QColor resting = Utilities::ColorUtil::GetColorWithHeaxStr(u"#BDC4CE");
  const QColor highlight = Utilities::ColorUtil::GetColorWithHeaxStr(u"#04856F");
  // Inputs and lines are paired by their position in the two lists. The resting colour is passed
  // in, while the highlight colour comes from the page itself.
  page->AddInputLigihtEvent({item("first"), item("second")},
                            {item("firstLine"), item("secondLine")}, resting);
  auto& touch = f.context->Touch();
  auto tap = [&](QPointF p) {
    touch.Down(2, p);
    touch.Up(2, p);
  };
  auto lineColor = [&](const char* name) { return ColorOf(item(name)); };

  tap(QPointF(300, 540));  // the second input
  EXPECT_EQ(lineColor("secondLine"), highlight);
  EXPECT_EQ(lineColor("firstLine"), resting);

  // Tapping the highlighted input again changes nothing.
  SetColor(item("firstLine"), Qt::red);
  // The red serves as a marker: had the tap run the highlighting again, the first line would have
  // gone back to the resting colour.
  tap(QPointF(310, 545));
  EXPECT_EQ(lineColor("firstLine"), QColor(Qt::red));
  EXPECT_EQ(lineColor("secondLine"), highlight);

  // Moving to another input lights its line and puts the previous one back to rest.
  tap(QPointF(300, 340));  // the first input
  EXPECT_EQ(lineColor("firstLine"), highlight);
  EXPECT_EQ(lineColor("secondLine"), resting);

  tap(QPointF(300, 1000));  // outside every input: the highlight goes
  EXPECT_EQ(lineColor("firstLine"), resting);

  // Outside taps are throttled: one within 250 ms of the last does nothing.
  SetColor(item("secondLine"), highlight);
  // The second line is lit by hand. A tap 100 ms after the last accepted outside tap leaves it
  // lit, and one at 100 + 200 = 300 ms resets it.
  f.Advance(100ms);
  tap(QPointF(300, 1000));
  EXPECT_EQ(lineColor("secondLine"), highlight);
  f.Advance(200ms);
  tap(QPointF(300, 1000));
  EXPECT_EQ(lineColor("secondLine"), resting);
}

}  // namespace
}  // namespace Orvanta::UI
