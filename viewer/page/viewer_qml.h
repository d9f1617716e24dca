#pragma once
// The viewer's panels for QML (module "Orvanta.Viewer" 1.0).
namespace Orvanta::Panel::Component {

// Registers the panel controllers (idempotent).
void RegisterViewerQmlTypes();

}  // namespace Orvanta::Panel::Component
