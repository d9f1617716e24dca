#pragma once
// The account pages for QML (module "Orvanta.Account" 1.0) and their routes.
namespace Orvanta::Panel {

// Registers the page controllers and dialog components (idempotent).
void RegisterAccountQmlTypes();

// Registers the route of every account page kind with RouteManager; returns how many
// were new.
int RegisterAccountRoutes();

}  // namespace Orvanta::Panel
