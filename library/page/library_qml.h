#pragma once
// The study library's QML types (module "Orvanta.Library") and routes.
namespace Orvanta::Panel {

void RegisterLibraryQmlTypes();
// The library's page kinds; returns how many were newly registered.
int RegisterLibraryRoutes();

}  // namespace Orvanta::Panel
