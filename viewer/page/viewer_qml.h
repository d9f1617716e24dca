#pragma once
// The viewer's page and panels for QML (module "Orvanta.Viewer" 1.0).
namespace Orvanta::Panel::Component {

// Registers the model page, the panel controllers and the types their templates use
// (idempotent).
void RegisterViewerQmlTypes();

}  // namespace Orvanta::Panel::Component
