#pragma once
// Start-up of the UI framework: the QML types of module "Orvanta.UI", the fonts and the
// device values.
#include "platform/screen.h"

namespace Orvanta::UI {

// Registers every type of "Orvanta.UI" 1.0 (idempotent).
void RegisterQmlTypes();

// Fonts, QML types and DeviceAdapter from `metrics`; call once after the
// QGuiApplication exists and before any view is created.
void InstallUi(const Platform::ScreenMetrics& metrics);

}  // namespace Orvanta::UI
