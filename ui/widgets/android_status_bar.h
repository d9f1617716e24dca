#pragma once
// The status-bar step of start-up: on Android the bar stays visible and translucent
// over the app's content; elsewhere nothing happens.
namespace Orvanta::Utilities {

class AndroidStatusBar {
 public:
  enum class States : int {
    Unknown = 0,
    Visible = 1,
    VisibleOverContent = 2,
    TranslucentOverContent = 3,
    Hidden = 4,
  };
  // Returns whether a platform call was made (false off Android).
  static bool SetStatusBarState(States state);
  static States StatusBarState();
};

}  // namespace Orvanta::Utilities
