#include "ui/qml_types.h"

#include <QQmlEngine>

#include "ui/bars/navigation_bar.h"
#include "ui/nav/base_panel.h"
#include "ui/nav/panel_configuration.h"
#include "ui/text/fonts.h"
#include "ui/widgets/device_adapter.h"

namespace Orvanta::UI {

void RegisterQmlTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  constexpr const char* uri = "Orvanta.UI";
  qmlRegisterType<Orvanta::BasePanel>(uri, 1, 0, "BasePanel");
  qmlRegisterType<PanelConfiguration>(uri, 1, 0, "PanelConfiguration");
  qmlRegisterType<NavigationBar>(uri, 1, 0, "NavigationBar");
  qmlRegisterSingletonType<DeviceInfo>(
      uri, 1, 0, "Device", [](QQmlEngine*, QJSEngine*) -> QObject* { return new DeviceInfo; });
}

void InstallUi(const Platform::ScreenMetrics& metrics) {
  InstallFonts();
  DeviceAdapter::Initialize(metrics);
  RegisterQmlTypes();
}

}  // namespace Orvanta::UI
