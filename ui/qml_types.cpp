/*
 * Makes the C++ types of the UI available to QML under one module and prepares the fonts and
 * device values. One start-up call runs the three steps; type registration guards itself with a
 * static flag, while fonts and metrics are applied again on each call. The registrations are
 * process-wide and must be in place before a template that imports the module is loaded.
 */
#include "ui/qml_types.h"

#include <QQmlEngine>

#include "ui/alerts/alert_content.h"
#include "ui/alerts/toast_content.h"
#include "ui/bars/bottom_tab_bar.h"
#include "ui/bars/bottom_tab_bar_item.h"
#include "ui/bars/navigation_bar.h"
#include "ui/bars/select_tabbar.h"
#include "ui/bars/tab_bar_controller.h"
#include "ui/list/scroll_gride_vertical.h"
#include "ui/nav/base_panel.h"
#include "ui/nav/panel_configuration.h"
#include "ui/text/fonts.h"
#include "ui/text/interactable_text.h"
#include "ui/widgets/color_panel.h"
#include "ui/widgets/design_canvas.h"
#include "ui/widgets/device_adapter.h"
#include "ui/widgets/function_binder.h"
#include "ui/widgets/round_rect_graphic.h"
#include "ui/widgets/round_rect_image.h"
#include "ui/widgets/safe_area_anchor.h"
#include "ui/widgets/sprite_image.h"

namespace Orvanta::UI {

void RegisterQmlTypes() {
  static bool done = false;
  if (done) return;
  // Set before the registrations, so a second call returns without repeating them.
  done = true;
  constexpr const char* uri = "Orvanta.UI";
  // The quoted name is what templates write, so changing it breaks those that use it. The C++
  // class may sit in another namespace, as here.
  qmlRegisterType<Orvanta::BasePanel>(uri, 1, 0, "BasePanel");
  qmlRegisterType<PanelConfiguration>(uri, 1, 0, "PanelConfiguration");
  qmlRegisterType<NavigationBar>(uri, 1, 0, "NavigationBar");
  qmlRegisterType<Common::ScrollGrideVertical>(uri, 1, 0, "ScrollGrideVertical");
  qmlRegisterType<TabBarController>(uri, 1, 0, "TabBarController");
  qmlRegisterType<BottomTabBar>(uri, 1, 0, "BottomTabBar");
  qmlRegisterType<BottomTabBarItem>(uri, 1, 0, "BottomTabBarItem");
  qmlRegisterType<SelectTabbar>(uri, 1, 0, "SelectTabbar");
  qmlRegisterType<Utilities::InteractableText>(uri, 1, 0, "InteractableText");
  qmlRegisterType<DesignCanvas>(uri, 1, 0, "DesignCanvas");
  qmlRegisterType<SafeAreaAnchor>(uri, 1, 0, "SafeAreaAnchor");
  qmlRegisterType<ColorPanel>(uri, 1, 0, "ColorPanel");
  qmlRegisterType<Utilities::FunctionBinder>(uri, 1, 0, "FunctionBinder");
  qmlRegisterType<SpriteImage>(uri, 1, 0, "SpriteImage");
  qmlRegisterType<Utilities::RoundRectGraphic>(uri, 1, 0, "RoundRectGraphic");
  qmlRegisterType<RoundRectImage>(uri, 1, 0, "RoundRectImage");
  qmlRegisterType<ToastContent>(uri, 1, 0, "ToastContent");
  qmlRegisterType<AlertContent>(uri, 1, 0, "AlertContent");
  qmlRegisterType<ProgressAlertContent>(uri, 1, 0, "ProgressAlertContent");
  qmlRegisterType<Utilities::DownLoadShare>(uri, 1, 0, "DownLoadShare");
  // These two are written in QML, so they are registered by the URL of their file, which must stay
  // in the resources at this path.
  qmlRegisterType(QUrl(QStringLiteral("qrc:/Orvanta/UI/BackButton.qml")), uri, 1, 0, "BackButton");
  qmlRegisterType(QUrl(QStringLiteral("qrc:/Orvanta/UI/NavigationButton.qml")), uri, 1, 0,
                  "NavigationButton");
  // QML sees this as Device. The callback runs once for each engine that uses it, and that engine
  // owns the returned object.
  qmlRegisterSingletonType<DeviceInfo>(
      uri, 1, 0, "Device", [](QQmlEngine*, QJSEngine*) -> QObject* { return new DeviceInfo; });
}

void InstallUi(const Platform::ScreenMetrics& metrics) {
  InstallFonts();
  DeviceAdapter::Initialize(metrics);
  RegisterQmlTypes();
}

}  // namespace Orvanta::UI
