/*
 * Runs the window in which an opened study is worked on with the model tools. ShowTools builds the
 * scene parts, the tools, the controller and the QML in that order, then stays in the event loop
 * until the application quits. State passes between the tools and the markup through one
 * ToolsController, and a click on the save button comes back through its onSave. Items are found
 * by objectName, and their rectangles are converted to engine pixels for the measuring tool and
 * the delete zone. Subscriptions and bindings are taken down while the window still exists.
 */
#include "app/view/tools_mode.h"

#include <QCoreApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "app/view/study_mode.h"
#include "app/view/view_window.h"
#include "core/log/log.h"
#include "engine/camera.h"
#include "engine/quick/scene_view.h"
#include "engine/quick/view/view_manipulator.h"
#include "engine/scene.h"
#include "engine/selection.h"
#include "engine/touch.h"
#include "platform/qt/qt_scheduler.h"
#include "tools/measure.h"
#include "tools/page/model_tools.h"
#include "tools/page/tool_binding.h"
#include "tools/page/tool_view.h"
#include "tools/rank_display.h"
#include "viewer/model_scene.h"
#include "viewer/study_loader.h"

namespace Orvanta::App::View {

// What the window's QML binds to: the slider, the delete zone, the save button.
class ToolsController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool sliderVisible READ SliderVisible NOTIFY sliderVisibleChanged)
  Q_PROPERTY(double sliderValue READ SliderValue WRITE SetSliderValue NOTIFY sliderValueChanged)
  Q_PROPERTY(bool deleteZoneShown READ DeleteZoneShown NOTIFY deleteZoneChanged)
  Q_PROPERTY(QColor deleteZoneColor READ DeleteZoneColor NOTIFY deleteZoneChanged)
  Q_PROPERTY(QString status READ Status NOTIFY statusChanged)

 public:
  // Keeps a reference only, so the slider must outlive the controller. ShowTools declares the
  // tools before the controller, and locals are destroyed in reverse order.
  explicit ToolsController(Model::Tools::RankSlider& slider) : slider_(slider) {}
  // Assigned after construction, because the save action itself refers to the controller.
  std::function<void()> onSave;

  bool SliderVisible() const { return sliderVisible_; }
  void SetSliderVisible(bool v) {
    // An unchanged value emits nothing, so the QML bindings are not evaluated again for it.
    if (v == sliderVisible_) return;
    sliderVisible_ = v;
    emit sliderVisibleChanged();
  }
  double SliderValue() const { return static_cast<double>(slider_.Value()); }
  void SetSliderValue(double v) {
    // Compared as floats, the precision SetValue is given: 0.1 from QML becomes 0.1f and matches
    // when it is written a second time. As doubles, 0.1 and 0.1f differ, and the signal would go
    // out again.
    if (static_cast<float>(v) == slider_.Value()) return;
    slider_.SetValue(static_cast<float>(v));
    emit sliderValueChanged();
  }
  bool DeleteZoneShown() const { return zoneShown_; }
  QColor DeleteZoneColor() const { return zoneColor_; }
  void SetDeleteZone(bool shown, const Engine::Color& c) {
    // Both fields are written before the signal, because the two zone properties share it and QML
    // reads them when it fires.
    zoneShown_ = shown;
    zoneColor_ = QColor::fromRgbF(c.r, c.g, c.b, c.a);
    emit deleteZoneChanged();
  }
  QString Status() const { return status_; }
  void SetStatus(const QString& s) {
    status_ = s;
    emit statusChanged();
  }
  Q_INVOKABLE void save() {
    // Calling an empty std::function throws, so without a handler the click does nothing.
    if (onSave) onSave();
  }

 signals:
  void sliderVisibleChanged();
  void sliderValueChanged();
  void deleteZoneChanged();
  void statusChanged();

 private:
  Model::Tools::RankSlider& slider_;
  bool sliderVisible_ = false;
  bool zoneShown_ = false;
  QColor zoneColor_ = Qt::white;
  QString status_;
};

namespace {

using namespace Orvanta::Model::Tools;
using Panel::DistanceMeasurement;
using Panel::HoverRenderColor;
using Panel::Measure;

// The C++ side looks up sceneView, toolView, saveButton, rankSlider and deleteZone by objectName,
// so a renamed item must be renamed there too. Sizes are given for a window 750 wide and scaled by
// `unit`: at the default width of 390 the unit is 0.52, which makes the 150 x 72 save button 78 x
// 37.44 pixels.
constexpr const char* kToolsQml = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Orvanta.Engine.Quick
import Orvanta.UI
import Orvanta.Tools

Window {
    id: window
    title: "orvanta-view"
    visible: true
    color: "#101317"
    readonly property real unit: width / 750
    SceneView {
        objectName: "sceneView"
        anchors.fill: parent
    }
    AbstractButton {
        objectName: "saveButton"
        anchors { top: parent.top; right: parent.right; margins: 24 * window.unit }
        width: 150 * window.unit
        height: 72 * window.unit
        onClicked: controller.save()
        Rectangle { anchors.fill: parent; radius: 12 * window.unit; color: "#04856F" }
        Text {
            anchors.centerIn: parent
            text: "保存"
            color: "white"
            font.family: "Arial"
            font.pixelSize: 30 * window.unit
        }
    }
    Text {
        objectName: "status"
        anchors { top: parent.top; left: parent.left; margins: 36 * window.unit }
        text: controller.status
        color: "#C9D3E6"
        font.family: "Arial"
        font.pixelSize: 28 * window.unit
    }
    Item {
        objectName: "deleteZone"
        visible: controller.deleteZoneShown
        anchors { top: parent.top; horizontalCenter: parent.horizontalCenter }
        anchors.topMargin: 120 * window.unit
        width: 260 * window.unit
        height: 160 * window.unit
        Rectangle {
            anchors.fill: parent
            radius: 16 * window.unit
            color: "#1E2229"
            opacity: 0.8
            border.color: controller.deleteZoneColor
            border.width: 2
        }
        SpriteImage {
            source: "Sprite/measure_delete"
            color: controller.deleteZoneColor
            width: 64 * window.unit
            height: width
            anchors.horizontalCenter: parent.horizontalCenter
            y: 20 * window.unit
        }
        Text {
            text: "拖到此处删除"
            color: controller.deleteZoneColor
            font.family: "Arial"
            font.pixelSize: 26 * window.unit
            anchors.horizontalCenter: parent.horizontalCenter
            y: 100 * window.unit
        }
    }
    Slider {
        objectName: "rankSlider"
        visible: controller.sliderVisible
        anchors { bottom: toolView.top; left: parent.left; right: parent.right }
        anchors.margins: 40 * window.unit
        height: 80 * window.unit
        from: 0
        to: 1
        value: controller.sliderValue
        onMoved: controller.sliderValue = value
    }
    ToolView {
        id: toolView
        objectName: "toolView"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        anchors.margins: 20 * window.unit
        height: 168 * window.unit
        toolScroll: scroll
        RoundRectGraphic {
            anchors.fill: parent
            color: Qt.rgba(0x1E / 255, 0x22 / 255, 0x29 / 255, 0.6)
            lineWidth: 2
            lineColor: "#323843"
            cornerArea: 8
        }
        Flickable {
            id: scroll
            anchors.fill: parent
            flickableDirection: Flickable.HorizontalFlick
            clip: true
        }
    }
}
)";

// Keeps the model still while a finger holds a face, a handle, a sphere or a line.
class ManipulatorGate : public Engine::Component {
 public:
  // The manipulator is not owned; it sits on the model group, while this gate has a node of its
  // own.
  explicit ManipulatorGate(Engine::Component* manipulator) : manipulator_(manipulator) {}

 protected:
  void OnUpdate(double) override {
    // Set anew on every update instead of on select and release events, so no release can be
    // missed: with one thing selected the manipulator is off, and it comes back on the first
    // update that finds the count at 0.
    manipulator_->SetEnabled(GetScene().GetTouch().SelectedCount() == 0);
  }

 private:
  Engine::Component* manipulator_;
};

// An item's rectangle in engine screen pixels (origin bottom left).
Engine::Vec4 ScreenRect(const QQuickItem* item, float windowHeight) {
  // Qt measures y downwards from the top, the engine upwards from the bottom, so the item's lower
  // edge becomes the rectangle's y. In a window 844 high, an item at (20, 100) of 60 x 50 gives
  // 844 - 150 = 694, hence {20, 694, 60, 50}.
  const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  return {static_cast<float>(r.x()), windowHeight - static_cast<float>(r.y() + r.height()),
          static_cast<float>(r.width()), static_cast<float>(r.height())};
}

// Returns 1 when the QML does not load or lacks its view or tool bar, otherwise the exit code of
// the event loop. The study belongs to the caller; the controller, the tools and the QML engine
// live for this call only.
int ShowTools(OpenedStudy& study, const ViewOptions& options) {
  Engine::Scene& scene = study.scene;
  Panel::Component::ModelScene& model = study.model;
  // Both registrations must precede loadData, since the markup imports the modules and would not
  // load without its types.
  RegisterToolQmlTypes();
  Engine::Quick::RegisterQmlTypes();

  // Finger selection as the model page sets it up, and the viewer's turn / zoom / pan,
  // held still while a finger holds a tool's part.
  Engine::SelectByFinger::Options selecting;
  selecting.selectOnFingerDown = true;
  selecting.deselectWithFingers = true;
  scene.CreateNode("SelectByFinger")->AddComponent<Engine::SelectByFinger>(selecting);
  Engine::Node* gateNode = scene.CreateNode("ManipulatorGate");
  // The size passed on stays above zero even for bounds without extent: extents of (3, 4, 0) give
  // 5, extents of zero give 0.0001.
  auto* manipulator = model.ModelGroup()->AddComponent<Engine::Quick::View::ViewManipulator>(
      &study.camera, std::max(glm::length(study.bounds.extents), 1e-4f));
  gateNode->AddComponent<ManipulatorGate>(manipulator);

  std::vector<Engine::MeshRenderer*> renderers;
  // Tissues without a renderer are left out, so the list handed to the tools holds no null
  // pointer.
  for (auto* c : model.TissueControllers())
    if (c->meshRenderer()) renderers.push_back(c->meshRenderer());
  // The list may be absent, which is different from being empty, so it is tested before the loop
  // and passed to the tools as it is.
  const auto& overlays = study.loaded.overlays;
  if (overlays.overlays)
    for (const auto& o : *overlays.overlays) {
      Log::Debug("图元数据:" + o.ToString());
      for (const auto& p : o.points) Log::Debug("图元坐标数据:" + p.ToString());
    }
  // The renderer list is moved in and must not be used after this.
  ModelTools tools(
      *model.ModelGroup(), *model.TissueGroup(),
      ModelTools::Study{study.arStudyGUID, overlays.code, overlays.overlays, std::move(renderers)});
  Measure* measure = tools.MeasureTool();
  auto* zone = scene.CreateNode("DeleteZone")->AddComponent<HoverRenderColor>();

  ToolsController controller(tools.Slider());
  auto zoneWatch = Rx::CompositeSubscription();
  // Reads both the visibility and the colour afresh, so either subscription below can call it and
  // ignore the value it was sent.
  auto showZone = [&] { controller.SetDeleteZone(zone->Shown.Value(), zone->CurrentColor()); };
  zoneWatch.Add(zone->Shown.Subscribe([&](bool) { showZone(); }));
  zoneWatch.Add(zone->IsHoverOn.Subscribe([&](bool) { showZone(); }));

  // Saved measurements, then saving them back.
  std::printf("measurements loaded: %zu\n", measure->Measurements().size());
  // One line per completed measurement, for people and scripts.
  auto measured = measure->OnAddedPoint.Connect([&](Panel::MeasurePoint& point) {
    // Only the closing point completes a measurement; other points print nothing.
    if (point.Type != Panel::MeasurePosintType::End) return;
    // A zero timer runs once control is back in the event loop, so the code that raised this
    // signal has finished before the list and the label are read.
    QTimer::singleShot(0, [&] {
      // The list can have been emptied between the signal and the timer.
      if (measure->Measurements().empty()) return;
      const DistanceMeasurement* m = measure->Measurements().back();
      // Without a label mesh the world origin is projected instead, so the line always has a
      // position.
      const Engine::Vec3 at = study.camera.WorldToScreenPoint(
          m->measureTextMesh ? m->measureTextMesh->GetNode().Position() : Engine::Vec3(0));
      std::printf("measured %s (label at %.0f, %.0f)\n", m->Label().c_str(),
                  static_cast<double>(at.x), static_cast<double>(at.y));
      // Output to a pipe is buffered in blocks; the flush lets a script see the line at once.
      std::fflush(stdout);
    });
  });
  std::fflush(stdout);
  // Declared outside the handler so that the subscription lasts beyond the click that starts it.
  Rx::Subscription saving;
  controller.onSave = [&] {
    // Counted at the click and captured by value, so the report names the number at the start of
    // the upload even if points are added meanwhile.
    const size_t count = measure->Measurements().size();
    // Drops the result of a save still under way, so the status shows the outcome of the latest
    // click only.
    saving.Unsubscribe();
    saving =
        tools.Upload()
            .UploadOverlayData(*measure, study.scheduler)
            .Subscribe(
                [&controller, count](bool ok) {
                  controller.SetStatus(ok ? QStringLiteral("保存成功")
                                          : QStringLiteral("保存失败"));
                  std::printf("overlays saved: %s, %zu measurements\n", ok ? "yes" : "no", count);
                  std::fflush(stdout);
                },
                [&controller](std::exception_ptr e) {
                  // The general failure text stands unless the exception is recognised. Rethrowing
                  // is the way to learn the type behind an exception_ptr, and only
                  // OverlaysNotLoaded gets a text of its own: the measurements could not be
                  // loaded, so nothing was uploaded.
                  QString text = QStringLiteral("保存失败");
                  try {
                    std::rethrow_exception(e);
                  } catch (const Panel::OverlaysNotLoaded&) {
                    text = QStringLiteral("保存失败: 测量数据未能加载, 未上传");
                  } catch (...) {
                  }
                  controller.SetStatus(text);
                  // The temporary byte array lives until the end of this statement, so its pointer
                  // is valid for the whole call.
                  std::printf("overlays saved: no (%s)\n", text.toUtf8().constData());
                  std::fflush(stdout);
                });
  };

  // Declared after the controller and therefore destroyed before it, so no QML binding outlives
  // the object it reads.
  QQmlApplicationEngine engine;
  // Must come before loadData, because the bindings look up `controller` as soon as the items are
  // created.
  engine.rootContext()->setContextProperty(QStringLiteral("controller"), &controller);
  engine.loadData(kToolsQml);
  // A failed load shows as an empty root list, not as an exception.
  if (engine.rootObjects().isEmpty()) return 1;
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  auto* view = window ? window->findChild<Engine::Quick::SceneView*>("sceneView") : nullptr;
  auto* bar = window ? window->findChild<ToolView*>("toolView") : nullptr;
  if (!view || !bar) return 1;
  // The markup sets no window size; this width also fixes `unit`, and with it the size of the
  // other items.
  window->resize(options.width, options.height);
  view->DriveFrames(&study.scheduler);
  view->SetScene(&scene);

  tools.BindTo(*bar, study.loaded.record.studyType, [&](ToolBinding& binding) {
    binding.onSliderShown = [&controller](bool shown) { controller.SetSliderVisible(shown); };
    // The index relies on ParseViewOptions, which accepts 0 to 3 only.
    if (options.tool) bar->Binders()[*options.tool]->SetSelected(true);
  });
  // Taps on the bar, the save button and the slider never place points; the delete zone
  // is where the panel shows it.
  auto placeAreas = [&] {
    // Read on each call, since the flip to a bottom origin depends on the current height.
    const float h = static_cast<float>(window->height());
    for (const char* name : {"toolView", "saveButton", "rankSlider"})
      if (auto* item = window->findChild<QQuickItem*>(name))
        measure->AddInterceptTransform(ScreenRect(item, h));
    if (auto* item = window->findChild<QQuickItem*>("deleteZone"))
      zone->SetScreenRect(ScreenRect(item, h));
  };
  // A new layout moves the items, so the areas are placed again each time; the direct call below
  // covers the layout that already exists.
  QObject::connect(bar, &ToolView::laidOut, bar, placeAreas);
  placeAreas();

  // Some frames after the models are on screen, so the plane's first pose (0.2 s later)
  // and the labels are in.
  if (options.screenshot)
    SaveScreenshotOnceShown(*window, *view, *options.screenshot, model.ObjectCount(), 30);
  const int rc = QCoreApplication::exec();
  // The handlers refer to locals of this function, so they are disconnected before it returns. The
  // tools then let go of the bar and the view of the scene, while the engine still keeps both
  // items alive.
  measured.Unsubscribe();
  saving.Unsubscribe();
  tools.Unbind();
  view->SetScene(nullptr);
  return rc;
}

}  // namespace

// The options are captured by reference and must stay valid for as long as the study callback can
// run.
int RunToolsMode(const ViewOptions& options) {
  return RunStudyMode(options,
                      [&options](OpenedStudy& study) { return ShowTools(study, options); });
}

}  // namespace Orvanta::App::View

#include "tools_mode.moc"
