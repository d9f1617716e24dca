// orvanta-view --panels over the demo liver study, in-process in a real window under X,
// driven by Qt touch events: the tissue list, its edit area and palette, the lesion strip,
// the background chooser, and turning the model around the panels.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPointingDevice>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>
#include <QWheelEvent>
#include <cstdlib>
#include <filesystem>

#include "app/view/panels_mode.h"
#include "app/view/test/view_test_support.h"
#include "engine/quick/test/quick_fixture.h"
#include "viewer/page/focus_item.h"
#include "viewer/page/qt_color.h"

namespace Orvanta::App::View {
namespace {

namespace fs = std::filesystem;
using Engine::Quick::Testing::Rgb;

// Starts one demo service for the whole suite, while each test gets its own session and window.
// The tests send touch, mouse and wheel events to the real window and then read the panels, the
// model's transform or grabbed pixels.
class PanelsViewTest : public ::testing::Test {
 protected:
  // An early return leaves options_.study unset, and SetUp then stops each test with a message
  // instead of running it without a service.
  static void SetUpTestSuite() {
    if (!Engine::Quick::Testing::HaveDisplay()) return;
    Engine::Quick::Testing::App();
    dir_ = App::View::Testing::FreshTempDir("orvanta-view-panels");
    server_ = new App::View::Testing::DemoServiceProcess;
    if (!server_->Start(ORVANTA_SERVER_PATH, dir_ / "server")) return;
    options_.account = "13800000001";
    options_.host = server_->Host().toStdString();
    options_.caFile = server_->CaFile().toStdString();
    options_.dataDir = (dir_ / "app").string();
    options_.panels = true;
    ::setenv("ORVANTA_PASSWORD", "demo1234", 1);
    // The liver study with two lesions.
    QProcess list;
    // Runs the viewer itself with --list to learn the study's id. The child process inherits the
    // password set just above, which SignIn in this process reads as well.
    list.start(ORVANTA_VIEW_PATH, {"--account", "13800000001", "--host", server_->Host(),
                                   "--ca-file", server_->CaFile(), "--list"});
    // The id is picked from the printed list by the study's display name; when none matches, study
    // stays unset.
    const QString guid = App::View::Testing::StudyGuidNamed(App::View::Testing::FinishRun(list).out,
                                                            QString::fromUtf8("肝脏肿瘤三维重建"));
    if (!guid.isEmpty()) options_.study = guid.toStdString();
  }
  static void TearDownTestSuite() {
    // Deleting a null pointer is allowed, so this also suits a suite that returned before creating
    // the service.
    delete server_;
    server_ = nullptr;
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  // Opens the session, shows the window and waits until the view has drawn as many models as the
  // scene has objects.
  void SetUp() override {
    ORVANTA_REQUIRE_DISPLAY();
    ASSERT_TRUE(options_.study) << "the demo service or its liver study is missing";
    std::string error;
    session_ = PanelsSession::Open(options_, &error);
    ASSERT_NE(session_, nullptr) << error;
    window_ = std::make_unique<PanelsWindow>(*session_, options_.width, options_.height);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_->Window()));
    // Created once and shared by all the tests, since the static outlives each fixture.
    static QPointingDevice* touch = QTest::createTouchDevice();
    device_ = touch;
    // Until every object is on screen.
    QElapsedTimer clock;
    // Polls every 20 ms for at most 30 s. Running out of time does not fail here; the test goes on
    // and its own checks decide.
    clock.start();
    while (window_->View()->Stats().models < session_->Model().ObjectCount() &&
           clock.elapsed() < 30000)
      QTest::qWait(20);
  }
  void TearDown() override {
    // The window's destructor reaches into the session's scene, so the window has to go first.
    window_.reset();
    session_.reset();
  }

  QQuickWindow* W() const { return window_->Window(); }
  // Searches depth first through the visual children, which is where a Repeater puts its
  // delegates, such as the bar's tabs. The first match wins, so a repeated name has to be looked
  // up below its own row or card.
  static QQuickItem* Find(QQuickItem* in, const QString& name) {
    for (QQuickItem* child : in->childItems()) {
      if (child->objectName() == name) return child;
      if (QQuickItem* found = Find(child, name)) return found;
    }
    return nullptr;
  }
  // A missing item is reported by name and returned as null, which Tap then refuses.
  QQuickItem* Child(QQuickItem* in, const char* name) {
    QQuickItem* item = in ? Find(in, QString::fromLatin1(name)) : nullptr;
    EXPECT_NE(item, nullptr) << name;
    return item;
  }
  // Maps through the scaling of the design canvas, so the result is in window pixels, as touch
  // events expect.
  QPoint Centre(QQuickItem* item) const {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
  }
  // Waits with the event loop running, so frames are drawn and timers fire meanwhile.
  void Frames(int ms = 80) { QTest::qWait(ms); }
  // Presses and releases at the item's centre. A failed assertion leaves only this helper, and the
  // test itself carries on.
  void Tap(QQuickItem* item) {
    ASSERT_TRUE(item && item->isVisible());
    const QPoint p = Centre(item);
    QTest::touchEvent(W(), device_).press(0, p, W());
    QTest::touchEvent(W(), device_).release(0, p, W());
    Frames();
  }
  // Moves in eight equal steps with a pause after each, so the drag is seen over several frames.
  // From x 60 to 300 that is 30 px a step.
  void Drag(QPoint from, QPoint to) {
    QTest::touchEvent(W(), device_).press(0, from, W());
    Frames(40);
    for (int i = 1; i <= 8; ++i) {
      QTest::touchEvent(W(), device_).move(0, from + (to - from) * i / 8, W());
      Frames(30);
    }
    QTest::touchEvent(W(), device_).release(0, to, W());
    Frames();
  }
  // Waits for the last change to be drawn, then grabs the window. The picture is also saved when
  // ORVANTA_TEST_IMAGES names a directory.
  QImage Shot(const char* name) {
    Frames(150);
    QImage image = W()->grabWindow().convertToFormat(QImage::Format_RGB32);
    if (const char* dir = std::getenv("ORVANTA_TEST_IMAGES"))
      image.save(QString::fromStdString(std::string(dir) + "/panels_" + name + ".png"));
    return image;
  }
  // The window pixel over a tissue's centre (engine screen: origin bottom left).
  Rgb PixelOver(const Panel::Component::EffectController& c, const QImage& image) const {
    const Engine::Vec3 s =
        session_->Camera().WorldToScreenPoint(c.meshRenderer()->WorldBounds().center);
    // The grabbed image is in device pixels and its rows count from the top. In a window 844 high,
    // a point at engine height 600 lies in row 244, or 488 at a pixel ratio of 2.
    const double ratio = W()->devicePixelRatio();
    const QColor q = image.pixelColor(static_cast<int>(s.x * ratio),
                                      static_cast<int>((W()->height() - s.y) * ratio));
    return {q.red(), q.green(), q.blue()};
  }

  static inline fs::path dir_;
  static inline App::View::Testing::DemoServiceProcess* server_ = nullptr;
  static inline ViewOptions options_;
  // Declared before window_, so that even without TearDown the window would be destroyed first.
  std::unique_ptr<PanelsSession> session_;
  std::unique_ptr<PanelsWindow> window_;
  QPointingDevice* device_ = nullptr;
};

// Follows one recolouring from start to end: select a row, open its edit area, pick a colour in
// the palette, and check both the material and the pixels on screen.
TEST_F(PanelsViewTest, ListEditAreaPaletteAndRecolour) {
  auto* list = window_->List();
  Tap(Child(window_->Bar(), "tabOrganization"));
  ASSERT_TRUE(window_->OrganizationPanel()->isVisible());
  EXPECT_EQ(list->showList().size(), 8u);  // ten objects, two of them needles
  Shot("list");

  QQuickItem* liverRow = list->CellItem(0);
  Tap(liverRow);
  EXPECT_TRUE(list->showList()[0]->HighLight());
  // The button is looked up inside the row, since the search returns the first item of that name.
  Tap(Child(liverRow, "editBtn"));
  ASSERT_EQ(list->openIndex(), 0);
  EXPECT_EQ(Child(list->OpenArea(), "progressTitle")->property("text").toString(), "100%");
  Shot("edit");

  const Panel::Component::EffectController& liver = *list->showList()[0];
  // Taken while the palette is still closed, so that the pixel can be compared with the one after
  // the recolouring.
  const Rgb before = PixelOver(liver, Shot("before"));
  Tap(Child(list->OpenArea(), "pallet"));
  ASSERT_TRUE(window_->PalletPanel()->isVisible());
  // The open palette hides both the list and the bar. The list comes back afterwards because its
  // tab stayed selected.
  EXPECT_FALSE(window_->OrganizationPanel()->isVisible());
  EXPECT_FALSE(window_->Bar()->isVisible());
  Shot("pallet");
  Tap(Child(window_->PalletPanel(), "Button61"));  // "#0061FD"
  Frames(400);                                     // chosen 250 ms after the tap
  EXPECT_FALSE(window_->PalletPanel()->isVisible());
  EXPECT_TRUE(window_->OrganizationPanel()->isVisible());
  ASSERT_TRUE(liver.MaterialColor());
  EXPECT_EQ(Panel::Component::ToQColor(*liver.MaterialColor()), QColor("#0061FD"));
  EXPECT_TRUE(list->TissueHasChange());
  const Rgb after = PixelOver(liver, Shot("recoloured"));
  // Lighting changes the exact shade, so only the balance of the channels is compared: red over
  // blue before, and blue ahead of red by more than 40 after.
  EXPECT_GT(before.r, before.b) << before;
  EXPECT_GT(after.b, after.r + 40) << after;

  // A finger-down outside the palette closes it without a choice.
  Tap(Child(list->OpenArea(), "pallet"));
  ASSERT_TRUE(window_->PalletPanel()->isVisible());
  // The point lies above the palette, where the catcher is. It belongs to no named item, so the
  // touch is sent directly instead of through Tap.
  QTest::touchEvent(W(), device_).press(0, QPoint(195, 100), W());
  QTest::touchEvent(W(), device_).release(0, QPoint(195, 100), W());
  Frames(400);
  EXPECT_FALSE(window_->PalletPanel()->isVisible());
  EXPECT_EQ(Panel::Component::ToQColor(*liver.MaterialColor()), QColor("#0061FD"));
}

// What counts is where the press begins: a drag that starts on the list leaves the model alone
// even after it has moved off the panel.
TEST_F(PanelsViewTest, FingerOnTheListDoesNotTurnTheModel) {
  Tap(Child(window_->Bar(), "tabOrganization"));
  Engine::Node* group = session_->Model().ModelGroup();
  const Engine::Quat start = group->Rotation();
  const QPoint onList = Centre(window_->List()->CellItem(1));
  Drag(onList, QPoint(onList.x(), 120));  // up over the model
  EXPECT_EQ(group->Rotation(), start);
  // The same kind of drag begun on the free model area must turn it, which shows that the first
  // result was not due to dead input.
  Drag(QPoint(60, 150), QPoint(300, 150));  // on the model
  EXPECT_NE(group->Rotation(), start);

  // The mouse on the desktop: a left drag from the list turns nothing, one on the model
  // turns it; the wheel zooms.
  const Engine::Quat turned = group->Rotation();
  QTest::mousePress(W(), Qt::LeftButton, {}, onList);
  // Eight steps of 40 px carry the pointer 320 px up, from the list onto the model.
  for (int i = 1; i <= 8; ++i) {
    QTest::mouseMove(W(), QPoint(onList.x(), onList.y() - 40 * i));
    Frames(30);
  }
  QTest::mouseRelease(W(), Qt::LeftButton, {}, QPoint(onList.x(), onList.y() - 320));
  Frames();
  EXPECT_EQ(group->Rotation(), turned);
  QTest::mousePress(W(), Qt::LeftButton, {}, QPoint(60, 200));
  for (int i = 1; i <= 8; ++i) {
    QTest::mouseMove(W(), QPoint(60 + 30 * i, 200));
    Frames(30);
  }
  QTest::mouseRelease(W(), Qt::LeftButton, {}, QPoint(300, 200));
  Frames();
  EXPECT_NE(group->Rotation(), turned);
  const float scale = group->LocalScale().x;
  for (int i = 0; i < 3; ++i) {
    // An angle delta of 120 is one notch of a usual wheel, turned away from the user. Three of
    // them are sent straight to the window.
    QWheelEvent wheel(QPointF(195, 200), W()->mapToGlobal(QPointF(195, 200)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(W(), &wheel);
    Frames(40);
  }
  Frames(400);
  // Checks only that the model grew, not by how much.
  EXPECT_GT(group->LocalScale().x, scale);
}

// A drag of a third of the short side turns the model by 90°, in portrait and landscape.
TEST_F(PanelsViewTest, TurnFollowsTheShortSideInPortraitAndLandscape) {
  // Reads the turning angle from the quaternion as twice the arc cosine of w: 0.7071 gives 2 x 45
  // = 90 degrees. The absolute value is taken because q and -q are the same rotation, and the
  // minimum keeps a w rounded just above 1 from giving NaN.
  auto turn = [](const Engine::Node& node) {
    return glm::degrees(2 * std::acos(std::min(1.0f, std::fabs(node.Rotation().w))));
  };
  Engine::Node* group = session_->Model().ModelGroup();
  Drag(QPoint(100, 150), QPoint(230, 150));  // 390 x 844: 130 px
  EXPECT_NEAR(turn(*group), 90, 1.5);

  // The model group belongs to the session and keeps its rotation when the window changes, so it
  // is set back to identity before the second measurement.
  group->SetRotation(Engine::Quat(1, 0, 0, 0));
  // The old window is destroyed first. Assigning the new one directly would build it while the old
  // one still held the scene and its manipulator, and the old destructor would run last.
  window_.reset();
  window_ = std::make_unique<PanelsWindow>(*session_, 844, 390);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(W()));
  Frames(300);
  // The scene has to report the new window's size before the drag, as the turn is measured against
  // its short side.
  ASSERT_EQ(session_->Scene().ScreenSize(), Engine::Vec2(844, 390));
  // The panels stand in a column on the right; the model stays free on the left.
  EXPECT_LT(window_->Bar()->mapToScene(QPointF(0, 0)).x(), 844);
  // The column is about 390 x 750 / 1100 = 266 wide, so it starts near x 578, between the two
  // limits.
  EXPECT_GT(window_->Bar()->mapToScene(QPointF(0, 0)).x(), 400);
  // A vertical drag this time, at x 100 and so well clear of the panels.
  Drag(QPoint(100, 100), QPoint(100, 230));  // 130 px of the short side 390
  EXPECT_NEAR(turn(*group), 90, 1.5);
  Shot("landscape");
}

TEST_F(PanelsViewTest, TwoFingersPinchWithinTheBoundsAndPan) {
  Engine::Node* group = session_->Model().ModelGroup();
  // Puts two fingers at equal distances left and right of the centre and moves them together. The
  // middle stays fixed, so the gesture only scales: from 40 to 60 the gap grows from 80 to 120 px.
  auto pinch = [&](QPoint centre, int from, int to) {
    QTest::touchEvent(W(), device_)
        .press(0, centre - QPoint(from, 0), W())
        .press(1, centre + QPoint(from, 0), W());
    Frames(40);
    for (int i = 1; i <= 6; ++i) {
      // Integer division makes the half distance run 40, 41, 42, 42, 43, 44 for a pinch from 40 to
      // 44. Even the smallest growth, 44/43, would take a scale of 4.9 to about 5.01, so each
      // growing step passes the limit of 5.
      const int d = from + (to - from) * i / 6;
      QTest::touchEvent(W(), device_)
          .move(0, centre - QPoint(d, 0), W())
          .move(1, centre + QPoint(d, 0), W());
      Frames(30);
    }
    QTest::touchEvent(W(), device_)
        .release(0, centre - QPoint(to, 0), W())
        .release(1, centre + QPoint(to, 0), W());
    Frames();
  };
  pinch(QPoint(195, 200), 40, 60);  // spread by 1.5
  EXPECT_NEAR(group->LocalScale().x, 1.5f, 0.02f);
  group->SetLocalScale(Engine::Vec3(4.9f));
  pinch(QPoint(195, 200), 40, 44);  // x 1.1 would reach 5.39: refused frame by frame
  EXPECT_LT(group->LocalScale().x, 5.0f);

  // Both fingers the same way: the model follows them.
  group->SetLocalScale(Engine::Vec3(1));
  // Taken before the fingers move. Their gap stays at 50 px throughout, so only the position
  // should change.
  const Engine::Vec3 before = group->Position();
  QTest::touchEvent(W(), device_).press(0, QPoint(150, 200), W()).press(1, QPoint(200, 200), W());
  Frames(40);
  for (int i = 1; i <= 6; ++i) {
    QTest::touchEvent(W(), device_)
        .move(0, QPoint(150 + 10 * i, 200), W())
        .move(1, QPoint(200 + 10 * i, 200), W());
    Frames(30);
  }
  QTest::touchEvent(W(), device_)
      .release(0, QPoint(210, 200), W())
      .release(1, QPoint(260, 200), W());
  Frames();
  // Both positions are projected onto the screen, so the shift can be compared in pixels with the
  // 60 px the fingers travelled, give or take 3.
  const Engine::Vec3 s0 = session_->Camera().WorldToScreenPoint(before);
  const Engine::Vec3 s1 = session_->Camera().WorldToScreenPoint(group->Position());
  EXPECT_NEAR(s1.x - s0.x, 60, 3);
}

// Checks the cards of the two lesions, then recolours one through the tissue list and expects its
// marker to change in the strip, although the strip is hidden by then.
TEST_F(PanelsViewTest, LesionStripFollowsTheTissueColour) {
  Tap(Child(window_->Bar(), "tabFocus"));
  auto* strip = window_->Focus();
  ASSERT_TRUE(window_->FocusPanel()->isVisible());
  ASSERT_EQ(strip->Count(), 2);
  EXPECT_EQ(strip->cardItems[1]->x(), 436);
  EXPECT_EQ(Child(strip->cardItems[0], "signLabel")->property("text").toString(), "病灶1");
  EXPECT_TRUE(Child(strip->cardItems[0], "ld")->property("text").toString().endsWith(" mm"));
  Shot("focus");

  // Recolour the first lesion in the tissue list: its card's marker follows.
  auto* list = window_->List();
  Tap(Child(window_->Bar(), "tabOrganization"));
  // Rows and cards are matched by TissueID, since their positions need not agree. A value still at
  // -1 means that no row has the first card's tissue, and the test stops there.
  int lesion = -1;
  for (size_t i = 0; i < list->showList().size(); ++i)
    if (QString::fromStdString(list->showList()[i]->TissueID) == strip->scriptList[0]->TissueID())
      lesion = static_cast<int>(i);
  ASSERT_GE(lesion, 0);
  // Called directly instead of by a tap, so the row's place in the list does not matter. The edit
  // area has to be open, because the palette button is inside it and the colour goes to the open
  // tissue.
  window_->List()->SelectCell(lesion);
  window_->List()->ToggleEditArea(lesion);
  Frames();
  Tap(Child(list->OpenArea(), "pallet"));
  Tap(Child(window_->PalletPanel(), "Button65"));  // "#FF4015"
  // The choice takes effect 250 ms after the tap, so the marker is read only after a longer wait.
  Frames(400);
  EXPECT_EQ(strip->scriptList[0]->MarkerColor(), QColor("#FF4015"));
}

TEST_F(PanelsViewTest, BackgroundChooser) {
  Tap(Child(window_->Bar(), "tabBackground"));
  Tap(Child(window_->Canvas(), "WhiteItem"));
  const QImage image = Shot("background");
  // This corner is away from the model in the middle and from the chooser at the top right, so it
  // shows the plain background. A red value above 200 is enough to tell the white choice from a
  // dark one.
  const QColor corner = image.pixelColor(5, 5);
  EXPECT_GT(corner.red(), 200);
  EXPECT_EQ(window_->BackTool()->Choice(), Panel::Component::BackSettingTool::White);
}

}  // namespace
}  // namespace Orvanta::App::View
