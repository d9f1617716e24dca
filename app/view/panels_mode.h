#pragma once
// orvanta-view --panels: a study of the service with the model page's panels over it: the
// tissue list with its edit area and palette, the lesion strip and the background
// chooser, a bottom bar to switch them, and touch manipulation of the model.
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/view/view_options.h"
#include "engine/camera.h"
#include "engine/quick/scene_view.h"
#include "engine/scene.h"
#include "net/records/tissue_file_info.h"
#include "platform/qt/qt_scheduler.h"
#include "platform/screen.h"
#include "viewer/model_manipulator.h"
#include "viewer/model_scene.h"
#include "viewer/page/back_setting_tool.h"
#include "viewer/page/item_screen_area.h"
#include "viewer/page/mode_focus_content.h"
#include "viewer/page/organization_list.h"
#include "viewer/page/pallet_content.h"

class QQmlEngine;

namespace Orvanta::UI {
class UiContext;
}

namespace Orvanta::App::View {

// A signed-in study, loaded and built (the model centred, the camera fitted).
class PanelsSession {
 public:
  // Null with `error` set when signing in or loading fails.
  static std::unique_ptr<PanelsSession> Open(const ViewOptions& options, std::string* error);
  ~PanelsSession();

  Engine::Scene& Scene();
  Engine::Camera& Camera();
  Panel::Component::ModelScene& Model();
  const DOs::TissueFileInfo& Record() const;
  Platform::QtScheduler& Scheduler();
  Platform::ScreenMetrics ScreenMetrics() const;
  // The lesion descriptors (groupType 3) in file order.
  std::vector<DOs::TissueFileDescriptor> Lesions() const;

  struct State;
  explicit PanelsSession(std::unique_ptr<State> state);

 private:
  std::unique_ptr<State> state_;
};

// Receives the signals of the host's own QML parts.
class PanelsBridge : public QObject {
  Q_OBJECT

 public:
  std::function<void(int)> tab;
  std::function<void()> outside;

 public slots:
  void OnTab(int index) {
    if (tab) tab(index);
  }
  void OnOutside() {
    if (outside) outside();
  }
};

// The window: the model on a SceneView, the panels on the 750-unit design canvas.
class PanelsWindow {
 public:
  enum class Tab { None = -1, Organization = 0, Focus = 1, Background = 2 };

  PanelsWindow(PanelsSession& session, int width, int height);
  ~PanelsWindow();

  QQuickWindow* Window() const { return window_; }
  Engine::Quick::SceneView* View() const { return view_; }
  QQuickItem* Canvas() const { return canvas_; }
  QQuickItem* Bar() const { return bar_; }
  QQuickItem* OrganizationPanel() const { return listPanel_; }
  QQuickItem* PalletPanel() const { return palletPanel_; }
  QQuickItem* FocusPanel() const { return focusPanel_; }
  Panel::Component::OrganizationList* List() const { return list_; }
  Panel::Component::PalletContent* Pallet() const { return pallet_; }
  Panel::Component::ModeFocusContent* Focus() const { return focus_; }
  Panel::Component::BackSettingTool* BackTool() const { return backTool_; }
  Panel::Component::ModelManipulator* Manipulator() const { return manipulator_; }

  void SelectTab(Tab tab);
  Tab SelectedTab() const { return tab_; }
  void ShowPallet(bool show);

 private:
  void ChooseColor(const QColor& color);
  void Layout();

  PanelsSession& session_;
  std::unique_ptr<QQmlEngine> engine_;
  std::unique_ptr<UI::UiContext> context_;
  std::unique_ptr<PanelsBridge> bridge_;
  QPointer<QQuickWindow> window_;
  QPointer<Engine::Quick::SceneView> view_;
  QPointer<QQuickItem> canvas_, bar_, listPanel_, palletPanel_, focusPanel_, backPanel_, catcher_;
  QPointer<Panel::Component::OrganizationList> list_;
  QPointer<Panel::Component::PalletContent> pallet_;
  QPointer<Panel::Component::ModeFocusContent> focus_;
  QPointer<Panel::Component::BackSettingTool> backTool_;
  Panel::Component::ModelManipulator* manipulator_ = nullptr;
  std::vector<std::unique_ptr<Panel::Component::ItemScreenArea>> areas_;
  Tab tab_ = Tab::None;
};

// Runs inside the QGuiApplication; returns the exit code.
int RunPanelsMode(const ViewOptions& options);

}  // namespace Orvanta::App::View
