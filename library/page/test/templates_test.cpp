// Every view template of the library loads without a QML warning and carries its
// controller and parts; a cell fills its parts from a study.
#include <gtest/gtest.h>

#include "library/page/library_qml.h"
#include "library/page/mode_item_cell.h"
#include "ui/nav/panel_configuration.h"
#include "ui/nav/ui_context.h"
#include "ui/nav/view_query.h"
#include "ui/test/ui_test_support.h"
#include "ui/widgets/sprite_image.h"

namespace Orvanta::Panel {
namespace {

using UI::Testing::MessageTrap;
using UI::Testing::UiFixture;

// SetUpTestSuite runs once, before the first fixture object is built, so the application and the
// registered QML types are there by the time a test instantiates a template. The member f is built
// anew for each test.
class LibraryTemplatesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    UI::Testing::EnsureApp();
    RegisterLibraryQmlTypes();
  }
  UiFixture f;
};

TEST_F(LibraryTemplatesTest, EveryPageTemplateLoadsWithItsControllerAndParts) {
  const struct {
    const char* path;
    std::vector<const char*> parts;
  } pages[] = {
      {"Prefab/ModelList", {"SearchBtn", "ChooseBtn", "SelectTab", "ScrollObject", "EmptyObject"}},
      {"Prefab/FolderDetail", {"ChooseBtn", "ScrollObject", "EmptyObject"}},
      {"Prefab/Mine",
       {"NameText", "UseDayText", "AboutBtn", "FeedBackBtn", "ManualBtn", "UserInfoBtn",
        "DownloadAndShareBtn", "LogoutBtn", "LogoffBtn", "ClearMemory"}},
      {"Prefab/SearchModel",
       {"SearchField", "ClearBtn", "CancelBtn", "ClearHistoryBtn", "HistoryObject",
        "HistoryContent", "ResultObject", "ResultTopTitle", "SelectTab", "ScrollObject"}},
      {"Prefab/ModelManage",
       {"CancelBtn", "CheckAllBtn", "DeleteChooseBtn", "ShareChooseBtn", "ScrollObject"}},
  };
  for (const auto& page : pages) {
    // The checks below share their source lines across all the pages, so the trace adds the
    // template's path to a failure.
    SCOPED_TRACE(page.path);
    // A new trap for each page, set before Instantiate, ties the messages caught to the one
    // template being loaded.
    MessageTrap trap;
    QQuickItem* view = f.context->Instantiate(QString::fromLatin1(page.path), f.root.get());
    // A fatal check, since the view is used right after it; a failure here ends the test and
    // leaves the later pages unchecked.
    ASSERT_NE(view, nullptr);
    auto* config = UI::PanelConfiguration::Find(view);
    ASSERT_NE(config, nullptr);
    EXPECT_NE(config->Panel(), nullptr);
    // These checks are not fatal, so one run names each missing part of a page.
    for (const char* part : page.parts)
      EXPECT_NE(UI::FindNamed(view, QString::fromLatin1(part)), nullptr) << part;
    // The view goes before the trap is read, so messages raised while it is torn down count as
    // well.
    delete view;
    EXPECT_EQ(trap.Take(), QStringList());
  }
}

TEST_F(LibraryTemplatesTest, ACellShowsTheStudy) {
  MessageTrap trap;
  QQuickItem* view = f.context->Instantiate(QStringLiteral("Library/StudyCell"), f.root.get());
  ASSERT_NE(view, nullptr);
  Model::ModeItemCell* cell = Model::ModeItemCell::Of(view);
  ASSERT_NE(cell, nullptr);
  // Birthday and cover stay unset on purpose: the name without an age and the fallback picture
  // expected below depend on it.
  DOs::ModelInfo study;
  study.displayName = "肝脏三维重建";
  study.patientUID = "P1";
  study.patientName = "王<芳>";
  study.checkDate = DateTime::FromParts(2024, 3, 12, 9, 31, 0).value();
  study.isdefault = 1;
  // The count 2 selects the back picture for several studies; the second Fill passes 1 and expects
  // the plain one.
  cell->Fill(study, 2, Model::CellLook{});
  EXPECT_EQ(cell->ModeNameText->property("text").toString(), "肝脏三维重建");
  EXPECT_EQ(cell->ModeIdText->property("text").toString(), "P1");
  EXPECT_EQ(cell->TimeText->property("text").toString(), "2024-03-12 09:31:00");
  // The name is text, not markup; no birthday: no age.
  EXPECT_EQ(cell->NameAndAgeText->property("text").toString(), "王&lt;芳&gt;");
  EXPECT_TRUE(cell->DefaultSign->isVisible());
  EXPECT_FALSE(cell->SelectIcon->isVisible());
  EXPECT_EQ(qobject_cast<UI::SpriteImage*>(cell->ImageBack)->Source(), "Sprite/coverBack_muti");
  // No cover: the fallback picture.
  EXPECT_EQ(qobject_cast<UI::SpriteImage*>(cell->ModeImg)->Source(), "Sprite/modeCell_Defaut");

  // The same cell is filled again, as a reused row would be. The study still has isdefault 1, so
  // the default sign can be hidden only by the look.
  Model::CellLook manage;
  manage.defaultSign = false;
  manage.selectable = true;
  manage.selected = true;
  cell->Fill(study, 1, manage);
  EXPECT_FALSE(cell->DefaultSign->isVisible());
  EXPECT_TRUE(cell->SelectIcon->isVisible());
  EXPECT_EQ(qobject_cast<UI::SpriteImage*>(cell->SelectIcon)->Source(), "Sprite/hasSelectIcon");
  EXPECT_EQ(qobject_cast<UI::SpriteImage*>(cell->ImageBack)->Source(), "Sprite/coverBack");
  // Both the opening and the closing color tag must be rewritten to the font form, with the color
  // value now in quotes.
  EXPECT_EQ(Model::ModeItemCell::StyledText("王芳  <color=#C9D3E6>43岁</color>"),
            "王芳  <font color=\"#C9D3E6\">43岁</font>");
  delete view;

  QQuickItem* label =
      f.context->Instantiate(QStringLiteral("Prefab/Components/SearchHistoryBtn"), f.root.get());
  ASSERT_NE(label, nullptr);
  EXPECT_NE(UI::FirstButton(label), nullptr);
  EXPECT_NE(UI::FirstText(label), nullptr);
  delete label;
  EXPECT_EQ(trap.Take(), QStringList());
}

}  // namespace
}  // namespace Orvanta::Panel
