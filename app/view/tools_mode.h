#pragma once
// orvanta-view --tools: a study of the service with the model tools and their tool bar
// (layer display, measurement, clip box, clip plane), touch and mouse, the delete zone of
// the measurements and a save button that uploads them.
#include "app/view/view_options.h"

namespace Orvanta::App::View {

int RunToolsMode(const ViewOptions& options);

}  // namespace Orvanta::App::View
