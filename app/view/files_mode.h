#pragma once
// orvanta-view on model files: each file imported and built as a study's file is.
#include "app/view/view_options.h"

namespace Orvanta::App::View {

// Files that cannot be shown are reported on stderr and left out; 1 when none is left.
int RunFilesMode(const ViewOptions& options);

}  // namespace Orvanta::App::View
