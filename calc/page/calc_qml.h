#pragma once
// The calculator panels for QML (module "Orvanta.Calc" 1.0) and the host page's route.
namespace Orvanta::LiverCalculate {

// Registers the panels, pop-ups and list items (idempotent).
void RegisterCalcQmlTypes();
// Registers the route of the host page (CalcHost); returns how many were new.
int RegisterCalcRoutes();

}  // namespace Orvanta::LiverCalculate
