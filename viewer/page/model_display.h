/*
 * Declares the QML-registered panel that ties a 3D scene to the controls laid out around it. The
 * view template hands its items in through the MEMBER properties, while the scene, model, loader
 * and tools belong to the C++ object through unique_ptr. A load ends in LoadCompleted or
 * LoadFailed, and modelShown tells the outside that the picture is ready. A tap on the bottom bar
 * enters as an index through ReloadBottomContent, while panels are opened by label. Visual items
 * are held by QPointer, so a reader must allow for null both before an item exists and after it is
 * deleted.
 */
#pragma once
// The model display page (route key "ModelDisplay"): one study as a 3D model. A progress
// dialog while the study loads (from the cache or the service), the patient lines over
// the model, a bottom bar by study type (tissue list, lesion strip or prosthesis
// parameters, liver calculator), the palette and background chooser, the tool bar with one
// tool at a time, full screen, view reset, and a save of tissue edits and measurements.
// Leaving with unsaved edits asks first; the back key (Escape) does the same.
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "calc/page/liver_calculate_view.h"
#include "calc/page/orthopedics_info.h"
#include "core/rx/subscription.h"
#include "engine/math.h"
#include "engine/quick/scene_view.h"
#include "net/records/model_info.h"
#include "net/records/tissue_file_info.h"
#include "tools/page/tool_view.h"
#include "ui/nav/base_panel.h"
#include "viewer/page/back_setting_tool.h"
#include "viewer/page/mode_focus_content.h"
#include "viewer/page/organization_list.h"
#include "viewer/page/pallet_content.h"

namespace Orvanta::Engine {
// Pointers to these types are enough for the declarations below, so including this header does not
// pull in the engine's scene classes.
class Camera;
class MeshRenderer;
class Scene;
}  // namespace Orvanta::Engine

namespace Orvanta::Model::Tools {
class ToolBinding;
class ModelTools;
class ClipBox;
class ClipPlaneTool;
}  // namespace Orvanta::Model::Tools

namespace Orvanta::Panel {

class Measure;
class OverlayUpload;

namespace Component {
class ModelScene;
class StudyLoader;
class ModelManipulator;
class ItemScreenArea;
struct LoadedStudy;
}  // namespace Component

class ModelDisplay : public BasePanel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Orvanta::Engine::Quick::SceneView* sceneView MEMBER sceneView_ NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* userInfoText MEMBER UserInfoText NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* fullScreenObject MEMBER FullScreenObject NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* restorationObject MEMBER RestorationObject NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* bottomContent MEMBER BottomContent NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* contentObject MEMBER ContentObject NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* body MEMBER Body NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* panelArea MEMBER PanelArea NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* rankView MEMBER RankView NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* backTool MEMBER BackTool NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* toolBox MEMBER ToolBox NOTIFY partsChanged)
  Q_PROPERTY(::Orvanta::Model::Tools::ToolView* toolBoxView MEMBER ToolBoxView NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* rightBack MEMBER RightBack NOTIFY partsChanged)
  Q_PROPERTY(QString patientText READ PatientText NOTIFY patientTextChanged)
  Q_PROPERTY(double rankValue READ RankValue WRITE SetRankValue NOTIFY rankValueChanged)
  Q_PROPERTY(bool fullScreen READ FullScreen NOTIFY fullScreenChanged)

 public:
  static constexpr int kLiverStudy = 2;
  static constexpr int kOrthopaedicStudy = 5;
  // The literals hold UTF-8 text: convert them with QString::fromUtf8 or the QString constructor,
  // since a Latin-1 conversion would garble them. This one ends in a space, which keeps any text
  // appended to it apart.
  static constexpr const char* kProgressTitle = "模型加载 ";
  static constexpr const char* kExitQuestion = "当前模型编辑操作未保存，是否确定退出？";
  static constexpr const char* kSaveQuestion = "是否确认保存该模型？";
  static constexpr const char* kNetworkMessage = "当前网络不通畅,请检查你的网络";

  explicit ModelDisplay(QObject* parent = nullptr);
  // Has to be defined where Study, Scene, ModelScene, StudyLoader, ModelTools and ItemScreenArea
  // are complete types. The unique_ptr members delete them, and a defaulted destructor in this
  // header would not compile for files that see only the forward declarations.
  ~ModelDisplay() override;

  void OnStart(bool animated) override;
  void OnPause() override;
  void OnResume(const UI::ResumeValue& value) override;
  void OnDeinit(bool animated) override;
  std::vector<Rx::Observable<RouteAction>> GenerateMutexRouteActions() override;
  void LeftItemAction() override;
  void OnBackKey() override;

  // The bottom bar: tapping item i.
  Q_INVOKABLE void ReloadBottomContent(int index);
  Q_INVOKABLE void ClickBackTool();
  Q_INVOKABLE void ClickToolBox();
  // A finger went down outside the palette.
  Q_INVOKABLE void closePallet() { ShowPallet(false); }
  // Neither this nor the next two actions is Q_INVOKABLE or a slot, so QML cannot call them by
  // name; they have to be connected from C++.
  void FullScreenClickAction();
  void RestorationClickAction();
  // The save button: asks, then saves (nothing without a change).
  void SaveClick();

  // ---- state, for the app's tests ----
  bool Loaded() const { return loaded_; }
  QQuickItem* ProgressDialog() const { return progressObject_; }
  QString PatientText() const { return patientText_; }
  const DOs::ModelInfo& CurrentInfo() const { return currentInfo_; }
  QStringList BottomLabels() const;
  // Returns the live list, not a copy: do not keep iterators across a rebuild of the bar, and
  // check each entry for null.
  const std::vector<QPointer<QQuickItem>>& BottomItems() const { return bottomItemList_; }
  // Starts at -1, which is no valid position: with three items the usable indices are 0 to 2, so
  // test it before indexing BottomItems().
  int BottomSelectIndex() const { return bottomSelectIndex_; }
  QQuickItem* SaveButton() const { return saveButton_; }
  bool FullScreen() const { return fullScreen_; }
  bool HasUnsavedChange() const;
  Engine::Scene* Scene() const { return scene_.get(); }
  Engine::Camera* Camera() const { return camera_; }
  Component::ModelScene* Model() const { return model_.get(); }
  Component::OrganizationList* TissueList() const { return list_; }
  Component::PalletContent* Pallet() const { return pallet_; }
  Component::ModeFocusContent* Focus() const { return focus_; }
  Component::BackSettingTool* BackChooser() const { return backChooser_; }
  LiverCalculate::LiverCalculateView* LiverCalculator() const { return liver_; }
  Component::OrthopedicsInfo* Orthopedics() const { return ortho_; }
  Measure* MeasureTool() const { return measure_; }
  ::Orvanta::Model::Tools::ClipBox* ClipBoxTool() const;
  ::Orvanta::Model::Tools::ClipPlaneTool* ClipPlane() const;
  ::Orvanta::Model::Tools::ToolBinding* Tools() const;
  QQuickItem* OrganizationPanel() const { return listPanel_; }
  QQuickItem* FocusPanel() const { return focusPanel_; }
  QQuickItem* PalletPanel() const { return palletPanel_; }
  QQuickItem* BackChoosePanel() const { return backPanel_; }
  QQuickItem* LiverPanel() const;
  QQuickItem* OrthopedicsPanel() const;
  bool ToolBarShown() const;
  double RankValue() const;
  // QML bindings on rankValue refresh only when rankValueChanged is emitted, so a change made by
  // another route than this setter needs the signal too.
  void SetRankValue(double value);

  // The parts set in the view template.
  QPointer<Engine::Quick::SceneView> sceneView_;
  // Written directly by the MEMBER properties, with no setter to hook into. They share
  // partsChanged, so a handler cannot tell from the signal which part arrived and has to check the
  // ones it needs.
  QPointer<QQuickItem> UserInfoText, FullScreenObject, RestorationObject, BottomContent,
      ContentObject, Body, PanelArea, RankView, BackTool, ToolBox, RightBack;
  QPointer<::Orvanta::Model::Tools::ToolView> ToolBoxView;

 signals:
  void partsChanged();
  void patientTextChanged();
  void rankValueChanged();
  void fullScreenChanged();
  // The model is on screen (load completed, tools bound).
  void modelShown();
  // A save ended; the combined toast's text.
  void saved(const QString& text);

 private:
  void BuildScene();
  void BuildPanels();
  void ShowProgressDialog();
  void DestroyProgressDialog();
  void StartLoad();
  // The pointer can carry an exception of any type; its message is reached only by rethrowing it
  // and catching it again.
  void LoadFailed(const std::exception_ptr& error);
  void LoadUserInfo(const DOs::TissueFileInfo& record);
  void LoadCompleted(const Component::LoadedStudy& loaded);
  void BuildBottomContent();
  // The wanted state is passed in rather than toggled, so repeating a call asks for the same
  // result.
  void SelectBottomItem(int index, bool selected);
  // Keyed by label because the bar's content depends on the study type, so a position alone does
  // not identify a panel.
  void OpenPanel(const QString& label, bool open);
  // closePallet passes false without looking at palletShown_, so false can arrive while the
  // palette is already hidden.
  void ShowPallet(bool show);
  void ChooseColor(const QColor& color);
  void SetTheme(const QString& textColor);
  void AddSaveButton();
  void SaveBoth();
  // The first argument of done has three states: empty, false and true. Testing the optional
  // itself is not enough, since one that holds false still counts as true in a condition; check
  // for a value, then read it.
  void SaveTissueChange(std::function<void(std::optional<bool>, bool)> done);
  void BindToolBoxBinder();
  void PlaceMeasureAreas();
  void PauseMeasure();
  void Leave();
  void ShowExitQuestion();
  void LayOut();
  QQuickItem* Container() const;
  void Toast(const QString& text, int kind, QQuickItem* under);

  struct Study;
  std::unique_ptr<Study> study_;
  // Members are destroyed in reverse order of declaration, so the tools, loader and model go
  // before the scene. Keep that order when adding fields.
  std::unique_ptr<Engine::Scene> scene_;
  Engine::Camera* camera_ = nullptr;
  std::unique_ptr<Component::ModelScene> model_;
  std::unique_ptr<Component::StudyLoader> loader_;
  std::unique_ptr<::Orvanta::Model::Tools::ModelTools> tools_;
  // Plain pointers, unlike the QPointer fields: they do not turn null when the object is deleted,
  // so they must be reset by hand.
  Component::ModelManipulator* manipulator_ = nullptr;
  Measure* measure_ = nullptr;
  std::vector<std::unique_ptr<Component::ItemScreenArea>> areas_;
  std::vector<Engine::Vec4> measureAreas_;

  DOs::ModelInfo currentInfo_;
  bool hasInfo_ = false;
  bool loaded_ = false;
  bool fullScreen_ = false;
  QString patientText_;
  std::vector<DOs::TissueFileDescriptor> focusList_;
  QPointer<QQuickItem> progressObject_;
  QPointer<QQuickItem> exitAlert_;
  QPointer<QQuickItem> saveButton_;
  QPointer<QQuickItem> listPanel_, focusPanel_, palletPanel_, backPanel_, catcher_;
  QPointer<Component::OrganizationList> list_;
  QPointer<Component::PalletContent> pallet_;
  QPointer<Component::ModeFocusContent> focus_;
  QPointer<Component::BackSettingTool> backChooser_;
  QPointer<LiverCalculate::LiverCalculateView> liver_;
  QPointer<Component::OrthopedicsInfo> ortho_;
  QStringList bottomTextList_, bottomImgList_;
  // A deleted item leaves a null entry and does not shrink the list: if the second of three goes,
  // the size stays 3 and index 1 reads null, so the other indices still hold.
  std::vector<QPointer<QQuickItem>> bottomItemList_;
  int bottomSelectIndex_ = -1;
  bool palletShown_ = false;
  // By Rx convention a serial subscription holds one at a time and ends the old one when replaced,
  // while a composite gathers several. Declared last, these four are destroyed first, while the
  // scene, model and tools still exist.
  Rx::SerialSubscription disposable_;
  Rx::SerialSubscription rejectionEvent_;
  Rx::CompositeSubscription saving_;
  Rx::CompositeSubscription watches_;
};

}  // namespace Orvanta::Panel
