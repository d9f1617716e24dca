#pragma once
// The start-up component's rules: every session state becomes a change of the page
// stack, a failed single-device check a toast, a share offer an alert. The Qt launcher
// (account/page/launcher.h) implements SessionPages on its navigator; tests use a recorder.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "account/login_status_manager.h"
#include "core/rx/subscription.h"

namespace Orvanta::Panel {

class SessionPages {
 public:
  virtual ~SessionPages() = default;
  // The page registered under `key` becomes the only page (shown without animation).
  virtual bool ReplaceWith(const std::string& key) = 0;
  // Pushes the user information page of the first-login profile step over the current
  // page, animated, with { "isSetUserInfo": true }.
  virtual bool PushUserInfo() = 0;
  virtual void SetNavigatorActive(bool active) = 0;
  // Both in the launcher's own container, above every page; the toast with the error
  // icon for 2 s.
  virtual void ShowErrorToast(const std::string& text) = 0;
  virtual void ShowAlert(const std::string& title, const std::string& confirm,
                         const std::string& cancel, std::function<void()> onConfirm) = 0;
};

class SessionRouter {
 public:
  static constexpr std::string_view FirstLaunchKey = "isFirstLaunch";
  static constexpr std::chrono::milliseconds NavigatorPause{500};

  // Subscribes to the session's state (handled at once: it replays), single-device
  // result and share offers, and writes the device identifier to the debug log.
  SessionRouter(LoginStatusManager& session, SessionPages& pages);
  ~SessionRouter();
  SessionRouter(const SessionRouter&) = delete;
  SessionRouter& operator=(const SessionRouter&) = delete;

  // Before the first frame: forgets the policy address of the previous run.
  void Start();

  // "{0}给你分享了{1}例检查数据"
  static std::string ShareTitle(const std::string& sharer, size_t count);

 private:
  void OnStatus(LoginStatus status);
  void OnSingle(SingleLoginStatus single);
  void OnShare(const ShareInfo& share);
  void SetNavActive();

  LoginStatusManager& session_;
  SessionPages& pages_;
  Rx::CompositeSubscription subscriptions_;
};

// The launch page's 5 s are over: the session leaves Launching and the launch page is
// never shown again.
void CompleteFirstLaunch(LoginStatusManager& session);

}  // namespace Orvanta::Panel
