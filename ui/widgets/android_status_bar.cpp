#include "ui/widgets/android_status_bar.h"

namespace Orvanta::Utilities {
namespace {
AndroidStatusBar::States gState = AndroidStatusBar::States::Unknown;
}

bool AndroidStatusBar::SetStatusBarState(States state) {
#if defined(Q_OS_ANDROID) || defined(__ANDROID__)
  // No Android port is built yet: the state is kept for it to apply on its UI thread.
  gState = state;
  return true;
#else
  (void)state;
  return false;
#endif
}

AndroidStatusBar::States AndroidStatusBar::StatusBarState() {
  return gState;
}

}  // namespace Orvanta::Utilities
