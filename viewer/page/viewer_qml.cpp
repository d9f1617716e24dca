/*
 * Registers the viewer's C++ item types under one QML module, then the scene, tool and calculation
 * types the page template builds on, and last three components that are plain QML files. It has to
 * run before a template that imports these names is loaded. A static flag lets callers such as
 * test set-ups call it repeatedly.
 */
#include "viewer/page/viewer_qml.h"

#include <QQmlEngine>

#include "calc/page/calc_qml.h"
#include "engine/quick/scene_view.h"
#include "tools/page/tool_view.h"

#include "viewer/page/back_setting_tool.h"
#include "viewer/page/focus_item.h"
#include "viewer/page/mode_focus_content.h"
#include "viewer/page/model_display.h"
#include "viewer/page/organization_cell.h"
#include "viewer/page/organization_info_content.h"
#include "viewer/page/organization_list.h"
#include "viewer/page/pallet_content.h"

namespace Orvanta::Panel::Component {

void RegisterViewerQmlTypes() {
  static bool done = false;
  if (done) return;
  // Set before the work, so a repeated call returns at once and registers nothing twice.
  done = true;
  const char* uri = "Orvanta.Viewer";
  qmlRegisterType<OrganizationList>(uri, 1, 0, "OrganizationList");
  qmlRegisterType<OrganizationCell>(uri, 1, 0, "OrganizationCell");
  qmlRegisterType<OrganizationInfoContent>(uri, 1, 0, "OrganizationInfoContent");
  qmlRegisterType<PalletContent>(uri, 1, 0, "PalletContent");
  qmlRegisterType<BackSettingTool>(uri, 1, 0, "BackSettingTool");
  qmlRegisterType<ModeFocusContent>(uri, 1, 0, "ModeFocusContent");
  qmlRegisterType<Model::FocusItem>(uri, 1, 0, "FocusItem");
  qmlRegisterType<ModelDisplay>(uri, 1, 0, "ModelDisplay");
  // What the model page's template builds on.
  Engine::Quick::RegisterQmlTypes();
  ::Orvanta::Model::Tools::RegisterToolQmlTypes();
  LiverCalculate::RegisterCalcQmlTypes();
  // These have no C++ class: the QML type name is also the file name under the resource path, so
  // renaming one means renaming the other.
  for (const char* name : {"BottomItemView", "SaveButton", "SideButton"})
    qmlRegisterType(QUrl(QStringLiteral("qrc:/Orvanta/Prefab/Components/%1.qml").arg(name)), uri, 1,
                    0, name);
}

}  // namespace Orvanta::Panel::Component
