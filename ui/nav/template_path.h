#pragma once
// Template and image paths as the views name them ("Prefab/Login", "Sprite/loadingIcon")
// and their places in the resource system: every module puts its files under
// qrc:/Orvanta/ (see orvanta_ui_resources in ui/CMakeLists.txt).
#include <QString>
#include <QStringView>
#include <QUrl>

namespace Orvanta::UI {

// "Prefab/Login" -> qrc:/Orvanta/Prefab/Login.qml. The one place that knows the layout.
QUrl TemplateUrl(QStringView path);

// "Sprite/loadingIcon" -> ":/Orvanta/Sprite/loadingIcon.svg" (or .png/.jpg when that is
// what exists); empty when no such resource exists. A path that already names a file
// (":/...", "qrc:/...") is returned as a file path when it exists.
QString ImageFile(QStringView path);

// Whether the path is a plain relative resource path (no "..", no scheme, no leading /).
bool IsPlainResourcePath(QStringView path);

}  // namespace Orvanta::UI
