/*
 * Makes the calculator classes known to QML under one module name and adds the host page to the
 * shared route manager. Type registration has to come before a QML document importing the module
 * is loaded, which is why CalcApp calls it ahead of its engine.
 */
#include "calc/page/calc_qml.h"

#include <QQmlEngine>

#include "calc/page/calc_host.h"
#include "calc/page/formula_item_script.h"
#include "calc/page/liver_calculate_pop_view.h"
#include "calc/page/liver_calculate_view.h"
#include "calc/page/orthopedics_info.h"
#include "ui/nav/route_manager.h"

namespace Orvanta::LiverCalculate {

void RegisterCalcQmlTypes() {
  // The flag turns a repeated call into a no-op, so callers need not coordinate who registers
  // first.
  static bool done = false;
  if (done) return;
  done = true;
  const char* uri = "Orvanta.Calc";
  // Each name and the version 1.0 form the contract with the templates: a renamed string breaks
  // the QML that uses it.
  qmlRegisterType<LiverCalculateView>(uri, 1, 0, "LiverCalculateView");
  qmlRegisterType<LiverCalculateTypePop>(uri, 1, 0, "LiverCalculateTypePop");
  qmlRegisterType<CalculateTypeScroll>(uri, 1, 0, "CalculateTypeScroll");
  qmlRegisterType<FormulaManagePop>(uri, 1, 0, "FormulaManagePop");
  qmlRegisterType<FormulaItemScript>(uri, 1, 0, "FormulaItemScript");
  qmlRegisterType<AddFormulaItem>(uri, 1, 0, "AddFormulaItem");
  qmlRegisterType<Panel::Component::OrthopedicsInfo>(uri, 1, 0, "OrthopedicsInfo");
  qmlRegisterType<Panel::Component::HipParameterInfo>(uri, 1, 0, "HipParameterInfo");
  qmlRegisterType<Panel::Component::KneeParameterInfo>(uri, 1, 0, "KneeParameterInfo");
  qmlRegisterType<CalcHost>(uri, 1, 0, "CalcHost");
}

// Gives 1 when the route manager accepts the route and 0 when it does not.
int RegisterCalcRoutes() {
  return Utilities::RouteManager::Shared().Register<CalcHost>(QStringLiteral("Prefab/CalcHost"))
             ? 1
             : 0;
}

}  // namespace Orvanta::LiverCalculate
