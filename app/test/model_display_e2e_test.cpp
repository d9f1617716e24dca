// The model display page end to end: the app's real window under X, the demo service in
// this process on loopback HTTPS, driven by mouse and key events. A study opened from the
// list, inspected, edited, measured, cut, saved, left and opened again from the cache;
// the sample, hip and failing studies; leaving with unsaved edits and during loading.
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/test/app_driver.h"
#include "calc/page/liver_calculate_view.h"
#include "calc/page/orthopedics_info.h"
#include "engine/camera.h"
#include "engine/mesh_renderer.h"
#include "engine/quick/scene_view.h"
#include "library/page/model_list.h"
#include "library/page/study_scroll.h"
#include "tools/clip_box.h"
#include "tools/clip_plane_tool.h"
#include "tools/measure.h"
#include "tools/page/tool_binding.h"
#include "ui/list/scroll_gride_vertical.h"
#include "ui/list/scroll_table_cell.h"
#include "ui/nav/view_query.h"
#include "viewer/model_scene.h"
#include "viewer/page/model_display.h"

namespace Orvanta::App {
namespace {

using Panel::ModelDisplay;
namespace fs = std::filesystem;

constexpr const char* kPassword = "Mdl7Qz9Kqx";
const QString kLiverStudy = QStringLiteral("肝脏肿瘤三维重建");
const QString kSampleStudy = QStringLiteral("示例数据：肝脏肿瘤");
const QString kHipStudy = QStringLiteral("右髋关节置换规划");
const QString kLungStudy = QStringLiteral("肺结节三维重建");

// Pixels of two shots of the model area that differ clearly.
int Changed(const QImage& a, const QImage& b, const QRect& area) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); y += 2)
    for (int x = area.left(); x <= area.right(); x += 2) {
      const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
      if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
              std::abs(p.blue() - q.blue()) >
          60)
        ++n;
    }
  return n;
}

class ModelDisplayE2E : public Testing::AppDriver {
 protected:
  static void SetUpTestSuite() {
    Testing::EnsureGuiApp("orvanta_e2e");
    service = new Testing::DemoService(kPassword);
  }
  static void TearDownTestSuite() {
    delete service;
    service = nullptr;
  }

  void SignedIn() {
    ASSERT_NO_FATAL_FAILURE(Start(*service));
    ASSERT_NO_FATAL_FAILURE(SignIn(service->accounts.at(0), QString::fromLatin1(kPassword)));
  }

  // The study list of the department tab `department`, with the entry named `name` on
  // screen; its cell.
  QQuickItem* StudyCell(const QString& name, int department = 0) {
    auto* list = Tab<Panel::ModelList>(0);
    if (!list) return nullptr;
    if (department > 0) {
      const auto buttons = list->Tabs()->Buttons();
      if (int(buttons.size()) <= department) return nullptr;
      Tap(buttons[size_t(department)]);
    }
    int index = -1;
    (void)QTest::qWaitFor(
        [&] {
          if (!list->Logic()) return false;
          const auto& entries = list->Logic()->CurrentModelList();
          for (size_t i = 0; i < entries.size(); ++i)
            if (QString::fromStdString(entries[i].arStudies.displayName.value_or("")) == name)
              index = int(i);
          return index >= 0;
        },
        15000);
    QTest::qWait(500);
    if (index < 0) return nullptr;
    for (const auto& view : list->Scroll()->Grid()->CellList())
      if (view && view->isVisible() && Common::ScrollTableCell::Of(view)->Index() == index)
        return view;
    return nullptr;
  }
  ModelDisplay* Open(const QString& name, int department = 0) {
    QQuickItem* cell = StudyCell(name, department);
    EXPECT_NE(cell, nullptr) << name.toStdString();
    if (!cell) return nullptr;
    Tap(cell, 50);
    if (!QTest::qWaitFor([&] { return TopKey() == "ModelDisplay"; }, 5000)) return nullptr;
    return Top<ModelDisplay>();
  }
  bool WaitShown(ModelDisplay* page, int ms = 60000) {
    const bool ok = QTest::qWaitFor(
        [&] {
          return page->Loaded() && page->sceneView_->Stats().models >= page->Model()->ObjectCount();
        },
        ms);
    QTest::qWait(400);
    return ok;
  }
  // A world point as a window point.
  QPoint OnScreen(ModelDisplay* page, const Engine::Vec3& world) const {
    const Engine::Vec3 s = page->Camera()->WorldToScreenPoint(world);
    QQuickItem* view = page->sceneView_;
    return view->mapToScene(QPointF(s.x, view->height() - s.y)).toPoint();
  }
  // The model area in window pixels: below the top bar, above the bottom bar.
  QRect ModelArea(ModelDisplay* page) const {
    const double ratio = window->devicePixelRatio();
    const QRectF bar = page->NavigationBar()->mapRectToScene(
        QRectF(0, 0, page->NavigationBar()->width(), page->NavigationBar()->height()));
    const double bottom = page->ToolBoxView->mapToScene(QPointF(0, 0)).y() - 140;
    return QRect(0, int(bar.bottom() * ratio), int(window->width() * 0.7 * ratio),
                 int((bottom - bar.bottom()) * ratio));
  }
  Panel::Component::EffectController* Tissue(ModelDisplay* page, const std::string& name) {
    for (auto* c : page->Model()->TissueControllers())
      if (c->EffectiveName() == name || c->displayName == name) return c;
    return nullptr;
  }
  void Confirm(const QString& title) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return Alert() != nullptr; }, 5000)) << title.toStdString();
    EXPECT_EQ(Alert()->AlertTitle()->property("text").toString(), title);
    Tap(Alert()->ComfirmBtn());
  }

  static Testing::DemoService* service;
};

Testing::DemoService* ModelDisplayE2E::service = nullptr;

TEST_F(ModelDisplayE2E, LiverStudyEditedMeasuredCutSavedAndReopenedFromTheCache) {
  ASSERT_NO_FATAL_FAILURE(SignedIn());
  ModelDisplay* page = Open(kLiverStudy);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->ProgressDialog() != nullptr; }, 2000));
  Shot("01-loading");
  // The dialog's title on every frame until it goes.
  QStringList titles;
  const auto progress = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
    QQuickItem* text = page->ProgressDialog() ? UI::FirstText(page->ProgressDialog()) : nullptr;
    const QString t = text ? text->property("text").toString() : QString();
    if (!t.isEmpty() && (titles.isEmpty() || titles.back() != t)) titles << t;
  });
  ASSERT_TRUE(WaitShown(page));
  QObject::disconnect(progress);
  ASSERT_FALSE(titles.isEmpty());
  EXPECT_EQ(titles.front(), "模型加载 0%");
  EXPECT_EQ(titles.back(), "模型加载 100%") << titles.join(" | ").toStdString();
  EXPECT_EQ(page->ProgressDialog(), nullptr);
  Shot("02-shown");

  // The patient lines and the three bottom items of a liver study.
  const QStringList lines = page->PatientText().split('\n');
  ASSERT_GE(lines.size(), 5);
  EXPECT_EQ(lines[0], "陈志强");
  EXPECT_EQ(lines[1], "PID:P20240312001");
  EXPECT_TRUE(lines[2].startsWith("1962/05/17 男 ")) << lines[2].toStdString();
  EXPECT_EQ(lines[3], "172cm 70kg");
  EXPECT_EQ(lines[4], "2024-03-12 09:31:00");
  EXPECT_EQ(page->BottomLabels(), QStringList({"组织列表", "病灶信息", "肝计算"}));
  ASSERT_NE(page->SaveButton(), nullptr);

  // The tissue list: hide one tissue, recolour and rename another.
  Tap(page->BottomItems()[0]);
  ASSERT_TRUE(page->OrganizationPanel()->isVisible());
  auto* list = page->TissueList();
  ASSERT_GE(list->showList().size(), 3u);
  Panel::Component::EffectController* hidden = list->showList()[2];
  const std::string hiddenName = hidden->EffectiveName();
  Tap(Find(list->CellItem(2), "isShowImg"));
  EXPECT_FALSE(hidden->GetNode().ActiveSelf());
  Shot("03-tissue-hidden");

  QQuickItem* row = list->CellItem(0);
  Panel::Component::EffectController* liver = list->showList()[0];
  Tap(row);  // chosen: its edit button shows
  Tap(Find(row, "editBtn"));
  ASSERT_EQ(list->openIndex(), 0);
  Tap(Find(list->OpenArea(), "pallet"), 100);
  ASSERT_TRUE(page->PalletPanel()->isVisible());
  Shot("04-palette");
  Tap(Find(page->PalletPanel(), "Button61"), 500);  // "#0061FD"
  EXPECT_FALSE(page->PalletPanel()->isVisible());
  ASSERT_TRUE(liver->MaterialColor());
  const Engine::Color chosen = *liver->MaterialColor();
  Tap(Find(row, "nameEdit"), 100);
  ASSERT_TRUE(Find(row, "nameEditView")->isVisible());
  TypeInto(Find(row, "nameInput"), QStringLiteral("左肝"));
  Tap(Find(row, "nameConfirm"), 400);
  EXPECT_EQ(liver->EffectiveName(), "左肝");
  EXPECT_TRUE(list->TissueHasChange());
  Shot("05-recoloured-renamed");
  Tap(page->BottomItems()[0]);  // closes the list
  EXPECT_FALSE(page->OrganizationPanel()->isVisible());

  // A measurement between two points of the liver.
  Tap(page->ToolBox);
  ASSERT_TRUE(page->ToolBarShown());
  EXPECT_FALSE(page->BottomContent->isVisible());
  const auto binders = page->ToolBoxView->Binders();
  ASSERT_EQ(binders.size(), 4);
  Tap(binders[Model::Tools::ToolBinding::kMeasure]);
  ASSERT_TRUE(page->MeasureTool()->ActiveSelf.Value());
  const Engine::Bounds box = liver->meshRenderer()->WorldBounds();
  const size_t before = page->MeasureTool()->Measurements().size();
  TapAt(OnScreen(page, box.center - Engine::Vec3(box.extents.x * 0.3f, 0, 0)), 400);
  TapAt(OnScreen(page, box.center + Engine::Vec3(box.extents.x * 0.3f, 0, 0)), 400);
  ASSERT_EQ(page->MeasureTool()->Measurements().size(), before + 1);
  const std::string measured = page->MeasureTool()->Measurements().back()->Label();
  EXPECT_TRUE(page->MeasureTool()->HasChanged);
  Shot("06-measured");
  Tap(binders[Model::Tools::ToolBinding::kMeasure]);  // off

  // The clip box: the model shrinks to 0.8 and a face drag cuts; off, all comes back.
  const QImage whole = Shot("07-before-cut");
  const QRect area = ModelArea(page);
  Tap(binders[Model::Tools::ToolBinding::kClipBox], 600);
  EXPECT_FLOAT_EQ(page->Model()->ModelGroup()->LocalScale().x, 0.8f);
  Model::Tools::ClipBox* clip = page->ClipBoxTool();
  // Turned to show the top face from above, then its face dragged down.
  const QPoint empty(window->width() / 6, window->height() * 2 / 3);
  Drag(empty, empty + QPoint(0, window->height() / 8));
  QTest::qWait(200);
  const QPoint face = OnScreen(page, clip->Top->Position());
  Drag(face, face + QPoint(0, window->height() / 12));
  QTest::qWait(300);
  const QImage boxCut = Shot("08-box-cut");
  EXPECT_GT(Changed(whole, boxCut, area), 500);
  EXPECT_LT(clip->CurrentCube().top, clip->InitialCube().top);
  // The view reset brings the turned model back; off, the box lets go of the cut.
  Tap(page->RestorationObject);
  EXPECT_EQ(page->Model()->ModelGroup()->LocalRotation(), Engine::Quat(1, 0, 0, 0));
  Tap(binders[Model::Tools::ToolBinding::kClipBox], 600);
  EXPECT_FLOAT_EQ(page->Model()->ModelGroup()->LocalScale().x, 1.0f);
  EXPECT_LT(Changed(whole, Shot("09-box-off"), area), 50);

  // The clip plane cuts through the middle; off, all comes back.
  Tap(binders[Model::Tools::ToolBinding::kClipPlane], 800);
  EXPECT_GT(Changed(whole, Shot("10-plane-cut"), area), 500);
  Tap(binders[Model::Tools::ToolBinding::kClipPlane], 600);
  EXPECT_LT(Changed(whole, Shot("11-plane-off"), area), 50);
  Tap(page->ToolBox);
  EXPECT_TRUE(page->BottomContent->isVisible());

  // Save: the question, then the tissue save's toast and the combined one.
  QString savedText;
  QObject::connect(page, &ModelDisplay::saved, page, [&](const QString& t) { savedText = t; });
  Tap(UI::FirstButton(page->SaveButton()));
  Confirm(QString::fromUtf8(ModelDisplay::kSaveQuestion));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !savedText.isEmpty(); }, 20000));
  EXPECT_EQ(savedText, "保存成功");
  EXPECT_TRUE(WaitForToast("保存成功", 1000));
  EXPECT_FALSE(page->HasUnsavedChange());
  Shot("12-saved");

  // Leave (no question: nothing unsaved), then open again with the service's files gone:
  // everything comes from the cache.
  Tap(page->NavigationBar()->LeftNavigationItem());
  ASSERT_TRUE(WaitForPage("LoginRoot"));
  const fs::path files = service->server->Context().filesDir;
  const fs::path away = files.string() + ".away";
  fs::rename(files, away);
  QQuickItem* cell = StudyCell(kLiverStudy);
  ASSERT_NE(cell, nullptr);
  Engine::Quick::SceneView* view = nullptr;
  qint64 firstFullFrame = -1;
  QElapsedTimer clock;
  const auto watch = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
    if (firstFullFrame >= 0) return;
    auto* top = Top<ModelDisplay>();
    if (!top || !top->Loaded()) return;
    view = top->sceneView_;
    if (view->Stats().models >= top->Model()->ObjectCount()) firstFullFrame = clock.elapsed();
  });
  clock.start();
  Tap(cell, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return firstFullFrame >= 0; }, 20000));
  QObject::disconnect(watch);
  std::printf(
      "tap to first full frame (cached demo liver study, %zu objects, %zu triangles): %lld ms\n",
      Top<ModelDisplay>()->Model()->ObjectCount(), Top<ModelDisplay>()->Model()->TriangleCount(),
      static_cast<long long>(firstFullFrame));
  std::fflush(stdout);
  RecordProperty("tap_to_first_full_frame_ms", static_cast<int>(firstFullFrame));
  page = Top<ModelDisplay>();
  ASSERT_TRUE(WaitShown(page));
  fs::rename(away, files);
  Shot("13-reopened-from-cache");
  EXPECT_LE(firstFullFrame, 1000);

  // The saved name, colour and measurement are back; the hidden tissue shows again.
  Panel::Component::EffectController* again = Tissue(page, "左肝");
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(again->MaterialColor());
  EXPECT_NEAR(again->MaterialColor()->r, chosen.r, 0.01f);
  EXPECT_NEAR(again->MaterialColor()->g, chosen.g, 0.01f);
  EXPECT_NEAR(again->MaterialColor()->b, chosen.b, 0.01f);
  Panel::Component::EffectController* shown = Tissue(page, hiddenName);
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->GetNode().ActiveSelf());
  ASSERT_FALSE(page->MeasureTool()->Measurements().empty());
  EXPECT_EQ(page->MeasureTool()->Measurements().back()->Label(), measured);
}

TEST_F(ModelDisplayE2E, SampleStudyHasNoSaveReadOnlyFormulasAndLeavesWithoutAsking) {
  ASSERT_NO_FATAL_FAILURE(SignedIn());
  ModelDisplay* page = Open(kSampleStudy);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitShown(page));
  EXPECT_EQ(page->SaveButton(), nullptr);
  EXPECT_TRUE(page->LiverCalculator()->IsTest());
  Tap(page->BottomItems()[2]);
  EXPECT_TRUE(page->LiverPanel()->isVisible());
  Shot("01-sample-calculator");
  Tap(page->BottomItems()[2]);

  // The white background: dark patient lines on their backdrop.
  Tap(page->BackTool);
  ASSERT_TRUE(page->BackChoosePanel()->isVisible());
  Tap(Find(page->BackChoosePanel(), "WhiteItem"));
  EXPECT_GT(page->Camera()->BackgroundColor().r, 0.9f);
  EXPECT_NE(page->UserInfoText->property("color").value<QColor>(), QColor(Qt::white));
  EXPECT_GT(page->RightBack->property("color").value<QColor>().alphaF(), 0.4);
  Shot("02-white-background");
  Tap(page->BackTool);
  EXPECT_FALSE(page->BackChoosePanel()->isVisible());

  // Full screen: only the switch stays; back again, all returns.
  Tap(page->FullScreenObject);
  EXPECT_TRUE(page->FullScreen());
  EXPECT_FALSE(page->ContentObject->isVisible());
  EXPECT_FALSE(page->NavigationBar()->isVisible());
  Shot("03-full-screen");
  Tap(page->FullScreenObject);
  EXPECT_FALSE(page->FullScreen());
  EXPECT_TRUE(page->ContentObject->isVisible());
  EXPECT_TRUE(page->NavigationBar()->isVisible());

  // An edit, then back: no question for a sample study.
  Tap(page->BottomItems()[0]);
  Tap(page->TissueList()->CellItem(1));
  Tap(Find(page->TissueList()->CellItem(1), "editBtn"));
  Tap(Find(page->TissueList()->OpenArea(), "subtract"));
  ASSERT_TRUE(page->HasUnsavedChange());
  Key(Qt::Key_Escape);
  EXPECT_EQ(Alert(), nullptr);
  EXPECT_TRUE(WaitForPage("LoginRoot"));
}

TEST_F(ModelDisplayE2E, HipStudyShowsTheProsthesisParameters) {
  ASSERT_NO_FATAL_FAILURE(SignedIn());
  ModelDisplay* page = Open(kHipStudy, 1);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitShown(page));
  EXPECT_EQ(page->BottomLabels(), QStringList({"组织列表", "假体参数"}));
  EXPECT_TRUE(page->PatientText().endsWith("\n右侧")) << page->PatientText().toStdString();
  Tap(page->BottomItems()[1]);
  ASSERT_TRUE(page->OrthopedicsPanel()->isVisible());
  Panel::Component::OrthopedicsInfo* ortho = page->Orthopedics();
  EXPECT_FALSE(ortho->IsKneeModel());
  Shot("01-prosthesis");
  Tap(Find(ortho, "parameterTab"));
  ASSERT_NE(ortho->ParameterContent, nullptr);
  EXPECT_TRUE(ortho->ParameterContent->isVisible());
  EXPECT_FALSE(ortho->ParameterContent->HipCupAnteversion.isEmpty());
  EXPECT_FALSE(ortho->ParameterContent->FemurLegLengthDiffAfter.isEmpty());
  Shot("01b-hip-parameters");
  Tap(page->BottomItems()[1]);

  // Covered by another page the model hides; uncovered, it shows again.
  ASSERT_TRUE(Nav().PushNamed(QStringLiteral("About")));
  ASSERT_TRUE(WaitForPage("About"));
  EXPECT_FALSE(page->Model()->ModelGroup()->ActiveSelf());
  Nav().Pop(false);
  ASSERT_TRUE(WaitForPage("ModelDisplay"));
  EXPECT_TRUE(page->Model()->ModelGroup()->ActiveSelf());
  // The layer display is offered for study types 1 and 2 only.
  Tap(page->ToolBox);
  EXPECT_FALSE(page->ToolBoxView->Binders()[Model::Tools::ToolBinding::kRankDisplay]->Enabled());
  Shot("02-tools");
  // A desktop-shaped window: the page still fits it.
  window->resize(1024, 700);
  QTest::qWait(600);
  EXPECT_TRUE(page->ToolBarShown());
  const QRectF bar = page->ToolBoxView->mapRectToScene(
      QRectF(0, 0, page->ToolBoxView->width(), page->ToolBoxView->height()));
  EXPECT_LE(bar.bottom(), window->height() + 1);
  Shot("03-wide-window");
}

TEST_F(ModelDisplayE2E, UnsavedEditsAskBeforeLeavingAndBackDuringLoadingLeaves) {
  ASSERT_NO_FATAL_FAILURE(SignedIn());
  // Back while the dialog stands: it goes with the page.
  ModelDisplay* page = Open(kLiverStudy);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->ProgressDialog() != nullptr; }, 2000));
  Key(Qt::Key_Escape);
  EXPECT_TRUE(WaitForPage("LoginRoot"));
  EXPECT_EQ(Visible<UI::ProgressAlertContent>(), nullptr);

  // Pushed without a study: nothing loads, the dialog stays until cancelled.
  ASSERT_TRUE(Nav().PushNamed(QStringLiteral("ModelDisplay")));
  ASSERT_TRUE(WaitForPage("ModelDisplay"));
  QTest::qWait(500);
  auto* empty = Visible<UI::ProgressAlertContent>();
  ASSERT_NE(empty, nullptr);
  EXPECT_FALSE(Top<ModelDisplay>()->Loaded());
  Tap(UI::FirstButton(empty->CancelObject()));
  EXPECT_TRUE(WaitForPage("LoginRoot"));

  // An unsaved edit: the back button asks; cancel stays, confirm leaves.
  page = Open(kLiverStudy);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitShown(page));
  Tap(page->BottomItems()[1]);  // "病灶信息": the liver study has lesions
  EXPECT_TRUE(page->FocusPanel()->isVisible());
  Tap(page->BottomItems()[0]);
  // Hiding is not an edit (visibility is not saved); a fade is.
  Tap(Find(page->TissueList()->CellItem(1), "isShowImg"));
  EXPECT_FALSE(page->HasUnsavedChange());
  Tap(Find(page->TissueList()->CellItem(1), "isShowImg"));
  Tap(page->TissueList()->CellItem(1));
  Tap(Find(page->TissueList()->CellItem(1), "editBtn"));
  Tap(Find(page->TissueList()->OpenArea(), "subtract"));
  ASSERT_TRUE(page->HasUnsavedChange());
  Tap(page->NavigationBar()->LeftNavigationItem());
  ASSERT_TRUE(QTest::qWaitFor([&] { return Alert() != nullptr; }, 3000));
  EXPECT_EQ(Alert()->AlertTitle()->property("text").toString(),
            QString::fromUtf8(ModelDisplay::kExitQuestion));
  Shot("01-exit-question");
  Tap(Alert()->CancelBtn());
  EXPECT_EQ(TopKey(), "ModelDisplay");
  Key(Qt::Key_Escape);  // the back key asks the same, once
  Key(Qt::Key_Escape);
  int alerts = 0;
  for (auto* a : app->Canvas()->findChildren<UI::AlertContent*>()) alerts += a->isVisible();
  EXPECT_EQ(alerts, 1);
  Confirm(QString::fromUtf8(ModelDisplay::kExitQuestion));
  EXPECT_TRUE(WaitForPage("LoginRoot"));

  // A study whose files fail every attempt: the dialog says so in one line; cancel leaves.
  const fs::path files = service->server->Context().filesDir;
  const fs::path away = files.string() + ".away";
  fs::rename(files, away);
  page = Open(kLungStudy, 2);
  ASSERT_NE(page, nullptr);
  const auto title = [&] {
    QQuickItem* dialog = page ? page->ProgressDialog() : nullptr;
    QQuickItem* text = dialog ? UI::FirstText(dialog) : nullptr;
    return text ? text->property("text").toString() : QString();
  };
  const bool failed =
      QTest::qWaitFor([&] { return title().startsWith(QStringLiteral("模型加载失败")); }, 30000);
  fs::rename(away, files);
  ASSERT_TRUE(failed) << title().toStdString();
  EXPECT_TRUE(title().contains(QStringLiteral("模型文件下载失败"))) << title().toStdString();
  Shot("02-load-failed");
  auto* dialog = qobject_cast<UI::ProgressAlertContent*>(page->ProgressDialog());
  ASSERT_NE(dialog, nullptr);
  Tap(UI::FirstButton(dialog->CancelObject()));
  EXPECT_TRUE(WaitForPage("LoginRoot"));
}

}  // namespace
}  // namespace Orvanta::App
