/*
 * Turns what the session reports into page changes, toasts and alerts. The constructor subscribes
 * to three streams, and from then on the session drives the router through its callbacks. In the
 * other direction the router calls back into the session: it adds the header, sends the sign-out,
 * moves on to the signed-in state and publishes an accepted share offer. Order matters around the
 * Authorization header, which is set before the root page opens and removed after the sign-out
 * request has gone.
 */
#include "account/session_router.h"

#include "core/log/log.h"
#include "core/rx/observable.h"
#include "net/observable_response.h"

namespace Orvanta::Panel {

SessionRouter::SessionRouter(LoginStatusManager& session, SessionPages& pages)
    : session_(session), pages_(pages) {
  // The state replays inside this call, so OnStatus runs before the constructor ends; it can rely
  // on session_ and pages_, which are already bound.
  subscriptions_.Add(session_.Status().Subscribe([this](LoginStatus s) { OnStatus(s); }));
  subscriptions_.Add(session_.Single().Subscribe([this](SingleLoginStatus s) { OnSingle(s); }));
  subscriptions_.Add(session_.Share().Subscribe([this](const ShareInfo& s) { OnShare(s); }));
  Log::Debug("MacAddress: " + session_.Services().device->MacAddress());
}

SessionRouter::~SessionRouter() {
  // The callbacks capture this, so they are cut off before the members go.
  subscriptions_.Unsubscribe();
}

void SessionRouter::Start() {
  session_.Services().preferences->Remove(LoginStatusManager::PolicyUrlKey);
}

void SessionRouter::OnStatus(LoginStatus status) {
  switch (status) {
    case LoginStatus::Launching: {
      // A missing key and a stored "" both count as a first launch; CompleteFirstLaunch stores
      // "1".
      const bool launchedBefore =
          !session_.Services().preferences->GetString(FirstLaunchKey, "").empty();
      pages_.ReplaceWith(launchedBefore ? "Login" : "LaunchPanel");
      break;
    }
    case LoginStatus::UnLogin:
      pages_.ReplaceWith("Login");
      break;
    case LoginStatus::Login:
      session_.AddAuthorizationHeader();
      pages_.ReplaceWith("LoginRoot");
      break;
    case LoginStatus::Logout:
      // Sent while the header is still set, because the request needs the session's token.
      session_.SendLogoutRequest();
      LoginStatusManager::RemoveAuthorizationHeader();
      pages_.ReplaceWith("Login");
      break;
    case LoginStatus::RemoteLogin:
      session_.SendLogoutRequest();
      LoginStatusManager::RemoveAuthorizationHeader();
      pages_.ReplaceWith("Login");
      SetNavActive();
      break;
    case LoginStatus::SetUserInfo:
      // Without a profile page to push (not part of this build, or pushes paused) the
      // user would stay on the login page while signed in: go on to the root page.
      if (!pages_.PushUserInfo()) {
        Log::Debug("UserInfo unavailable, skipping the profile step");
        session_.PushToLogin();
      }
      break;
  }
}

void SessionRouter::SetNavActive() {
  pages_.SetNavigatorActive(false);
  // Kept with the other subscriptions, so a timer still running ends with the router.
  subscriptions_.Add(Rx::Timer(NavigatorPause, *session_.Services().scheduler).Subscribe([this] {
    pages_.SetNavigatorActive(true);
  }));
}

void SessionRouter::OnSingle(SingleLoginStatus single) {
  if (single == SingleLoginStatus::NetError)
    pages_.ShowErrorToast(std::string(Define::kNetworkFailureMessage));
}

std::string SessionRouter::ShareTitle(const std::string& sharer, size_t count) {
  return sharer + "给你分享了" + std::to_string(count) + "例检查数据";
}

void SessionRouter::OnShare(const ShareInfo& share) {
  // In an accepted offer the key "" sorts first in the map, so the router's own answer from the
  // alert below stops here.
  if (share.empty() || share.begin()->first.empty()) return;
  const auto& [sharer, ids] = *share.begin();
  pages_.ShowAlert(
      ShareTitle(sharer, ids.size()), "查看详情", "取消", [this, ids = ids, sharer = sharer] {
        session_.Share().OnNext(ShareInfo{{"", ids}, {std::string(kAcceptedSharerKey), {sharer}}});
      });
}

void CompleteFirstLaunch(LoginStatusManager& session) {
  Platform::Preferences* preferences = session.Services().preferences;
  // Leaving Launching already brings the login page; the marker written next decides the following
  // start.
  session.Launched();
  preferences->SetString(SessionRouter::FirstLaunchKey, "1");
  preferences->Flush();
}

}  // namespace Orvanta::Panel
