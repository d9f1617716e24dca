#pragma once
// The account pages for QML (module "Orvanta.Account" 1.0); their routes are the app's
// route table's.
namespace Orvanta::Panel {

// Registers the page controllers and dialog components (idempotent).
void RegisterAccountQmlTypes();

}  // namespace Orvanta::Panel
