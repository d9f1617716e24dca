#pragma once
// orvanta-view against the study service: sign in as the app does, list the account's
// studies, or open one as the model page does (cache or download, progress in the
// terminal) and show it.
#include "app/view/view_options.h"

namespace Orvanta::App::View {

// Runs inside the QGuiApplication; returns the exit code (1 with one line on stderr when
// signing in, listing or loading fails).
int RunStudyMode(const ViewOptions& options);

}  // namespace Orvanta::App::View
