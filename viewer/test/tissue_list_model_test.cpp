// The tissue list's logic on real scene objects: selection, the edit area and its layout,
// opacity steps, hiding, hide-others, renames and recolouring.
#include "viewer/tissue_list_model.h"

#include <gtest/gtest.h>

#include "viewer/model_scene.h"

namespace Orvanta::Panel::Component {
namespace {

using Common::MeshData;

// The model is built on the scene, so the scene must stay declared first. The list starts empty
// until a test calls CreateCells or Build.
struct ListTest : ::testing::Test {
  Engine::Scene scene;
  ModelScene model{scene, MakeModelMaterial()};
  TissueListModel list;

  // Adds a one-triangle tissue and returns its controller. The ids derive from the name, so
  // distinct names give distinct ids, which the rename check relies on.
  EffectController* Add(const std::string& name, float alpha = 1) {
    MeshData m;
    m.Name = name;
    m.ID = name + "-id";
    m.TissueID = "t-" + name;
    m.Vertices = std::vector<Common::Vector3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.Triangles = Common::IndexArray{0, 1, 2};
    m.MaterialColor = Common::Color{0.5f, 0.5f, 0.5f, alpha};
    return model.HandleMeshData(m);
  }
  // n tissues in a view 750 x 600.
  void Build(int n, float width = 750, float height = 600) {
    // Names count from 0, so Build(2) gives 组织0 and 组织1.
    for (int i = 0; i < n; ++i) Add("组织" + std::to_string(i));
    list.CreateCells(model.TissueControllers(), width, height);
  }
};

TEST_F(ListTest, CellsAndContentFollowTheCount) {
  Build(3);  // 20 + 3 x 120 = 380 < 600: the content is the view's height
  EXPECT_FLOAT_EQ(list.contentBottom(), 0);
  EXPECT_FLOAT_EQ(list.contentHeight(), 600);
  EXPECT_FLOAT_EQ(list.CellY(0), 20);
  EXPECT_FLOAT_EQ(list.CellY(2), 260);
  EXPECT_FLOAT_EQ(list.cellWidth(), 710);
  EXPECT_FLOAT_EQ(list.areaWidth(), 706);

  TissueListModel tall;
  // The same controller ten times is enough, because the layout depends only on the count: 20 + 10
  // x 120 = 1220.
  tall.CreateCells(std::vector<EffectController*>(10, model.TissueControllers()[0]), 750, 600);
  EXPECT_FLOAT_EQ(tall.contentBottom(), 600 - 1220);
  EXPECT_FLOAT_EQ(tall.contentHeight(), 1220);
}

// At most one tissue is highlighted, and the reset clears both the highlight and the chosen index.
TEST_F(ListTest, SelectingMovesTheHighlight) {
  Build(3);
  list.Select(1);
  EXPECT_TRUE(list.At(1)->HighLight());
  list.Select(2);
  EXPECT_FALSE(list.At(1)->HighLight());
  EXPECT_TRUE(list.At(2)->HighLight());
  EXPECT_EQ(list.chooseIndex(), 2);
  list.ResetTissueState();
  EXPECT_FALSE(list.At(2)->HighLight());
  EXPECT_EQ(list.chooseIndex(), -1);
}

TEST_F(ListTest, EditAreaOpensMovesLaterCellsAndCloses) {
  Build(4, 750, 300);  // content 500, b = -200
  list.ToggleEditArea(1);
  // The area keeps a 670 : 242 shape, so a width of 706 gives a height of about 255.
  const float h = 706 * 242.0f / 670;
  EXPECT_FLOAT_EQ(list.openAreaHeight(), h);
  EXPECT_EQ(list.openIndex(), 1);
  EXPECT_FLOAT_EQ(list.contentHeight(), 500 + h);
  EXPECT_FLOAT_EQ(list.CellY(1), 140);
  EXPECT_FLOAT_EQ(list.CellY(2), 260 + h);
  // The area starts 2 units above the end of its cell's pitch: 2 x 120 - 2 = 238.
  EXPECT_FLOAT_EQ(list.AreaY(), 238);
  // Opening cell 1 scrolls 120 of about 455 units, which leaves the position near 0.74.
  EXPECT_FLOAT_EQ(list.ScrollPosition(), 120 / (-200 - h) + 1);
  EXPECT_FLOAT_EQ(list.hideButtonHeight(292), 80);

  list.ToggleEditArea(3);  // another one: the content keeps its size
  EXPECT_EQ(list.openIndex(), 3);
  EXPECT_FLOAT_EQ(list.contentHeight(), 500 + h);
  // Cell 2 now lies above the open cell, so it is back at 20 + 2 x 120 = 260.
  EXPECT_FLOAT_EQ(list.CellY(2), 260);
  list.ToggleEditArea(3);
  EXPECT_EQ(list.openIndex(), -1);
  EXPECT_FLOAT_EQ(list.contentHeight(), 500);
}

TEST_F(ListTest, EditAreaGrowthWithOneAndTwoCells) {
  Build(2);
  list.ToggleEditArea(0);
  // With two cells the content grows by the area height less one pitch, here about 255 - 120 =
  // 135.
  EXPECT_FLOAT_EQ(list.contentHeight(), 600 + list.openAreaHeight() - 120);
  list.ToggleEditArea(0);
  EXPECT_FLOAT_EQ(list.contentHeight(), 600);

  TissueListModel one;
  one.CreateCells({list.At(0)}, 750, 600);
  one.ToggleEditArea(0);
  // With a single cell, opening the area adds nothing to the content height.
  EXPECT_FLOAT_EQ(one.contentHeight(), 600);
}

// At exactly 670 wide the area is laid out as well (else its height stays 0 and the scroll
// position divides by zero).
TEST_F(ListTest, EditAreaAt670IsLaidOutAndScrollsFinitely) {
  Build(3, 714, 600);  // area width 714 - 44 = 670
  list.ToggleEditArea(0);
  EXPECT_FLOAT_EQ(list.openAreaHeight(), 242);
  EXPECT_FLOAT_EQ(list.CellY(1), 140 + 242);
  EXPECT_TRUE(std::isfinite(list.ScrollPosition()));
  EXPECT_FLOAT_EQ(list.ScrollPosition(), 1);  // 0 x 120 / (0 - 242) + 1
}

TEST_F(ListTest, OpacityStepsAndTheirButtons) {
  Add("肝脏", 0.5f);
  list.CreateCells(model.TissueControllers(), 750, 600);
  list.ToggleEditArea(0);
  // Opening the area copies the tissue's opacity to the slider, and this alone must not count as a
  // change.
  EXPECT_FLOAT_EQ(list.openArea().slider, 0.5f);
  EXPECT_FALSE(list.TissueHasChange());

  struct Step {
    bool plus;
    float expect;
  };
  // The repeated steps at 0 and at 1 check that pressing a button at its end changes nothing.
  for (const Step s : {Step{false, 0.25f}, Step{false, 0}, Step{false, 0}, Step{true, 0.25f},
                       Step{true, 0.5f}, Step{true, 0.75f}, Step{true, 1}, Step{true, 1}}) {
    s.plus ? list.Plus() : list.Minus();
    EXPECT_FLOAT_EQ(list.openArea().slider, s.expect);
    EXPECT_FLOAT_EQ(list.At(0)->Alpha(), s.expect);
    EXPECT_EQ(list.openArea().minusInteractable, s.expect != 0);
    EXPECT_EQ(list.openArea().plusInteractable, s.expect != 1);
  }
  EXPECT_TRUE(list.TissueHasChange());

  // From a value between two steps, Plus goes to the next step above: 30 leads to 50, not to 55.
  list.SliderChanged(0.3f);
  list.Plus();
  EXPECT_FLOAT_EQ(list.openArea().slider, 0.5f);
  EXPECT_EQ(TissueListModel::ProgressTitle(0.3f), "30%");
  EXPECT_EQ(TissueListModel::ProgressTitle(0.576f), "58%");
}

TEST_F(ListTest, EqualAtTwoDecimalsIsNoChange) {
  Add("肝脏", 0.5f);
  list.CreateCells(model.TissueControllers(), 750, 600);
  list.ToggleEditArea(0);
  // 0.504 rounds to 0.50, the opacity the tissue already has; 0.506 below rounds to 0.51 and
  // counts as a change.
  list.SliderChanged(0.504f);
  EXPECT_FALSE(list.TissueHasChange());
  EXPECT_FLOAT_EQ(list.At(0)->Alpha(), 0.5f);
  list.SliderChanged(0.506f);
  EXPECT_TRUE(list.TissueHasChange());
  EXPECT_FLOAT_EQ(list.At(0)->Alpha(), 0.51f);
  EXPECT_TRUE(list.At(0)->IsTransparent());
}

// Hiding moves the slider to 0 but must leave the tissue's opacity at 0.75, since showing it again
// reads the slider value back from there.
TEST_F(ListTest, HidingKeepsTheOpacityAndShowingRestoresTheSlider) {
  Add("肝脏", 0.75f);
  Add("胆囊");
  list.CreateCells(model.TissueControllers(), 750, 600);
  list.ToggleEditArea(0);
  ASSERT_TRUE(list.HideOpen());
  EXPECT_FALSE(list.IsShown(0));
  EXPECT_FALSE(list.openArea().shown);
  EXPECT_FLOAT_EQ(list.openArea().slider, 0);
  EXPECT_FLOAT_EQ(list.At(0)->Alpha(), 0.75f);
  EXPECT_FALSE(list.TissueHasChange());
  ASSERT_TRUE(list.HideOpen());
  EXPECT_TRUE(list.IsShown(0));
  EXPECT_FLOAT_EQ(list.openArea().slider, 0.75f);
  EXPECT_FALSE(list.TissueHasChange());

  // The eye of the open cell refreshes the area.
  ASSERT_TRUE(list.ToggleVisible(0));
  EXPECT_FLOAT_EQ(list.openArea().slider, 0);
  EXPECT_FALSE(list.openArea().shown);
  ASSERT_TRUE(list.ToggleVisible(0));
  EXPECT_FLOAT_EQ(list.openArea().slider, 0.75f);
}

TEST_F(ListTest, HideOthersLocksTheTissuesOwnVisibility) {
  Build(3);
  list.ToggleEditArea(1);
  ASSERT_TRUE(list.HideOthers());
  EXPECT_TRUE(list.openArea().hiddenOther);
  EXPECT_FALSE(list.IsShown(0));
  EXPECT_TRUE(list.IsShown(1));
  EXPECT_FALSE(list.IsShown(2));
  EXPECT_FALSE(list.ToggleVisible(1));  // its own eye does nothing
  EXPECT_FALSE(list.HideOpen());        // nor its hide button
  EXPECT_TRUE(list.IsShown(1));
  ASSERT_TRUE(list.ToggleVisible(2));  // the others one by one
  EXPECT_TRUE(list.IsShown(2));
  // The second press shows all the others, whatever was toggled one by one in between, and
  // visibility alone never marks a change.
  ASSERT_TRUE(list.HideOthers());
  EXPECT_FALSE(list.openArea().hiddenOther);
  EXPECT_TRUE(list.IsShown(0));
  EXPECT_FALSE(list.TissueHasChange());

  // A hidden open tissue cannot hide the others.
  list.HideOpen();
  EXPECT_FALSE(list.HideOthers());
  EXPECT_TRUE(list.IsShown(0));
}

TEST_F(ListTest, RenameRules) {
  Build(2);
  // With a modified name, this tissue's effective name is no longer 组织1, so another tissue may
  // take that name.
  list.At(1)->modifiedName = "我的胆囊";
  struct Case {
    std::string text;
    RenameResult result;
  };
  // The cases run in order on the same tissue: the last is Unchanged only because the second has
  // already renamed it.
  for (const Case& c : {Case{"我的胆囊", RenameResult::NameInUse},
                        Case{"组织1", RenameResult::Renamed},  // the other's own name is free
                        Case{"", RenameResult::Empty}, Case{"组织1", RenameResult::Unchanged}}) {
    EXPECT_EQ(list.Rename(0, c.text), c.result) << c.text;
  }
  EXPECT_EQ(list.At(0)->EffectiveName(), "组织1");
  EXPECT_TRUE(list.TissueHasChange());

  // Longer than 20 characters: the first 20 are taken.
  EXPECT_EQ(list.Rename(0, std::string(7, 'a') + "一二三四五六七八九十一二三四"),
            RenameResult::Renamed);
  EXPECT_EQ(TissueListModel::CharacterCount(list.At(0)->EffectiveName()), 20);
}

TEST_F(ListTest, ColourGoesToTheOpenTissue) {
  Build(2);
  list.SetOrganizationColor(Engine::Color(1, 0, 0, 1));  // nothing open: nothing
  EXPECT_FALSE(list.TissueHasChange());
  list.ToggleEditArea(1);
  list.SetOrganizationColor(Engine::Color(1, 0, 0, 1));
  EXPECT_EQ(*list.At(1)->MaterialColor(), Engine::Color(1, 0, 0, 1));
  // The colour must reach only the open tissue, not its neighbour.
  EXPECT_NE(*list.At(0)->MaterialColor(), Engine::Color(1, 0, 0, 1));
  EXPECT_TRUE(list.TissueHasChange());
  EXPECT_EQ(TissueListModel::VolumeText(0), "");
  EXPECT_EQ(TissueListModel::VolumeText(3), "3.00 cm³");
}

}  // namespace
}  // namespace Orvanta::Panel::Component
