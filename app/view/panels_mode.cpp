/*
 * Signs in, loads one study and shows its model in a window with panels laid over it.
 * RunPanelsMode opens a PanelsSession, which owns the scene, camera and scheduler, then builds a
 * PanelsWindow on it and enters the event loop. Taps on the bar reach SelectTab through a bridge
 * object, and the tissue list opens the palette, whose chosen colour comes back through
 * ChooseColor. The selected tab decides which panel shows, and the palette hides the bar and list
 * for as long as it is open. The window borrows from the session and adds a component to its
 * scene, so the session must outlive it.
 */
#include "app/view/panels_mode.h"

#include "app/view/study_session.h"
#include "app/view/view_window.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <random>

#include "engine/random.h"
#include "ui/alerts/toast_util.h"
#include "ui/nav/ui_context.h"
#include "ui/qml_types.h"
#include "viewer/page/back_setting_tool.h"
#include "viewer/page/item_screen_area.h"
#include "viewer/page/mode_focus_content.h"
#include "viewer/page/model_panels.h"
#include "viewer/page/organization_list.h"
#include "viewer/page/pallet_content.h"
#include "viewer/page/viewer_qml.h"
#include "viewer/touch_gesture_generator.h"

namespace Orvanta::App::View {

using Panel::Component::ModelScene;

namespace {

// The bottom bar of the demo host: "组织列表", "病灶信息", "背景".
constexpr const char* kBarQml = R"(
import QtQuick
import Orvanta.UI
Item {
    id: bar
    signal itemTapped(int index)
    property int selected: -1
    width: 750
    height: 120
    Rectangle { anchors.fill: parent; color: "#1E2229" }
    Row {
        anchors.fill: parent
        Repeater {
            model: [["tabOrganization", "组织列表"], ["tabFocus", "病灶信息"], ["tabBackground", "背景"]]
            Item {
                id: tab
                required property var modelData
                required property int index
                objectName: modelData[0]
                width: bar.width / 3
                height: bar.height
                Text {
                    anchors.centerIn: parent
                    text: tab.modelData[1]
                    font.family: "Arial"
                    font.pixelSize: 30
                    color: bar.selected === tab.index ? "#69D8C6" : "#FFFFFF"
                    opacity: bar.selected === tab.index ? 1 : 0.6
                }
                TapHandler {
                    gesturePolicy: TapHandler.ReleaseWithinBounds
                    onTapped: bar.itemTapped(tab.index)
                }
            }
        }
    }
}
)";

// A finger-down outside the palette while it is shown closes it.
constexpr const char* kCatcherQml = R"(
import QtQuick
Item {
    signal pressedOutside()
    TapHandler { onPressedChanged: if (pressed) parent.pressedOutside() }
}
)";

// The constructor looks up "sceneView" and "canvas" by these object names, so they must match
// there. In a 390 x 844 window the column formula gives 575, so the window's own 390 is used; at
// 844 x 390 it gives about 266, which leaves the left side free for the model.
constexpr const char* kWindowQml = R"(
import QtQuick
import QtQuick.Window
import Orvanta.UI
import Orvanta.Engine.Quick
Window {
    title: "orvanta-view"
    visible: true
    color: "#101317"
    SceneView { objectName: "sceneView"; anchors.fill: parent }
    // A phone-shaped column: the whole width in portrait, the right side in landscape.
    Item {
        anchors.right: parent.right
        width: Math.min(parent.width, parent.height * 750 / 1100)
        height: parent.height
        DesignCanvas { objectName: "canvas" }
    }
}
)";

}  // namespace

// Defined here so that the header does not need StudySession. Open hands out a PanelsSession only
// after Load has succeeded, which is what lets the accessors below dereference without checks.
struct PanelsSession::State {
  std::unique_ptr<StudySession> session;
};

PanelsSession::PanelsSession(std::unique_ptr<State> state) : state_(std::move(state)) {}
PanelsSession::~PanelsSession() = default;
// This and the accessors below return references into the study session, so they are valid only
// while the PanelsSession lives.
Engine::Scene& PanelsSession::Scene() {
  return state_->session->View().scene;
}
Engine::Camera& PanelsSession::Camera() {
  return *state_->session->View().camera;
}
ModelScene& PanelsSession::Model() {
  return state_->session->View().model;
}
const DOs::TissueFileInfo& PanelsSession::Record() const {
  return state_->session->Loaded().record;
}
Platform::QtScheduler& PanelsSession::Scheduler() {
  return state_->session->Services().scheduler;
}
Platform::ScreenMetrics PanelsSession::ScreenMetrics() const {
  return state_->session->Services().screen.Metrics();
}

std::vector<DOs::TissueFileDescriptor> PanelsSession::Lesions() const {
  return Panel::Component::LesionDescriptors(state_->session->Loaded().record);
}

// Both failures end in null with the text already in error. The exit code that SignIn fills in is
// not passed on, so a caller sees one kind of failure.
std::unique_ptr<PanelsSession> PanelsSession::Open(const ViewOptions& options, std::string* error) {
  int code = 1;
  auto state = std::make_unique<State>();
  state->session = StudySession::SignIn(options, error, &code);
  if (!state->session || !state->session->Load(options, error)) return nullptr;
  ViewScene& view = state->session->View();
  // Centres the model and fits the camera for the window's aspect ratio. The casts matter: 390 /
  // 844 in integers would be 0 instead of about 0.46.
  view.model.Complete(*view.camera,
                      static_cast<float>(options.width) / static_cast<float>(options.height));
  return std::make_unique<PanelsSession>(std::move(state));
}

// Builds in dependency order: QML types, engine, window, panels, callbacks, then the content taken
// from the session. Layout and the callbacks use the panel pointers unchecked, so they come after
// the check that each panel exists.
PanelsWindow::PanelsWindow(PanelsSession& session, int width, int height) : session_(session) {
  using namespace Panel::Component;
  UI::InstallUi(session.ScreenMetrics());
  // Must come before the window component is created, because its QML imports Orvanta.Engine.Quick
  // and uses SceneView.
  Engine::Quick::RegisterQmlTypes();
  RegisterViewerQmlTypes();
  engine_ = std::make_unique<QQmlEngine>();
  context_ = std::make_unique<UI::UiContext>(*engine_, session.Scheduler());
  QQmlComponent main(engine_.get());
  main.setData(kWindowQml, QUrl(QStringLiteral("qrc:/Orvanta/View/Panels.qml")));
  // Null both when the QML fails to compile and when its root is not a window; either way the
  // throw below carries the component's error text.
  window_ = qobject_cast<QQuickWindow*>(main.create());
  if (!window_)
    throw std::runtime_error("the window could not be made: " + main.errorString().toStdString());
  window_->resize(width, height);
  view_ = window_->findChild<Engine::Quick::SceneView*>(QStringLiteral("sceneView"));
  canvas_ = window_->findChild<QQuickItem*>(QStringLiteral("canvas"));
  view_->DriveFrames(&session.Scheduler());
  view_->SetScene(&session.Scene());

  // Siblings of equal z stack in order of creation. The catcher therefore lies over the list,
  // focus and background panels but under the palette made after it.
  listPanel_ =
      context_->Instantiate(QStringLiteral("Prefab/Components/OrganizationContent"), canvas_);
  focusPanel_ = context_->Instantiate(QStringLiteral("Prefab/Components/FocusContent"), canvas_);
  backPanel_ = context_->Instantiate(QStringLiteral("Prefab/Components/BackSettingTool"), canvas_);
  QQmlComponent catcher(engine_.get());
  catcher.setData(kCatcherQml, QUrl(QStringLiteral("qrc:/Orvanta/View/Catcher.qml")));
  catcher_ = context_->Instantiate(&catcher, canvas_);
  palletPanel_ = context_->Instantiate(QStringLiteral("Prefab/Components/PalletContent"), canvas_);
  QQmlComponent bar(engine_.get());
  bar.setData(kBarQml, QUrl(QStringLiteral("qrc:/Orvanta/View/Bar.qml")));
  bar_ = context_->Instantiate(&bar, canvas_);
  if (!listPanel_ || !focusPanel_ || !backPanel_ || !catcher_ || !palletPanel_ || !bar_)
    throw std::runtime_error("a panel template could not be made");
  // Three parts are found by object name inside their panels. The background tool is the root item
  // of its panel, so a cast is enough.
  list_ = listPanel_->findChild<OrganizationList*>(QStringLiteral("organizationList"));
  focus_ = focusPanel_->findChild<ModeFocusContent*>(QStringLiteral("focusContent"));
  pallet_ = palletPanel_->findChild<PalletContent*>(QStringLiteral("pallet"));
  backTool_ = qobject_cast<BackSettingTool*>(backPanel_);
  Layout();
  // With canvas_ as context object, the connections end when the canvas is destroyed, so the
  // captured this is not used after that.
  QObject::connect(canvas_, &QQuickItem::heightChanged, canvas_, [this] { Layout(); });
  QObject::connect(palletPanel_, &QQuickItem::heightChanged, canvas_, [this] { Layout(); });

  list_->showPallet = [this](bool show) { ShowPallet(show); };
  pallet_->ChooseColor = [this](const QColor& c) { ChooseColor(c); };
  backTool_->SetCamera(&session.Camera());
  bridge_ = std::make_unique<PanelsBridge>();
  bridge_->tab = [this](int index) { SelectTab(static_cast<Tab>(index)); };
  bridge_->outside = [this] { ShowPallet(false); };
  // The signals are declared in QML and have no C++ member to point to, so they are connected by
  // signature text to the bridge's slots.
  QObject::connect(bar_, SIGNAL(itemTapped(int)), bridge_.get(), SLOT(OnTab(int)));
  QObject::connect(catcher_, SIGNAL(pressedOutside()), bridge_.get(), SLOT(OnOutside()));

  list_->CreateCells(session.Model().TissueControllers());
  std::random_device seed;
  Engine::Random random(seed());
  focus_->SetFocusItemWith(session.Lesions(), random);

  // The component lives on the session's model group, not in the window, so the destructor has to
  // take it off again.
  manipulator_ = session.Model().ModelGroup()->AddComponent<ModelManipulator>();
  for (QQuickItem* panel : {bar_.data(), listPanel_.data(), focusPanel_.data(), backPanel_.data(),
                            palletPanel_.data()}) {
    // areas_ owns the areas and the manipulator gets plain pointers to them. They keep drags that
    // start on a panel from turning the model.
    areas_.push_back(std::make_unique<ItemScreenArea>(panel, view_));
    manipulator_->AddInterceptTransform(areas_.back().get());
  }
  Holo::Utils::TouchGestureGenerator::Instance().Load(session.Scene());
  ShowPallet(false);
  // tab_ is already None, so this takes the deselect branch and still yields None. The call is
  // needed to hide the three panels and to set the bar's selection to -1.
  SelectTab(Tab::None);
}

PanelsWindow::~PanelsWindow() {
  // The manipulator goes with the window that added it (its areas are the window's).
  if (manipulator_ && !manipulator_->IsDestroyed()) {
    // Drops the pointers into areas_ before those areas are freed with the window.
    manipulator_->RemoveAllInterceptTransforms();
    manipulator_->Destroy();
  }
  // The scene belongs to the session and can be shown by a later window, so the view lets go of it
  // before it is deleted.
  if (view_) view_->SetScene(nullptr);
  // Deleted here, before the members are destroyed, so that the QML items go while their engine
  // still exists.
  delete window_.data();
}

// Places everything from the bottom up, so the bar comes first and the catcher last. On a canvas
// 1000 high the 120-high bar lies at y 880 and a 300-high list at 580. The palette takes the very
// bottom, where the hidden bar was, and the catcher covers everything above it.
void PanelsWindow::Layout() {
  const double h = canvas_->height();
  bar_->setY(h - bar_->height());
  listPanel_->setY(bar_->y() - listPanel_->height());
  focusPanel_->setY(bar_->y() - focusPanel_->height());
  palletPanel_->setY(h - palletPanel_->height());
  backPanel_->setPosition(QPointF(canvas_->width() - backPanel_->width() - 24, 24));
  catcher_->setSize(QSizeF(canvas_->width(), palletPanel_->y()));
}

// Switches the visible panel, or closes it when its own tab is tapped again.
void PanelsWindow::SelectTab(Tab tab) {
  if (tab == tab_) tab = Tab::None;  // tapping the selected item deselects it
  // Returns before tab_ changes, so with no lesions the panel shown so far stays and only the
  // toast appears.
  if (tab == Tab::Focus && focus_->Count() == 0) {
    Utilities::ToastUtil::AddToastWith(QStringLiteral("暂无病灶"),
                                       Utilities::ToastIconType::Warnning, canvas_, 2);
    return;
  }
  // Runs while tab_ still holds the old tab. Choosing the list again was turned into None above,
  // so this is always a departure from the list.
  if (tab_ == Tab::Organization) list_->ResetTissueState();
  tab_ = tab;
  listPanel_->setVisible(tab == Tab::Organization);
  focusPanel_->setVisible(tab == Tab::Focus);
  backPanel_->setVisible(tab == Tab::Background);
  bar_->setProperty("selected", static_cast<int>(tab));
}

// Leaves tab_ alone, so closing the palette brings the list back exactly when its tab is still the
// selected one.
void PanelsWindow::ShowPallet(bool show) {
  palletPanel_->setVisible(show);
  catcher_->setVisible(show);
  bar_->setVisible(!show);
  listPanel_->setVisible(!show && tab_ == Tab::Organization);
}

// Recolours the tissue whose edit area is open in the list. The lesion strip is passed along so
// that the marker of a matching card can follow.
void PanelsWindow::ChooseColor(const QColor& color) {
  ShowPallet(false);
  Panel::Component::RecolourOpenTissue(*list_, focus_, color);
}

// Returns 1 when the session cannot be opened, otherwise the event loop's result. The window is
// declared after the session and so is destroyed before it.
int RunPanelsMode(const ViewOptions& options) {
  std::string error;
  auto session = PanelsSession::Open(options, &error);
  if (!session) {
    std::fprintf(stderr, "orvanta-view: %s\n", error.c_str());
    return 1;
  }
  std::printf("built %zu objects, %zu lesions\n", session->Model().ObjectCount(),
              session->Lesions().size());
  // The event loop may run for long, and a piped stdout would hold the line back until exit.
  std::fflush(stdout);
  PanelsWindow window(*session, options.width, options.height);
  window.SelectTab(PanelsWindow::Tab::Organization);
  if (options.screenshot)
    SaveScreenshotOnceShown(*window.Window(), *window.View(), *options.screenshot,
                            session->Model().ObjectCount());
  return QCoreApplication::exec();
}

}  // namespace Orvanta::App::View
