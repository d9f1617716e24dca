// The model page's plain rules: the patient lines, the one toast of a save, and the save
// record while the layer display fades the tissues.
#include <gtest/gtest.h>

#include "engine/scene.h"
#include "tools/rank_display.h"
#include "viewer/model_scene.h"
#include "viewer/patient_lines.h"

namespace Orvanta::Panel::Component {
namespace {

DateTime At(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
  return DateTime::FromParts(y, m, d, h, min, s).value();
}

TEST(PatientLines, EachLineOnlyWhenGiven) {
  DOs::TissueFileInfo full;
  full.patientName = "陈志强";
  full.patientUID = "P1";
  full.patientBirthday = At(1962, 5, 17);
  full.patientSex = 1;
  full.height = 172;
  full.weight = 70;
  full.checkDate = At(2024, 3, 12, 9, 31, 0);
  EXPECT_EQ(PatientLines(full, At(2026, 12, 26)),
            "陈志强\nPID:P1\n1962/05/17 男 64岁\n172cm 70kg\n2024-03-12 09:31:00");

  // Nothing given but the sex: a line of its own; the age counts the day of the month.
  DOs::TissueFileInfo bare;
  bare.patientSex = -1;
  EXPECT_EQ(PatientLines(bare, At(2026, 1, 1)), "其他\n");
  DOs::TissueFileInfo young = bare;
  young.patientSex = 0;
  young.patientBirthday = At(1980, 6, 20);
  young.weight = 55;
  EXPECT_EQ(PatientLines(young, At(2024, 6, 10)), "1980/06/20 女 43岁\n55kg\n");
  EXPECT_EQ(PatientLines(young, At(2024, 6, 20)), "1980/06/20 女 44岁\n55kg\n");
}

TEST(SaveToast, BothResultsMakeOneToast) {
  struct Case {
    std::optional<bool> tissue, overlays;
    bool failed;
    bool notLoaded;
    const char* text;
    SaveToastKind kind;
  };
  const Case cases[] = {
      {true, true, false, false, "保存成功", SaveToastKind::Success},
      {false, false, false, false, "保存失败", SaveToastKind::Error},
      {false, true, false, false, "组织修改保存失败", SaveToastKind::Error},
      {true, false, false, false, "图元编辑保存失败", SaveToastKind::Error},
      {true, std::nullopt, false, false, "保存成功", SaveToastKind::Success},
      {false, std::nullopt, false, false, "组织修改保存失败", SaveToastKind::Error},
      {std::nullopt, true, false, false, "保存成功", SaveToastKind::Success},
      {std::nullopt, false, false, false, "图元编辑保存失败", SaveToastKind::Error},
      {true, std::nullopt, true, false, "保存失败", SaveToastKind::Error},  // the upload threw
      // Changed measurements of a study whose overlays did not load are not uploaded.
      {true, std::nullopt, false, true, "保存失败：测量数据未能加载，未上传", SaveToastKind::Error},
  };
  for (const Case& c : cases) {
    const SaveToast toast = CombineSaveResults(c.tissue, c.overlays, c.failed, c.notLoaded);
    EXPECT_EQ(toast.text, c.text) << c.text;
    EXPECT_EQ(toast.kind, c.kind) << c.text;
  }
}

TEST(SaveRecord, StoresTheUsersOpacityNotTheLayerFade) {
  Engine::Scene scene;
  ModelScene model(scene, MakeModelMaterial());
  Common::MeshData liver;
  liver.Name = "肝脏";
  liver.ID = "liver";
  liver.level = 1;
  liver.MaterialColor = Common::Color{1, 0, 0, 1};
  liver.Vertices = std::vector<Common::Vector3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  liver.Triangles = Common::IndexArray{0, 1, 2};
  EffectController* c = model.HandleMeshData(liver);
  c->SetAlpha(0.6f);
  model.ModelGroup()->SetActive(true);
  scene.Step(0.016);
  auto* display = model.ModelGroup()->AddComponent<::Orvanta::Model::Tools::RankDisplay>();
  ::Orvanta::Model::Tools::RankSlider slider;
  display->BindSliderController(&slider);
  display->SetActive(true);
  slider.SetValue(1);  // faded beyond what a colour holds
  ASSERT_NE(c->Alpha(), 0.6f);
  const auto saved =
      model.BuildTissueChange("s", "u", &::Orvanta::Model::Tools::RankDisplay::UserAlpha);
  ASSERT_EQ(saved.tissueChangeInfos.size(), 1u);
  EXPECT_EQ(saved.tissueChangeInfos[0].modifiedColor, (std::vector<int32_t>{255, 0, 0, 153}));
}

}  // namespace
}  // namespace Orvanta::Panel::Component
