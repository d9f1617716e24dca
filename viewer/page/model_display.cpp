/*
 * Runs the page that shows a study's model, from the progress dialog through the load to the
 * tools, the save and the way out. OnStart builds scene and panels and schedules StartLoad; the
 * study record arrives first and fills the patient lines, then LoadCompleted shows the model and
 * binds the tools. At most one bottom panel is open at a time, tracked by bottomSelectIndex_.
 * Callbacks hold a guarded pointer to the page and check it, because dialogs, timers and requests
 * can end after the page. Panels come from templates and may be missing, so they are tested before
 * use.
 */
#include "viewer/page/model_display.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTimer>
#include <algorithm>
#include <random>

#include "account/login_status_manager.h"
#include "calc/page/liver_calculate_view.h"
#include "calc/page/orthopedics_info.h"
#include "core/log/log.h"
#include "core/record/json.h"
#include "core/text/text.h"
#include "engine/camera.h"
#include "engine/mesh_renderer.h"
#include "engine/quick/scene_view.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "net/network_link.h"
#include "net/records/prosthesis_info.h"
#include "net/service_call.h"
#include "store/arab.h"
#include "tools/clip_box.h"
#include "tools/clip_plane_tool.h"
#include "tools/measure.h"
#include "tools/overlay_upload.h"
#include "tools/page/model_tools.h"
#include "tools/page/tool_binding.h"
#include "tools/page/tool_view.h"
#include "tools/rank_display.h"
#include "tools/tool_templates.h"
#include "ui/alerts/alert_content.h"
#include "ui/alerts/alert_util.h"
#include "ui/alerts/toast_util.h"
#include "ui/nav/navigator.h"
#include "ui/nav/route_parameter_key.h"
#include "ui/nav/signal_stream.h"
#include "ui/nav/ui_context.h"
#include "ui/nav/view_query.h"
#include "ui/widgets/color_util.h"
#include "viewer/model_manipulator.h"
#include "viewer/model_scene.h"
#include "viewer/page/back_setting_tool.h"
#include "viewer/page/item_screen_area.h"
#include "viewer/page/mode_focus_content.h"
#include "viewer/page/model_panels.h"
#include "viewer/page/organization_list.h"
#include "viewer/page/pallet_content.h"
#include "viewer/patient_lines.h"
#include "viewer/study_loader.h"
#include "viewer/touch_gesture_generator.h"

namespace Orvanta::Panel {

using Component::StudyLoadError;
using Component::StudyLoadFailure;
using Utilities::ToastIconType;
using Utilities::ToastUtil;

namespace {

// The labels are also the keys of the bottom bar: OpenPanel and ReloadBottomContent compare
// against these texts to find the panel that belongs to an item.
constexpr const char* kOrganization = "组织列表";
constexpr const char* kFocus = "病灶信息";
constexpr const char* kLiver = "肝计算";
constexpr const char* kProsthesis = "假体参数";
constexpr const char* kSelectedColor = "#69D8C6";
constexpr const char* kBackdrop = "#455066";
constexpr const char* kLeftBackground = "#15181C";

Engine::Color EngineColor(const QString& hex) {
  const QColor c = Utilities::ColorUtil::GetColorWithHeaxStr(hex);
  return Engine::Color(static_cast<float>(c.redF()), static_cast<float>(c.greenF()),
                       static_cast<float>(c.blueF()), static_cast<float>(c.alphaF()));
}

// "模型加载 66.67%": at most two decimals.
QString ProgressTitle(float p) {
  // Zeros are cut only while a decimal point is left: "50.00" shrinks to "50", and "100.00" stops
  // at "100" and keeps its own zeros.
  QString number = QString::number(static_cast<double>(p) * 100, 'f', 2);
  while (number.contains('.') && (number.endsWith('0') || number.endsWith('.'))) number.chop(1);
  return QString::fromUtf8(ModelDisplay::kProgressTitle) + number + "%";
}

// The one line the progress dialog shows when the files did not load.
QString FailureLine(const StudyLoadError& e) {
  QString why;
  switch (e.Failure()) {
    case StudyLoadFailure::Overlays:
      why = QStringLiteral("测量数据获取失败");
      break;
    case StudyLoadFailure::BadName:
      why = QStringLiteral("文件名称无效");
      break;
    case StudyLoadFailure::Download:
      why = QStringLiteral("模型文件下载失败");
      break;
    case StudyLoadFailure::BrokenFile:
      why = QStringLiteral("模型文件已损坏");
      break;
    case StudyLoadFailure::CacheRead:
      why = QStringLiteral("缓存文件读取失败");
      break;
    case StudyLoadFailure::Network:
      why = QString::fromUtf8(ModelDisplay::kNetworkMessage);
      break;
  }
  // The tissue's name is added when the error carries one, so the user sees which file it was.
  if (!e.Tissue().empty()) why += "：" + QString::fromStdString(e.Tissue());
  return QStringLiteral("模型加载失败，") + why;
}

// No plan can mean an absent text, an empty one or the JSON word null; LoadUserInfo parses the
// text only after this test.
bool IsEmptyPlan(const std::optional<std::string>& text) {
  return !text || text->empty() || *text == "null";
}

// An item's rectangle on the scene view in engine pixels (origin bottom left).
Engine::Vec4 ScreenRect(const QQuickItem* item, const QQuickItem* view) {
  // Qt counts y downward and the engine upward, so the item's bottom edge gives the engine y. In a
  // view 1000 high, an item from y 100 to y 150 gets 1000 - 150 = 850 with a height of 50.
  const QRectF r = view->mapRectFromItem(item, QRectF(0, 0, item->width(), item->height()));
  return {static_cast<float>(r.x()), static_cast<float>(view->height() - r.bottom()),
          static_cast<float>(r.width()), static_cast<float>(r.height())};
}

}  // namespace

// What the load delivered that the save and the tools need later.
struct ModelDisplay::Study {
  // The record is set by LoadUserInfo, before the model is complete; BindToolBoxBinder takes the
  // study type from it.
  DOs::TissueFileInfo record;
  // Empty until LoadCompleted fills it, and read by BindToolBoxBinder, which has to run after
  // that.
  std::optional<Common::OverlayLoad> overlays;
};

ModelDisplay::ModelDisplay(QObject* parent) : BasePanel(parent) {
  SetEdgeGesture(false);
}

// Takes things down from the outside in. The subscriptions go first, so that no load, timer or
// save reports to a page that is half gone. The tools are unbound while their nodes still exist,
// and the view lets go of the scene before the scene is freed. The loader was given a reference to
// the model and so goes before it, and the model destroys a node of the scene and so goes before
// the scene.
ModelDisplay::~ModelDisplay() {
  disposable_.Set(Rx::Subscription());
  rejectionEvent_.Set(Rx::Subscription());
  saving_.Unsubscribe();
  watches_.Unsubscribe();
  DestroyProgressDialog();
  if (exitAlert_) Utilities::AlertUtil::Destroy(exitAlert_);
  if (tools_) tools_->Unbind();
  if (sceneView_) sceneView_->SetScene(nullptr);
  if (manipulator_ && !manipulator_->IsDestroyed()) manipulator_->RemoveAllInterceptTransforms();
  loader_.reset();
  model_.reset();  // destroys "ModelGroup" with the tools on it
  scene_.reset();
}

::Orvanta::Model::Tools::ClipBox* ModelDisplay::ClipBoxTool() const {
  return tools_ ? tools_->Box() : nullptr;
}
::Orvanta::Model::Tools::ClipPlaneTool* ModelDisplay::ClipPlane() const {
  return tools_ ? tools_->Plane() : nullptr;
}
::Orvanta::Model::Tools::ToolBinding* ModelDisplay::Tools() const {
  return tools_ ? tools_->Binding() : nullptr;
}

// Dialogs and toasts are placed under the page's parent where it has one, and under the page
// itself otherwise. The result is null when the page has no node yet.
QQuickItem* ModelDisplay::Container() const {
  if (gameNode() && gameNode()->parentItem()) return gameNode()->parentItem();
  return gameNode();
}

void ModelDisplay::Toast(const QString& text, int kind, QQuickItem* under) {
  ToastUtil::AddToastWith(text, static_cast<ToastIconType>(kind), under ? under : Container(), 2);
}

// ---- start ----

void ModelDisplay::OnStart(bool animated) {
  BasePanel::OnStart(animated);
  // A second start keeps the scene, panels and load of the first.
  if (scene_) return;
  SetEdgeGesture(false);
  BuildScene();
  BuildPanels();
  ShowProgressDialog();
  const QVariant param =
      Info() ? Info()->value(Define::RouteParameterKey::DisplayModel) : QVariant();
  // Only a parameter that holds a ModelInfo starts a load; the bottom bar and the title need its
  // values as well.
  if (param.canConvert<DOs::ModelInfo>()) {
    currentInfo_ = param.value<DOs::ModelInfo>();
    hasInfo_ = true;
    if (NavigationBar())
      NavigationBar()->SetTitle(QString::fromStdString(Text::OrEmpty(currentInfo_.displayName)));
    BuildBottomContent();
    // A study with isdefault 1 gets no save button, and LeftItemAction therefore never asks about
    // unsaved changes for it.
    if (currentInfo_.isdefault == 1) {
      if (liver_) liver_->ShowTestState();
    } else {
      AddSaveButton();
    }
    if (liver_) liver_->Start();
    QPointer<ModelDisplay> self(this);
    // The wait is kept in disposable_, the same place StartLoad later puts the load itself, so
    // that cancelling or leaving ends whichever of the two is under way.
    disposable_.Set(Context()->Scheduler().Schedule(std::chrono::milliseconds(250), [self] {
      if (self) self->StartLoad();
    }));
  }
  LayOut();
}

// The camera has to exist before BuildPanels hands it to the background chooser, and the model
// before StartLoad gives it to the loader.
void ModelDisplay::BuildScene() {
  scene_ = std::make_unique<Engine::Scene>(&Context()->Scheduler());
  camera_ = scene_->CreateNode("Main Camera")->AddComponent<Engine::Camera>();
  camera_->SetBackgroundColor(EngineColor(kLeftBackground));
  camera_->SetNearClipPlane(0.01f);
  // Only the starting value: ModelScene::FitCamera pushes the far plane out when a large model
  // needs it.
  camera_->SetFarClipPlane(100);
  // "ModelGroup" (inactive) with "TissueGroup" and "PunctureNeedleGroup".
  model_ = std::make_unique<Component::ModelScene>(*scene_, Component::MakeModelMaterial());
  if (sceneView_) sceneView_->SetScene(scene_.get());
  Holo::Utils::TouchGestureGenerator::Instance().Load(*scene_);
}

void ModelDisplay::BuildPanels() {
  UI::UiContext* context = Context();
  if (!context || !PanelArea) return;
  using namespace Component;
  listPanel_ =
      context->Instantiate(QStringLiteral("Prefab/Components/OrganizationContent"), PanelArea);
  focusPanel_ = context->Instantiate(QStringLiteral("Prefab/Components/FocusContent"), PanelArea);
  // The calculators are kept as plain items too, so the loop below hides them even if the cast to
  // their own type gives null.
  auto* liver = context->Instantiate(QStringLiteral("Prefab/LiverCalculate"), PanelArea);
  liver_ = qobject_cast<LiverCalculate::LiverCalculateView*>(liver);
  auto* ortho = context->Instantiate(QStringLiteral("Prefab/OrthopedicsInfo"), PanelArea);
  ortho_ = qobject_cast<OrthopedicsInfo*>(ortho);
  backPanel_ = context->Instantiate(QStringLiteral("Prefab/Components/BackSettingTool"), PanelArea);
  // A finger-down outside the palette while it is shown closes it.
  catcher_ = UI::FindNamed(gameNode(), QStringLiteral("palletCatcher"));
  palletPanel_ = context->Instantiate(QStringLiteral("Prefab/Components/PalletContent"), PanelArea);
  if (listPanel_)
    list_ = listPanel_->findChild<OrganizationList*>(QStringLiteral("organizationList"));
  if (focusPanel_)
    focus_ = focusPanel_->findChild<ModeFocusContent*>(QStringLiteral("focusContent"));
  if (palletPanel_) pallet_ = palletPanel_->findChild<PalletContent*>(QStringLiteral("pallet"));
  backChooser_ = qobject_cast<BackSettingTool*>(backPanel_);
  if (liver_) {
    liver_->popupParent = Container();
    liver_->SetUserId(Text::OrEmpty(LoginStatusManager::Shared().CurrentLoginInfo().id));
  }
  // All panels start hidden; the bottom bar, the palette and the background button show them
  // later.
  for (QQuickItem* panel : {listPanel_.data(), focusPanel_.data(), palletPanel_.data(),
                            backPanel_.data(), liver, ortho})
    if (panel) panel->setVisible(false);

  // The panels keep these callbacks, so each one checks that the page still exists before it calls
  // it.
  QPointer<ModelDisplay> self(this);
  if (list_)
    list_->showPallet = [self](bool show) {
      if (self) self->ShowPallet(show);
    };
  if (pallet_)
    pallet_->ChooseColor = [self](const QColor& c) {
      if (self) self->ChooseColor(c);
    };
  if (backChooser_) {
    backChooser_->SetCamera(camera_);
    backChooser_->theme = [self](const QString& textColor) {
      if (self) self->SetTheme(textColor);
    };
  }
  if (QQuickItem* button = UI::FirstButton(BackTool))
    Subscriptions().Add(UI::Clicks(button).Subscribe([self](const Rx::Unit&) {
      if (self) self->ClickBackTool();
    }));
  if (QQuickItem* button = UI::FirstButton(ToolBox))
    Subscriptions().Add(UI::Clicks(button).Subscribe([self](const Rx::Unit&) {
      if (self) self->ClickToolBox();
    }));
  if (PanelArea) {
    // The panels are placed by hand and not by anchors, so a change of the area's size has to run
    // LayOut again.
    connect(PanelArea, &QQuickItem::heightChanged, this, [self] {
      if (self) self->LayOut();
    });
    connect(PanelArea, &QQuickItem::widthChanged, this, [self] {
      if (self) self->LayOut();
    });
  }
}

// Places the panels from the current sizes and can be called at any time, since it keeps no state
// of its own. The list and the lesion strip stand on the bottom bar, centred across the width.
void ModelDisplay::LayOut() {
  if (!PanelArea) return;
  const double w = PanelArea->width();
  const double bottom = PanelArea->height();
  const double bar = BottomContent ? BottomContent->height() : 0;
  for (QQuickItem* panel : {listPanel_.data(), focusPanel_.data(), palletPanel_.data()}) {
    if (!panel) continue;
    panel->setX((w - panel->width()) / 2);
  }
  if (listPanel_) listPanel_->setY(bottom - bar - listPanel_->height());
  if (focusPanel_) focusPanel_->setY(bottom - bar - focusPanel_->height());
  // The palette stands on the very bottom, without room for the bar, because ShowPallet hides the
  // bar while the palette is open.
  if (palletPanel_) palletPanel_->setY(bottom - palletPanel_->height());
  // The calculators take the area above the bottom bar, below the patient lines.
  double top = 420;
  // The calculators start 16 units below the patient lines, at 420 or lower, but never beyond 45 %
  // of the height. In an area 1000 high with a bar of 100, lines ending at 480 ask for 496, the
  // limit makes it 450, and 1000 - 100 - 450 = 450 units are left for the panel. The height never
  // falls under 200.
  if (RightBack)
    top = std::max(top,
                   PanelArea->mapFromItem(RightBack, QPointF(0, 0)).y() + RightBack->height() + 16);
  top = std::min(top, bottom * 0.45);
  for (QQuickItem* panel : {LiverPanel(), OrthopedicsPanel()}) {
    if (!panel) continue;
    panel->setPosition(QPointF(0, top));
    panel->setSize(QSizeF(w, std::max(200.0, bottom - bar - top)));
  }
  if (backPanel_ && BackTool) {
    const QPointF at = PanelArea->mapFromItem(BackTool, QPointF(0, 0));
    // The chooser opens to the left of its button with a gap of 16 units, level with the button's
    // top.
    backPanel_->setPosition(QPointF(at.x() - backPanel_->width() - 16, at.y()));
  }
  if (catcher_ && palletPanel_) catcher_->setHeight(palletPanel_->y());
  // The measure tool holds copies of the rectangles, not the items, so it has to be told again
  // after each move.
  PlaceMeasureAreas();
}

QQuickItem* ModelDisplay::LiverPanel() const {
  return liver_;
}
QQuickItem* ModelDisplay::OrthopedicsPanel() const {
  return ortho_;
}

// ---- progress dialog and load ----

void ModelDisplay::ShowProgressDialog() {
  // The dialog opens at zero percent. StartLoad feeds it from the download progress, LoadFailed
  // writes the reason of a failure into it, and LoadCompleted closes it.
  progressObject_ = Utilities::AlertUtil::CreateProgressAlert(ProgressTitle(0), Container());
  auto* dialog = qobject_cast<UI::ProgressAlertContent*>(progressObject_.data());
  if (!dialog) return;
  QPointer<ModelDisplay> self(this);
  if (QQuickItem* cancel = UI::FirstButton(dialog->CancelObject()))
    Subscriptions().Add(UI::Clicks(cancel).Subscribe([self](const Rx::Unit&) {
      if (!self) return;
      // Cancelling closes the dialog, drops the pending or running load and pops the page, without
      // the question about unsaved changes.
      self->DestroyProgressDialog();
      self->disposable_.Set(Rx::Subscription());
      if (self->navigator()) self->navigator()->Pop(true, std::nullopt);
    }));
}

void ModelDisplay::DestroyProgressDialog() {
  // Can be called again without harm, as several ways out do. Clearing the pointer matters to
  // OnBackKey, which takes a set progressObject_ to mean that the load has not finished.
  if (progressObject_) Utilities::AlertUtil::Destroy(progressObject_);
  progressObject_ = nullptr;
}

// Creates the loader and starts it. The user's ID goes in with the model.
void ModelDisplay::StartLoad() {
  const Platform::Platform& services = LoginStatusManager::Shared().Services();
  Common::DownloaderServices downloader{&Context()->Scheduler(), services.background,
                                        services.files->DataDirectory(),
                                        &Utilities::Arab::Default()};
  const std::string userId = Text::OrEmpty(LoginStatusManager::Shared().CurrentLoginInfo().id);
  loader_ = std::make_unique<Component::StudyLoader>(downloader, *model_, userId);
  QPointer<ModelDisplay> self(this);
  // Progress and record are subscribed to before Load is called, so that nothing sent early in the
  // load is missed.
  watches_.Add(loader_->Downloader().downLoadProgress().Subscribe([self](float p) {
    if (!self || !self->progressObject_) return;
    if (auto* dialog = qobject_cast<UI::ProgressAlertContent*>(self->progressObject_.data()))
      dialog->SetProgress(static_cast<double>(p));
    UI::SetFirstText(self->progressObject_, ProgressTitle(p));
  }));
  watches_.Add(loader_->RecordArrived().Subscribe([self](const DOs::TissueFileInfo& record) {
    if (self) self->LoadUserInfo(record);
  }));
  // Takes the place of the finished 250 ms wait in disposable_; an empty subscription set there
  // later ends the load.
  disposable_.Set(loader_->Load(Text::OrEmpty(currentInfo_.arStudyGUID))
                      .Subscribe(
                          [self](const Component::LoadedStudy& loaded) {
                            if (self) self->LoadCompleted(loaded);
                          },
                          [self](std::exception_ptr e) {
                            if (self) self->LoadFailed(e);
                          }));
}

// Rethrows the error to sort it by type. A network failure closes the page with a toast; any other
// failure leaves the page open with a line in the dialog, and the user goes by the cancel button
// or the back key.
void ModelDisplay::LoadFailed(const std::exception_ptr& error) {
  Log::Debug("ModelDisplay: " + Component::DescribeFailure(error));
  try {
    std::rethrow_exception(error);
  } catch (const StudyLoadError& e) {
    if (e.Failure() == StudyLoadFailure::Network) {
      // The study query failed: the page goes.
      QQuickItem* under =
          Container() && Container()->parentItem() ? Container()->parentItem() : Container();
      // The toast is put one level above the usual container where there is one, since the page it
      // would otherwise belong to is popped right after.
      Toast(QString::fromUtf8(kNetworkMessage), int(ToastIconType::Error), under);
      DestroyProgressDialog();
      if (navigator()) navigator()->Pop(true, std::nullopt);
      return;
    }
    // Anything else: the dialog says so in one line; its cancel button leaves.
    if (progressObject_) UI::SetFirstText(progressObject_, FailureLine(e));
  } catch (...) {
    // An error of another type has no failure kind to explain, so the line stays general; the
    // details are in the log.
    if (progressObject_) UI::SetFirstText(progressObject_, QStringLiteral("模型加载失败"));
  }
}

// Fills what depends on the study record alone, before the model is shown. An orthopaedic study
// gets its prostheses and the surgical plan, any other study its lesion cards. The patient lines
// come last, because the plan may add the operated side to them.
void ModelDisplay::LoadUserInfo(const DOs::TissueFileInfo& record) {
  std::string text = Component::PatientLines(record, DateTime::Now());
  if (record.studyType != kOrthopaedicStudy) {
    focusList_ = Component::LesionDescriptors(record);
    if (focus_) {
      // A fresh seed for each load, so the random source given to the cards does not repeat its
      // sequence from one load to the next.
      std::random_device seed;
      Engine::Random random(seed());
      focus_->SetFocusItemWith(focusList_, random);
    }
  } else if (ortho_) {
    std::vector<DOs::TissueFileDescriptor> prostheses;
    for (const auto& file : record.modelFileInfoList)
      if (file.groupType == static_cast<int32_t>(Common::ObjectType::Prosthesis))
        prostheses.push_back(file);
    ortho_->LoadProsthesisList(prostheses);
    if (IsEmptyPlan(record.generateInfo)) {
      if (record.surgeryType == 0) ortho_->SetIsKneeModel(true);
    } else {
      // A plan that cannot be parsed is logged and goes no further: the patient lines then lack
      // the side, but the model still loads.
      try {
        std::optional<std::string> side;
        if (record.surgeryType != 0) {
          const auto knee = Json::FromJson<DOs::KneeGenerateInfo>(*record.generateInfo);
          ortho_->LoadKneeParametersInfo(knee);
          side = knee.OperationSide;
        } else {
          const auto hip = Json::FromJson<DOs::HipGenerateInfo>(*record.generateInfo);
          ortho_->LoadHipParametersInfo(hip);
          side = hip.OperationSide;
        }
        text += "\n" + Text::OrEmpty(side);
      } catch (const std::exception& e) {
        Log::Error(std::string("the plan of the study cannot be read: ") + e.what());
      }
    }
  }
  patientText_ = QString::fromStdString(text);
  if (UserInfoText) UserInfoText->setProperty("text", patientText_);
  emit patientTextChanged();
  QPointer<ModelDisplay> self(this);
  // The new text gets its height only after the item has been laid out, so the panels are placed
  // again in the next turn of the event loop.
  QTimer::singleShot(0, this, [self] {
    if (self) self->LayOut();  // the patient lines' height
  });
  // Starts a new Study with empty overlays; LoadCompleted adds those when the files are in.
  study_ = std::make_unique<Study>();
  study_->record = record;
}

// Ends a load that went well. Complete comes first, so that the model is shown, centred and in
// view before gestures can move it. The list needs the finished controllers, and the tools need
// the overlays stored in study_, so BindToolBoxBinder comes near the end. Only then does loaded_
// allow saving and resuming.
void ModelDisplay::LoadCompleted(const Component::LoadedStudy& loaded) {
  DestroyProgressDialog();
  // A view without a height would mean a division by zero, so a fixed portrait shape of 750 to
  // 1334, about 0.56, stands in.
  const float aspect = sceneView_ && sceneView_->height() > 0
                           ? static_cast<float>(sceneView_->width() / sceneView_->height())
                           : 750.0f / 1334.0f;
  model_->Complete(*camera_, aspect);
  manipulator_ = model_->ModelGroup()->AddComponent<Component::ModelManipulator>();
  for (QQuickItem* panel : {BottomContent.data(), listPanel_.data(), focusPanel_.data(),
                            LiverPanel(), OrthopedicsPanel(), RankView.data()}) {
    if (!panel || !sceneView_) continue;
    // areas_ owns the areas and the manipulator gets plain pointers, so they must be removed from
    // it before areas_ goes. Unlike the measure tool's rectangles these look at the panel on each
    // query, so they need no update when a panel moves or hides.
    areas_.push_back(std::make_unique<Component::ItemScreenArea>(panel, sceneView_));
    manipulator_->AddInterceptTransform(areas_.back().get());
  }
  if (list_) list_->CreateCells(model_->TissueControllers());
  // Normally LoadUserInfo has made it already; this covers a load that ends without a record
  // having arrived.
  if (!study_) study_ = std::make_unique<Study>();
  study_->overlays = loaded.overlays;
  if (loaded.overlays.overlays)
    for (const auto& o : *loaded.overlays.overlays) {
      Log::Debug("图元数据:" + o.ToString());
      for (const auto& p : o.points) Log::Debug("图元坐标数据:" + p.ToString());
    }
  BindToolBoxBinder();
  // SaveClick does nothing before this is set, and OnResume leaves the model hidden.
  loaded_ = true;
  Log::Debug("ModelDisplay: shown, " + std::to_string(model_->ObjectCount()) +
             " objects from the " +
             (loaded.source == Common::BatchSource::Cache ? "cache" : "service"));
  emit modelShown();
}

// ---- bottom bar ----

void ModelDisplay::BuildBottomContent() {
  // The texts and images are two lists with the same index. The tissue list must stay at index 0,
  // because ShowPallet compares bottomSelectIndex_ with 0 to decide whether to bring it back.
  bottomTextList_ = {QString::fromUtf8(kOrganization)};
  bottomImgList_ = {QStringLiteral("Sprite/organization")};
  if (currentInfo_.studyType == kOrthopaedicStudy) {
    bottomTextList_ << QString::fromUtf8(kProsthesis);
    bottomImgList_ << QStringLiteral("Sprite/ProsthesisIcon");
  } else {
    bottomTextList_ << QString::fromUtf8(kFocus);
    bottomImgList_ << QStringLiteral("Sprite/focus");
  }
  // A liver study has three items, the other studies two.
  if (currentInfo_.studyType == kLiverStudy) {
    bottomTextList_ << QString::fromUtf8(kLiver);
    bottomImgList_ << QStringLiteral("Sprite/LiverCalculateIcon");
  }
  UI::UiContext* context = Context();
  if (!context || !BottomContent) return;
  QQuickItem* row = UI::FindNamed(BottomContent, QStringLiteral("bottomRow"));
  // Without a named row in the template the items go straight into the bar.
  if (!row) row = BottomContent;
  QPointer<ModelDisplay> self(this);
  for (int i = 0; i < bottomTextList_.size(); ++i) {
    QQuickItem* item = context->Instantiate(QStringLiteral("Viewer/BottomItemView"), row);
    if (!item) continue;
    item->setObjectName(QStringLiteral("bottomItem%1").arg(i));
    item->setProperty("label", bottomTextList_[i]);
    item->setProperty("icon", bottomImgList_[i]);
    item->setProperty("selected", false);
    // The items share the bar equally: with a width of 750, three items get 250 each. The
    // connection below repeats this when the bar's width changes.
    item->setWidth(BottomContent->width() / bottomTextList_.size());
    bottomItemList_.push_back(item);
    if (QQuickItem* button = UI::FirstButton(item))
      Subscriptions().Add(UI::Clicks(button).Subscribe([self, i](const Rx::Unit&) {
        if (self) self->ReloadBottomContent(i);
      }));
  }
  connect(BottomContent, &QQuickItem::widthChanged, this, [self] {
    if (!self) return;
    for (auto& item : self->bottomItemList_)
      if (item) item->setWidth(self->BottomContent->width() / self->bottomItemList_.size());
  });
}

QStringList ModelDisplay::BottomLabels() const {
  return bottomTextList_;
}

// Marks one item and opens or closes its panel. It leaves bottomSelectIndex_ alone;
// ReloadBottomContent keeps that up to date.
void ModelDisplay::SelectBottomItem(int index, bool selected) {
  if (index < 0 || index >= static_cast<int>(bottomItemList_.size())) return;
  if (QQuickItem* item = bottomItemList_[static_cast<size_t>(index)])
    item->setProperty("selected", selected);
  OpenPanel(bottomTextList_[index], selected);
}

// Works as a switch. With item 0 open, a tap on item 2 closes 0, opens 2 and stores 2; another tap
// on 2 closes it and stores -1, which stands for no open panel.
void ModelDisplay::ReloadBottomContent(int index) {
  if (index < 0 || index >= bottomTextList_.size()) return;
  if (index == bottomSelectIndex_) {
    SelectBottomItem(index, false);
    bottomSelectIndex_ = -1;
    return;
  }
  // Tested before the old panel is closed, so a tap on the empty lesion item shows the toast and
  // leaves the open panel as it was.
  if (bottomTextList_[index] == QString::fromUtf8(kFocus) && focusList_.empty()) {
    Toast(QStringLiteral("暂无病灶"), int(ToastIconType::Warnning), Body);
    return;
  }
  if (bottomSelectIndex_ >= 0) SelectBottomItem(bottomSelectIndex_, false);
  SelectBottomItem(index, true);
  bottomSelectIndex_ = index;
}

// Finds the panel by its label, since the items and their order differ between kinds of study.
// Closing the tissue list also resets its tissue state.
void ModelDisplay::OpenPanel(const QString& label, bool open) {
  if (label == QString::fromUtf8(kOrganization)) {
    if (!open && list_) list_->ResetTissueState();
    if (listPanel_) listPanel_->setVisible(open);
  } else if (label == QString::fromUtf8(kFocus)) {
    if (focusPanel_) focusPanel_->setVisible(open);
  } else if (label == QString::fromUtf8(kLiver)) {
    if (liver_) liver_->setVisible(open);
    // The calculator and the background chooser never overlap: opening it closes the
    // chooser.
    if (open && backPanel_ && backPanel_->isVisible()) ClickBackTool();
  } else if (label == QString::fromUtf8(kProsthesis)) {
    if (ortho_) ortho_->setVisible(open);
  }
}

// ---- palette and background ----

void ModelDisplay::ShowPallet(bool show) {
  // The palette takes the place of the list and the bar. When it closes, the list returns only if
  // it is still the chosen item, while the bar always comes back.
  palletShown_ = show;
  if (palletPanel_) palletPanel_->setVisible(show);
  if (catcher_) catcher_->setVisible(show);
  if (listPanel_) listPanel_->setVisible(!show && bottomSelectIndex_ == 0);
  if (BottomContent) BottomContent->setVisible(!show);
}

void ModelDisplay::ChooseColor(const QColor& color) {
  // The palette closes first, then the tissue open in the list is recoloured; the lesion strip is
  // passed along so that a lesion's marker can follow.
  ShowPallet(false);
  if (list_) Component::RecolourOpenTissue(*list_, focus_, color);
}

// Switches the chooser and closes an open liver calculator. OpenPanel calls this in turn when the
// calculator opens, but the two do not loop: each calls the other only while opening its own
// panel, and the call it makes is one that closes.
void ModelDisplay::ClickBackTool() {
  if (!backPanel_) return;
  const bool show = !backPanel_->isVisible();
  backPanel_->setVisible(show);
  if (BackTool) {
    BackTool->setProperty("icon", show ? QStringLiteral("Sprite/BackgroundChange_active")
                                       : QStringLiteral("Sprite/BackgroundChange_normal"));
    BackTool->setProperty("labelColor",
                          show ? QColor(QString::fromUtf8(kSelectedColor)) : QColor(Qt::white));
  }
  // The background chooser closes the calculator it would cover.
  if (show && bottomSelectIndex_ >= 0 &&
      bottomTextList_[bottomSelectIndex_] == QString::fromUtf8(kLiver))
    ReloadBottomContent(bottomSelectIndex_);
}

void ModelDisplay::SetTheme(const QString& textColor) {
  // White text needs no backdrop, so the panel behind the patient lines becomes fully transparent;
  // any other text colour gets it at half opacity.
  const bool plain = textColor.compare(QStringLiteral("#FFFFFF"), Qt::CaseInsensitive) == 0;
  if (RightBack) {
    QColor c(QString::fromUtf8(kBackdrop));
    c.setAlphaF(plain ? 0 : 0.5);
    RightBack->setProperty("color", c);
  }
  if (UserInfoText) UserInfoText->setProperty("color", QColor(textColor));
}

// ---- tool bar ----

bool ModelDisplay::ToolBarShown() const {
  return ToolBoxView && ToolBoxView->isVisible();
}

// The tool bar and the bottom bar take turns. Closing the tools also switches off each selected
// one and hides the layer slider, so that no tool stays active without its button in sight.
void ModelDisplay::ClickToolBox() {
  if (!ToolBoxView) return;
  const bool show = !ToolBarShown();
  if (!show) {
    ToolBoxView->setVisible(false);
    if (BottomContent) BottomContent->setVisible(true);
    for (Utilities::FunctionBinder* binder : ToolBoxView->Binders())
      if (binder->Selected()) binder->SetSelected(false);
    if (RankView) RankView->setVisible(false);
  } else {
    ToolBoxView->setVisible(true);
    if (BottomContent) BottomContent->setVisible(false);
    // Choosing the open item once more closes its panel, which could not be closed by hand while
    // the bottom bar is hidden.
    if (bottomSelectIndex_ >= 0) ReloadBottomContent(bottomSelectIndex_);
  }
  if (ToolBox) {
    ToolBox->setProperty("icon", show ? QStringLiteral("Sprite/ToolBox_active")
                                      : QStringLiteral("Sprite/ToolBox_normal"));
    ToolBox->setProperty("labelColor",
                         show ? QColor(QString::fromUtf8(kSelectedColor)) : QColor(Qt::white));
  }
  // Bars and panels have just appeared or gone, so the areas where measuring takes no taps have
  // changed.
  PlaceMeasureAreas();
}

double ModelDisplay::RankValue() const {
  // Reads as 0 until the tools are bound at the end of the load.
  return tools_ ? static_cast<double>(tools_->Slider().Value()) : 0.0;
}

void ModelDisplay::SetRankValue(double value) {
  // Compared as float, because that is what the slider is given. The double 0.1 is not equal to
  // the float 0.1, so a comparison as double would see a change each time the same value comes
  // back.
  if (!tools_ || static_cast<float>(value) == tools_->Slider().Value()) return;
  tools_->Slider().SetValue(static_cast<float>(value));
  emit rankValueChanged();
}

void ModelDisplay::BindToolBoxBinder() {
  using namespace ::Orvanta::Model::Tools;
  // Tools are bound once per page, so a second call changes nothing.
  if (!ToolBoxView || tools_) return;
  // Clip targets: the shown tissues with a layer level, else every shown tissue.
  std::vector<Engine::MeshRenderer*> targets;
  // The first round takes only tissues with a level above 0, and the second runs only if that
  // found none. Levels 0, 2 and 3 give two targets; if all levels are 0, every shown tissue
  // becomes one.
  for (bool levelled : {true, false}) {
    for (Component::EffectController* c : model_->TissueControllers())
      if (c->Type == Common::ObjectType::TRIMESH && c->meshRenderer() &&
          c->GetNode().ActiveSelf() && (!levelled || c->Level > 0))
        targets.push_back(c->meshRenderer());
    if (!targets.empty()) break;
  }
  const auto& overlays = study_ && study_->overlays ? *study_->overlays : Common::OverlayLoad{};
  tools_ = std::make_unique<ModelTools>(
      *model_->ModelGroup(), *model_->TissueGroup(),
      ModelTools::Study{Text::OrEmpty(currentInfo_.arStudyGUID), overlays.code, overlays.overlays,
                        std::move(targets)});
  measure_ = tools_->MeasureTool();
  QPointer<ModelDisplay> self(this);
  // The tool bar is out of the way while a measured line is being moved and returns when the move
  // ends. The test for an active tool keeps it from hiding when measuring is off.
  watches_.Add(measure_->OnMovedLine.Connect([self](DistanceMeasurement&) {
    if (self && self->ToolBoxView && self->measure_ && self->measure_->ActiveSelf.Value())
      self->ToolBoxView->setVisible(false);
  }));
  watches_.Add(measure_->CancleMovedLine.Connect([self](DistanceMeasurement&) {
    if (self && self->ToolBoxView) self->ToolBoxView->setVisible(true);
  }));
  // The study type comes from the loaded record where there is one, otherwise from the value the
  // page was opened with.
  tools_->BindTo(*ToolBoxView, study_ ? study_->record.studyType : currentInfo_.studyType,
                 [self](ToolBinding& binding) {
                   binding.onSliderShown = [self](bool shown) {
                     if (self && self->RankView) self->RankView->setVisible(shown);
                   };
                   if (self) self->PlaceMeasureAreas();
                 });
  PlaceMeasureAreas();
}

// Gives the measure tool the rectangles of all visible controls, where a tap must not set a point.
// Does nothing before the tools are bound, so LayOut may call it early.
void ModelDisplay::PlaceMeasureAreas() {
  if (!measure_ || !sceneView_) return;
  // Areas are removed by their value, so measureAreas_ has to hold exactly the rectangles that
  // were added last time.
  for (const Engine::Vec4& r : measureAreas_) measure_->RemoveInterceptTransform(r);
  measureAreas_.clear();
  for (QQuickItem* item :
       {BottomContent.data(), listPanel_.data(), focusPanel_.data(), LiverPanel(),
        OrthopedicsPanel(), RestorationObject.data(), FullScreenObject.data(),
        static_cast<QQuickItem*>(ToolBoxView.data()), RankView.data(), BackTool.data(),
        ToolBox.data(), backPanel_.data(), static_cast<QQuickItem*>(NavigationBar())}) {
    // A hidden item is left out, otherwise measuring would be blocked where nothing is seen.
    // Callers that show or hide something therefore call this again.
    if (!item || !item->isVisible()) continue;
    measureAreas_.push_back(ScreenRect(item, sceneView_));
    measure_->AddInterceptTransform(measureAreas_.back());
  }
}

// ---- save ----

void ModelDisplay::AddSaveButton() {
  UI::NavigationBar* bar = NavigationBar();
  UI::UiContext* context = Context();
  if (!bar || !context) return;
  QQmlComponent* component = context->Component(QStringLiteral("Viewer/SaveButton"));
  if (!component) return;
  saveButton_ = bar->AddRightNavigationItem(component, 100);
  if (!saveButton_) return;
  saveButton_->setObjectName(QStringLiteral("save"));
  QPointer<ModelDisplay> self(this);
  if (QQuickItem* button = UI::FirstButton(saveButton_))
    Subscriptions().Add(UI::Clicks(button).Subscribe([self](const Rx::Unit&) {
      if (self) self->SaveClick();
    }));
}

// Edits have two sources, the tissues in the list and the measurements. Either is enough for the
// save question and for the question on leaving.
bool ModelDisplay::HasUnsavedChange() const {
  const bool tissue = list_ && list_->TissueHasChange();
  const bool measured = measure_ && measure_->HasChanged;
  return tissue || measured;
}

void ModelDisplay::SaveClick() {
  // Without a finished load or an edit the tap does nothing, so no question comes up.
  if (!loaded_ || !HasUnsavedChange()) return;
  QPointer<ModelDisplay> self(this);
  // Taps on the question never place measurement points; the area goes with it.
  auto area = std::make_shared<std::optional<Engine::Vec4>>();
  // Both buttons of the question run this. The area is shared between the copies of the callback
  // and is emptied after use, so a second run removes nothing.
  auto release = [self, area] {
    if (self && self->measure_ && *area) self->measure_->RemoveInterceptTransform(**area);
    area->reset();
  };
  QQuickItem* alert = Utilities::AlertUtil::CreatAlertWith(
      QString::fromUtf8(kSaveQuestion), QStringLiteral("确认"), QStringLiteral("取消"), Container(),
      [self, release] {
        release();
        if (self) self->SaveBoth();
      },
      release);
  if (alert && measure_ && sceneView_) {
    *area = ScreenRect(alert, sceneView_);
    // The rectangle is known only once the dialog exists, which is why the callbacks above get a
    // shared slot that is filled here.
    measure_->AddInterceptTransform(**area);
  }
}

// Runs the tissue save and the overlay upload side by side and reports once for both. Each side
// writes its result into the shared Run and calls finish, and whichever ends last shows the toast.
void ModelDisplay::SaveBoth() {
  struct Run {
    // The outer optional is empty while the save is running; the inner one is empty when there was
    // nothing to save.
    std::optional<std::optional<bool>> tissue;  // set once the tissue save ended
    std::optional<bool> overlays;
    bool overlaysDone = false;
    bool failed = false;
    bool notLoaded = false;
  };
  auto run = std::make_shared<Run>();
  QPointer<ModelDisplay> self(this);
  auto finish = [self, run] {
    // With no tissue edit, SaveTissueChange reports back before the upload has even begun; finish
    // then returns here and waits for overlaysDone.
    if (!self || !run->tissue || !run->overlaysDone) return;
    const auto toast =
        Component::CombineSaveResults(*run->tissue, run->overlays, run->failed, run->notLoaded);
    if (run->failed) Log::Debug("throw error");
    self->Toast(QString::fromStdString(toast.text),
                toast.kind == Component::SaveToastKind::Success ? int(ToastIconType::Success)
                                                                : int(ToastIconType::Error),
                nullptr);
    emit self->saved(QString::fromStdString(toast.text));
  };
  SaveTissueChange([run, finish](std::optional<bool> result, bool) {
    run->tissue = result;
    finish();
  });
  if (!tools_) {
    // Without tools there are no overlays to send, so that half counts as done and the tissue
    // result alone decides.
    run->overlaysDone = true;
    finish();
    return;
  }
  if (!tools_->Upload().CanUpload()) {
    // The study's overlays did not load: an upload would replace what the service holds.
    Log::Debug("ModelDisplay: overlays were not loaded, not uploaded");
    // The user is told about overlays that were not loaded only if there are measurements that now
    // go unsaved.
    run->notLoaded = measure_->HasChanged;
    run->overlaysDone = true;
    finish();
    return;
  }
  // Held in saving_, which the destructor drops, so an upload that ends late does not call into a
  // page that is gone.
  saving_.Add(tools_->Upload()
                  .UploadOverlayData(*measure_, Context()->Scheduler())
                  .Subscribe(
                      [run, finish](bool ok) {
                        run->overlays = ok;
                        run->overlaysDone = true;
                        finish();
                      },
                      [run, finish](std::exception_ptr) {
                        // An error ends this half as well; without overlaysDone the final toast
                        // would never appear.
                        run->failed = true;
                        run->overlaysDone = true;
                        finish();
                      }));
}

void ModelDisplay::SaveTissueChange(std::function<void(std::optional<bool>, bool)> done) {
  // Reports an empty result at once when nothing was edited, so that SaveBoth can tell this apart
  // from a save that failed.
  if (!list_ || !list_->TissueHasChange() || !model_) {
    done(std::nullopt, false);
    return;
  }
  const std::string userId = Text::OrEmpty(LoginStatusManager::Shared().CurrentLoginInfo().id);
  // The user's own opacity is saved, never a fade of the layer display.
  const DOs::TissueChange change =
      model_->BuildTissueChange(Text::OrEmpty(currentInfo_.arStudyGUID), userId,
                                &::Orvanta::Model::Tools::RankDisplay::UserAlpha);
  QPointer<ModelDisplay> self(this);
  saving_.Add(Define::ServicePostJson<Json::Value>(Define::NetworkLink::TissueChange(),
                                                   Json::ToJson(change), Context()->Scheduler())
                  .Subscribe([self, done](const Define::ObservableResponse<Json::Value>& r) {
                    if (!self) return;
                    if (r.code == 200) {
                      // Cleared only on code 200. After any other answer the edits still count as
                      // unsaved, so the user can save again and is asked before leaving.
                      if (self->list_) self->list_->SetTissueHasChange(false);
                      self->Toast(QStringLiteral("保存成功"), int(ToastIconType::Success), nullptr);
                      done(true, false);
                    } else {
                      done(false, false);
                    }
                  }));
}

// ---- full screen, reset ----

std::vector<Rx::Observable<RouteAction>> ModelDisplay::GenerateMutexRouteActions() {
  std::vector<Rx::Observable<RouteAction>> actions;
  QPointer<ModelDisplay> self(this);
  // A click is turned into an action and not carried out here, so the user of these streams
  // decides when it runs. A missing button adds no stream.
  if (QQuickItem* button = UI::FirstButton(FullScreenObject))
    actions.push_back(UI::Clicks(button).Map([self](const Rx::Unit&) -> RouteAction {
      return [self] {
        if (self) self->FullScreenClickAction();
      };
    }));
  if (QQuickItem* button = UI::FirstButton(RestorationObject))
    actions.push_back(UI::Clicks(button).Map([self](const Rx::Unit&) -> RouteAction {
      return [self] {
        if (self) self->RestorationClickAction();
      };
    }));
  return actions;
}

// Switches measuring off for 200 ms around a tap on the full screen or reset button, but only if
// it was on. A second call in that time returns at the first test, so the timer already set still
// switches it back on.
void ModelDisplay::PauseMeasure() {
  if (!measure_ || !measure_->ActiveSelf.Value()) return;
  measure_->SetActive(false);
  QPointer<ModelDisplay> self(this);
  rejectionEvent_.Set(Context()->Scheduler().Schedule(std::chrono::milliseconds(200), [self] {
    if (!self || !self->measure_) return;
    // The areas are renewed before measuring resumes, because full screen may have shown or hidden
    // controls during the pause.
    self->PlaceMeasureAreas();
    self->measure_->SetActive(true);
  }));
}

void ModelDisplay::FullScreenClickAction() {
  PauseMeasure();
  // Hides the navigation bar and the page's content, or brings them back; the button gets the
  // state as a property to change its look.
  fullScreen_ = !fullScreen_;
  if (NavigationBar()) NavigationBar()->setVisible(!fullScreen_);
  if (ContentObject) ContentObject->setVisible(!fullScreen_);
  if (FullScreenObject) FullScreenObject->setProperty("fullScreen", fullScreen_);
  if (manipulator_) {
    // The panels' areas block the manipulator only outside full screen. They are removed in both
    // cases and then added again if needed, so that none is registered twice.
    for (auto& area : areas_) manipulator_->RemoveInterceptTransform(area.get());
    if (!fullScreen_)
      for (auto& area : areas_) manipulator_->AddInterceptTransform(area.get());
  }
  emit fullScreenChanged();
}

void ModelDisplay::RestorationClickAction() {
  if (!model_) return;
  Engine::Node* group = model_->ModelGroup();
  // Undoes the user's moves, zoom and turns on the group alone. The objects inside keep the offset
  // from the centring, so position zero puts the model's middle at the origin again. With the clip
  // box selected the scale is 0.8 and not 1.
  group->SetLocalPosition(Engine::Vec3(0));
  group->SetLocalScale(Engine::Vec3(
      Tools() && Tools()->Selected() == ::Orvanta::Model::Tools::ToolBinding::kClipBox ? 0.8f
                                                                                       : 1.0f));
  group->SetLocalRotation(Engine::Quat(1, 0, 0, 0));
}

// ---- leaving ----

void ModelDisplay::Leave() {
  // Also stops a load that is still pending or running, so it can be called in any state of the
  // page.
  DestroyProgressDialog();
  disposable_.Set(Rx::Subscription());
  if (navigator()) navigator()->Pop(true, std::nullopt);
}

void ModelDisplay::ShowExitQuestion() {
  // An earlier question is closed first, so that pressing back twice leaves one dialog and not
  // two.
  if (exitAlert_) Utilities::AlertUtil::Destroy(exitAlert_);
  QPointer<ModelDisplay> self(this);
  exitAlert_ = Utilities::AlertUtil::CreatAlertWith(
      QString::fromUtf8(kExitQuestion), QStringLiteral("确定"), QStringLiteral("取消"), Container(),
      [self] {
        if (self) self->Leave();
      },
      {});
}

void ModelDisplay::LeftItemAction() {
  // Asks only if there is something to lose that could have been saved; a default study has no
  // save button and is left at once.
  if (!HasUnsavedChange() || currentInfo_.isdefault == 1) {
    Leave();
    return;
  }
  ShowExitQuestion();
}

void ModelDisplay::OnBackKey() {
  // The dialog also stays up after a failed load, so back leaves at once in that case too.
  if (progressObject_) {
    // Back during loading leaves at once.
    Leave();
    return;
  }
  LeftItemAction();
}

// ---- lifecycle ----

void ModelDisplay::OnPause() {
  // The whole model hangs on this one group, so a covered page hides it with a single switch.
  if (model_) model_->ModelGroup()->SetActive(false);
  BasePanel::OnPause();
}

void ModelDisplay::OnResume(const UI::ResumeValue& value) {
  BasePanel::OnResume(value);
  // Before the load has ended the group must stay hidden, or objects would show that are not yet
  // centred or in the camera's view.
  if (model_ && loaded_) model_->ModelGroup()->SetActive(true);
}

void ModelDisplay::OnDeinit(bool animated) {
  BasePanel::OnDeinit(animated);
  DestroyProgressDialog();
  // Puts back the colour BuildScene started with, whatever background the user chose.
  if (camera_) camera_->SetBackgroundColor(EngineColor(kLeftBackground));
}

}  // namespace Orvanta::Panel
