#pragma once
// The study library's QML types (module "Orvanta.Library"); their routes are the app's
// route table's.
namespace Orvanta::Panel {

void RegisterLibraryQmlTypes();

}  // namespace Orvanta::Panel
