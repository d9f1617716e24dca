// The tissue list, its edit area, the palette, the background chooser and the lesion
// strip with their real templates in a window, tapped with Qt touch events.
#include <gtest/gtest.h>

#include <QPointingDevice>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include "engine/camera.h"
#include "ui/alerts/toast_content.h"
#include "ui/test/ui_test_support.h"
#include "viewer/model_scene.h"
#include "viewer/page/back_setting_tool.h"
#include "viewer/page/focus_item.h"
#include "viewer/page/mode_focus_content.h"
#include "viewer/page/organization_list.h"
#include "viewer/page/pallet_content.h"
#include "viewer/page/viewer_qml.h"

namespace Orvanta::Panel::Component {
namespace {

using namespace std::chrono_literals;

// Hosts real templates under `ui.root` in a shown window, so touches travel through Qt's own
// delivery. `model` keeps its tissues in `scene`, so `scene` is declared first and destroyed after
// it.
struct PanelsTest : ::testing::Test {
  UI::Testing::MessageTrap trap;
  UI::Testing::UiFixture ui;
  std::unique_ptr<QQuickWindow> window;
  QPointingDevice* device = nullptr;
  Engine::Scene scene;
  ModelScene model{scene, MakeModelMaterial()};

  // The types are registered before a test instantiates a template, since the templates name them.
  // The window is 750 wide, the number behind the widths expected in the tests below.
  void SetUp() override {
    RegisterViewerQmlTypes();
    window = std::make_unique<QQuickWindow>();
    window->resize(750, 1334);
    ui.root->setParentItem(window->contentItem());
    window->show();
    // One touch device serves the whole test process; each fixture only borrows the pointer.
    static QPointingDevice* touch = QTest::createTouchDevice();
    device = touch;
  }
  // `ui` owns the root item, so it is taken out of the window before the window is destroyed. The
  // message check comes last and so also covers messages raised while the window goes away.
  void TearDown() override {
    ui.root->setParentItem(nullptr);
    window.reset();
    EXPECT_TRUE(trap.Take().isEmpty());
  }

  // Reports a failed load but still returns null, because a gtest ASSERT cannot leave a function
  // that returns a value.
  QQuickItem* Make(const char* path) {
    QQuickItem* item = ui.context->Instantiate(QString::fromLatin1(path), ui.root.get());
    EXPECT_NE(item, nullptr) << path;
    return item;
  }
  // By object name among the visual descendants (repeated items have no QObject parent).
  static QQuickItem* Find(QQuickItem* in, const QString& name) {
    // Depth first: a child and its whole subtree are searched before the next sibling, and the
    // first match wins. Rows and cards repeat the same object names, so callers start the search
    // at one row or card.
    for (QQuickItem* child : in->childItems()) {
      if (child->objectName() == name) return child;
      if (QQuickItem* found = Find(child, name)) return found;
    }
    return nullptr;
  }
  // As Find, but a missing item fails the test; null is still returned.
  static QQuickItem* Child(QQuickItem* in, const char* name) {
    QQuickItem* item = Find(in, QString::fromLatin1(name));
    EXPECT_NE(item, nullptr) << name;
    return item;
  }
  // Taps the item's centre, moved by `offset` in the item's own coordinates. A hidden or null item
  // fails here, but the ASSERT leaves only this helper and the test body goes on.
  void Touch(QQuickItem* item, QPointF offset = {}) {
    ASSERT_TRUE(item && item->isVisible());
    const QPoint p =
        item->mapToScene(QPointF(item->width() / 2, item->height() / 2) + offset).toPoint();
    // Each temporary sequence sends its event when the statement ends, so press and release arrive
    // as two separate events.
    QTest::touchEvent(window.get(), device).press(0, p, window.get());
    QTest::touchEvent(window.get(), device).release(0, p, window.get());
  }
  // Feeds a one-triangle mesh through the model's normal entry point. Both ids derive from the
  // name, so names should differ within a test; `alpha` is the starting opacity.
  EffectController* Tissue(const std::string& name, float alpha, float volume = 0) {
    Common::MeshData m;
    m.Name = name;
    m.ID = name + "-id";
    m.TissueID = "t-" + name;
    m.Vertices = std::vector<Common::Vector3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.Triangles = Common::IndexArray{0, 1, 2};
    m.MaterialColor = Common::Color{0.2f, 0.6f, 0.4f, alpha};
    m.Volume = volume;
    return model.HandleMeshData(m);
  }
  QString Text(QQuickItem* in, const char* name) {
    return Child(in, name)->property("text").toString();
  }
};

// Walks one list through selection, opening the edit area, opacity steps, hiding and closing. Each
// part starts from the state the previous one left, so the steps cannot be reordered.
TEST_F(PanelsTest, TissueListRowsTapsAndEditArea) {
  Tissue("肝脏", 1, 1523.456f);
  Tissue("门静脉", 0.5f);
  Tissue("胆囊", 1);
  QQuickItem* panel = Make("Prefab/Components/OrganizationContent");
  auto* list = panel->findChild<OrganizationList*>("organizationList");
  ASSERT_NE(list, nullptr);
  list->CreateCells(model.TissueControllers());
  ui.Advance(200ms);  // the pencils are placed

  QQuickItem* row0 = list->CellItem(0);
  QQuickItem* row1 = list->CellItem(1);
  ASSERT_TRUE(row0 && row1);
  // Rows start at 20 and follow every 120, so row 1 is at 140 and row 2 at 260. The width is 750
  // less 20 on both sides.
  EXPECT_EQ(row1->position(), QPointF(20, 140));
  EXPECT_EQ(row1->width(), 710);
  EXPECT_EQ(Text(row0, "title"), "肝脏");
  EXPECT_EQ(Text(row0, "volume"), "1523.46 cm³");
  // This tissue was made with volume 0, which shows as an empty text rather than as zero.
  EXPECT_EQ(Text(row1, "volume"), "");
  // The counter counts characters, not bytes: the two-character name takes six bytes in UTF-8.
  EXPECT_EQ(Text(row0, "inputTotalSign"), "2/20");
  EXPECT_GT(Child(row0, "nameEdit")->x(), 180);
  // The edit button is hidden until its row is chosen, so the test has to select row 1 before it
  // can touch the button.
  EXPECT_FALSE(Child(row1, "editBtn")->isVisible());

  Touch(row1);  // select
  EXPECT_EQ(list->chooseIndex(), 1);
  EXPECT_TRUE(list->showList()[1]->HighLight());
  EXPECT_FALSE(Child(row1, "signImg")->isVisible());
  // Choosing another row must move the highlight, not add a second one.
  Touch(row0);
  EXPECT_FALSE(list->showList()[1]->HighLight());
  EXPECT_TRUE(list->showList()[0]->HighLight());
  Touch(row1);

  Touch(Child(row1, "editBtn"));  // open the edit area under row 1
  QQuickItem* area = list->OpenArea();
  ASSERT_TRUE(area && area->isVisible());
  EXPECT_EQ(list->openIndex(), 1);
  // The area starts 98 below the top of row 1 (140 + 98) and is 4 narrower than the row. Its
  // height keeps the 670 by 242 proportion, about 255 here, and row 2 moves down by that amount.
  EXPECT_EQ(area->position(), QPointF(22, 238));
  EXPECT_NEAR(area->width(), 706, 1e-6);
  EXPECT_NEAR(area->height(), 706 * 242.0 / 670, 1e-4);
  EXPECT_NEAR(list->CellItem(2)->y(), 260 + area->height(), 1e-4);
  EXPECT_EQ(Text(area, "progressTitle"), "50%");
  QQuickItem* hide = Child(area, "hidenSelfItem");
  EXPECT_NEAR(hide->height(), hide->width() * 80 / 292, 1e-4);

  // One step is a quarter: 50% goes to 25%, then to 0, where the button is disabled, and plus
  // brings it back to 25%.
  Touch(Child(area, "subtract"));
  EXPECT_EQ(Text(area, "progressTitle"), "25%");
  EXPECT_FLOAT_EQ(list->showList()[1]->Alpha(), 0.25f);
  EXPECT_TRUE(list->TissueHasChange());
  Touch(Child(area, "subtract"));
  EXPECT_FALSE(Child(area, "subtract")->isEnabled());
  Touch(Child(area, "plus"));
  EXPECT_EQ(Text(area, "progressTitle"), "25%");

  Touch(hide);  // hide through the edit area: slider 0, opacity kept
  // Hiding switches the node off and leaves the controller's opacity alone; that is how showing it
  // again can return the slider to 0.25.
  EXPECT_FALSE(list->showList()[1]->GetNode().ActiveSelf());
  EXPECT_EQ(Text(area, "hiddenSelfTitle"), "显示");
  EXPECT_EQ(Child(area, "alphaSlider")->property("value").toDouble(), 0);
  EXPECT_FLOAT_EQ(list->showList()[1]->Alpha(), 0.25f);
  Touch(hide);
  EXPECT_NEAR(Child(area, "alphaSlider")->property("value").toDouble(), 0.25, 1e-6);

  // Hiding the others leaves row 1 visible, switches row 0 off and turns the button's title into
  // the one that undoes it.
  Touch(Child(area, "hiddenOtherItem"));
  EXPECT_EQ(Text(area, "hidenOtherTitle"), "显示其他");
  EXPECT_FALSE(list->showList()[0]->GetNode().ActiveSelf());
  Touch(Child(row1, "isShowImg"));  // its own eye does nothing while others are hidden
  EXPECT_TRUE(list->showList()[1]->GetNode().ActiveSelf());

  Touch(Child(row1, "editBtn"));  // close
  EXPECT_FALSE(area->isVisible());
  // With the area closed, row 2 is back at its place from before the opening.
  EXPECT_EQ(list->CellItem(2)->y(), 260);
}

// At its design width the edit area is laid out too, and opening a lower row scrolls it
// to the top of the view.
TEST_F(PanelsTest, EditAreaAtItsDesignWidthAndScrolling) {
  // Ten rows of 120 after a top margin of 20 give the content height of 1220 expected below.
  for (int i = 0; i < 10; ++i) Tissue("组织" + std::to_string(i), 1);
  QQuickItem* panel = Make("Prefab/Components/OrganizationContent");
  // 714 less 40 leaves rows of 674, and 4 less gives 670, so the area has its design height of 242
  // without scaling.
  panel->setWidth(714);  // rows 674, edit area 670
  auto* list = panel->findChild<OrganizationList*>("organizationList");
  list->CreateCells(model.TissueControllers());
  QQuickItem* scroll = Child(panel, "organizationScroll");
  // Row 5 lies at 20 + 5 * 120 = 620, so this puts it 120 below the top of the view, where a touch
  // can reach it.
  scroll->setProperty("contentY", 500);  // row 5 in view
  Touch(list->CellItem(5));
  Touch(Child(list->CellItem(5), "editBtn"));
  ASSERT_EQ(list->openIndex(), 5);
  EXPECT_EQ(list->OpenArea()->width(), 670);
  EXPECT_NEAR(list->OpenArea()->height(), 242, 1e-4);
  // Row 6 normally lies at 20 + 6 * 120 = 740; the open area pushes it and the content's end down
  // by 242.
  EXPECT_NEAR(list->CellItem(6)->y(), 740 + 242, 1e-4);
  EXPECT_NEAR(scroll->property("contentHeight").toDouble(), 1220 + 242, 1e-4);
  // Row 5 at 620 less the margin of 20: the opened row ends up just under the top edge.
  EXPECT_NEAR(scroll->property("contentY").toDouble(), 600, 1e-3);
}

// Two refused names and one accepted name go through the same row in turn. The refused ones come
// first, so the title can be seen to stay as it was.
TEST_F(PanelsTest, RenameShowsItsToasts) {
  Tissue("肝脏", 1);
  Tissue("胆囊", 1);
  QQuickItem* panel = Make("Prefab/Components/OrganizationContent");
  auto* list = panel->findChild<OrganizationList*>("organizationList");
  list->CreateCells(model.TissueControllers());
  ui.Advance(200ms);
  QQuickItem* row = list->CellItem(0);
  // The text of the toast on top (the list's parent holds them).
  auto toastText = [&] {
    // Stays empty when no toast is visible; otherwise the last visible one in child order wins.
    QString last;
    for (auto* toast : panel->findChildren<UI::ToastContent*>())
      if (toast->isVisible() && toast->ToastTitle())
        last = toast->ToastTitle()->property("text").toString();
    return last;
  };
  struct Case {
    QString text;
    QString toast;
    QString title;
  };
  for (const Case& c :
       {Case{"胆囊", "此名称已被其它组织使用", "肝脏"}, Case{"", "组织名称不能为空", "肝脏"},
        Case{"我的肝", "组织名称修改完成！", "我的肝"}}) {
    Touch(Child(row, "nameEdit"));
    ASSERT_TRUE(Child(row, "nameEditView")->isVisible());
    QQuickItem* input = Child(row, "nameInput");
    input->setProperty("text", c.text);
    // Setting the text from code does not emit textEdited, which Qt keeps for user input, so the
    // signal is raised by hand.
    QMetaObject::invokeMethod(input, "textEdited");
    Touch(Child(row, "nameConfirm"));
    ui.Advance(200ms);
    EXPECT_FALSE(Child(row, "nameEditView")->isVisible());
    EXPECT_EQ(toastText(), c.toast);
    EXPECT_EQ(Text(row, "title"), c.title);
    // Without this wait the toast of one case could still be visible when the next case reads its
    // own.
    ui.Advance(2s);  // the toast goes
  }
  EXPECT_EQ(list->showList()[0]->EffectiveName(), "我的肝");
  EXPECT_TRUE(list->TissueHasChange());
}

TEST_F(PanelsTest, PaletteDoubleTapChoosesOnce) {
  QQuickItem* panel = Make("Prefab/Components/PalletContent");
  auto* pallet = panel->findChild<PalletContent*>("pallet");
  ASSERT_NE(pallet, nullptr);
  ASSERT_EQ(pallet->ButtonCount(), 96);
  // At 750 wide a cell is (750 - 72) / 12 = 56.5, so eight rows plus 80 make the panel 532 high.
  EXPECT_NEAR(pallet->CellSize(), (750 - 72) / 12.0, 1e-6);
  EXPECT_NEAR(panel->height(), 8 * pallet->CellSize() + 80, 1e-6);
  // Button names count from 0: 13 is the second button of the second row, #011D57 in
  // kPalletColors.
  QQuickItem* button = Child(panel, "Button13");
  QSignalSpy chosen(pallet, &PalletContent::colorChosen);
  Touch(button);
  EXPECT_DOUBLE_EQ(button->scale(), 0.9);
  ui.Advance(100ms);
  Touch(button);  // within 250 ms: ignored
  // The clock now stands at 249 ms after the first tap. Had the second tap restarted the window,
  // the choice would come at 350 ms and the check after the next millisecond would fail.
  ui.Advance(149ms);
  EXPECT_EQ(chosen.count(), 0);
  ui.Advance(1ms);  // 250 ms after the first tap
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen.at(0).at(0).value<QColor>(), QColor("#011D57"));
  EXPECT_DOUBLE_EQ(button->scale(), 1);
  // A further second shows that the ignored tap was dropped and not kept for a choice of its own.
  ui.Advance(1s);
  EXPECT_EQ(chosen.count(), 1);
}

TEST_F(PanelsTest, BackgroundChoicesColourTheCamera) {
  QQuickItem* item = Make("Prefab/Components/BackSettingTool");
  auto* tool = qobject_cast<BackSettingTool*>(item);
  ASSERT_NE(tool, nullptr);
  auto* camera = scene.CreateNode("Main Camera")->AddComponent<Engine::Camera>();
  tool->SetCamera(camera);
  QString theme;
  tool->theme = [&](const QString& t) { theme = t; };
  // Black is the choice before any tap, so the cases start with white and come back to black last,
  // which makes every tap a real change.
  EXPECT_EQ(tool->Choice(), BackSettingTool::Black);
  struct Case {
    const char* button;
    Engine::Color background;
    const char* theme;
  };
  for (const Case& c :
       {Case{"WhiteItem", {0xF2 / 255.0f, 0xF2 / 255.0f, 0xF2 / 255.0f, 0.95f}, "#000000"},
        Case{"GrayItem", {0x10 / 255.0f, 0x13 / 255.0f, 0x17 / 255.0f, 1}, "#FFFFFF"},
        Case{"BlackItem", {0, 0, 0, 1}, "#FFFFFF"}}) {
    Touch(Child(item, c.button));
    // Compared exactly, so the expected channels are written as the same divisions by 255 that
    // StyleOf uses.
    EXPECT_EQ(camera->BackgroundColor(), c.background) << c.button;
    EXPECT_EQ(theme, c.theme);
  }
}

TEST_F(PanelsTest, LesionStripCardsAndMarkerColour) {
  QQuickItem* panel = Make("Prefab/Components/FocusContent");
  auto* strip = panel->findChild<ModeFocusContent*>("focusContent");
  ASSERT_NE(strip, nullptr);
  // Three kinds of record: measurements given, an empty JSON object, and no lesion JSON set at
  // all.
  std::vector<DOs::TissueFileDescriptor> lesions(3);
  for (int i = 0; i < 3; ++i) {
    lesions[static_cast<size_t>(i)].id = "lesion" + std::to_string(i);
    lesions[static_cast<size_t>(i)].groupType = 3;
    lesions[static_cast<size_t>(i)].color = "1";
    lesions[static_cast<size_t>(i)].volume = 3;
  }
  lesions[0].lesionInfo =
      R"({"LD":12.5,"PD":10,"MaxCT":90,"MinCT":-5,"MeanCT":40,"MaxSliceArea":1.2})";
  lesions[1].lesionInfo = "{}";
  // A fixed seed keeps the run repeatable.
  Engine::Random random(3);
  strip->SetFocusItemWith(lesions, random);
  ASSERT_EQ(strip->Count(), 3);
  for (int i = 0; i < 3; ++i) {
    QQuickItem* card = strip->cardItems[static_cast<size_t>(i)];
    // Cards stand 436 apart from 0, and their labels count from 1.
    EXPECT_EQ(card->x(), 436 * i);
    EXPECT_EQ(Text(card, "signLabel"), QString("病灶%1").arg(i + 1));
  }
  QQuickItem* first = strip->cardItems[0];
  EXPECT_EQ(Text(first, "ld"), "12.50 mm");
  EXPECT_EQ(Text(first, "maxSliceArea"), "1.20 cm²");
  EXPECT_EQ(Text(first, "cTMin"), "-5 HU");
  // A measurement missing from the JSON shows dashes, while the volume still appears because it
  // comes from the descriptor itself.
  EXPECT_EQ(Text(strip->cardItems[1], "ld"), "--");
  EXPECT_EQ(Text(strip->cardItems[1], "volume"), "3.00 cm³");
  EXPECT_NEAR(panel->findChild<QQuickItem*>("focusScroll")->property("contentWidth").toDouble(),
              436 * 3, 1e-6);

  // The colour goes to the card with this lesion id, the third one; the first card is checked to
  // have kept another colour.
  strip->SetFocusColor("lesion2", QColor("#FF4015"));
  EXPECT_EQ(Child(strip->cardItems[2], "signBtn")->property("color").value<QColor>(),
            QColor("#FF4015"));
  EXPECT_NE(Child(strip->cardItems[0], "signBtn")->property("color").value<QColor>(),
            QColor("#FF4015"));
  strip->SetFocusColor("nobody", QColor("#000000"));  // no card, no change
}

}  // namespace
}  // namespace Orvanta::Panel::Component
