#pragma once
// The session of the process: who is signed in, the session state stream that decides
// the pages, the remembered credentials, the single-device check, the reader of
// study-share messages from the clipboard, and the privacy-policy link.
//
// Main thread only. Shared() is the process-wide instance, made on first use from the
// platform handed to Configure().
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/login_account_info.h"
#include "account/share_message.h"
#include "core/rx/subject.h"
#include "core/rx/subscription.h"
#include "net/records/user_login_info.h"
#include "platform/platform.h"

namespace Orvanta {

enum class LoginStatus : int32_t {
  Launching = 0,
  UnLogin = 1,
  Login = 2,
  Logout = 3,
  RemoteLogin = 4,
  SetUserInfo = 5,
};

enum class SingleLoginStatus : int32_t { Normal = 0, NetError = 1 };

const char* ToString(LoginStatus status);

class LoginStatusManager {
 public:
  static constexpr std::string_view AuthorizationHeader = "Authorization";
  static constexpr std::string_view PolicyUrlKey = "policyUrl";
  static constexpr std::chrono::minutes SingleSignOnInterval{1};
  static constexpr std::string_view PolicyUrlFailure = "获取隐私协议失败";

  // `platform` must outlive the manager; the request layer must have its HTTP client.
  explicit LoginStatusManager(const Platform::Platform& platform);
  ~LoginStatusManager();
  LoginStatusManager(const LoginStatusManager&) = delete;
  LoginStatusManager& operator=(const LoginStatusManager&) = delete;

  // The platform Shared() is made from.
  static void Configure(const Platform::Platform& platform);
  static LoginStatusManager& Shared();
  // Ends the shared instance (tests, and the app on exit).
  static void ResetShared();

  // Replays the current state; every assignment is delivered, also of an equal value.
  const Rx::BehaviorSubject<LoginStatus>& Status() const { return status_; }
  const Rx::BehaviorSubject<SingleLoginStatus>& Single() const { return single_; }
  // Offers (sharer -> ids) and acceptances ("" -> ids); no replay.
  const Rx::Subject<ShareInfo>& Share() const { return share_; }
  DOs::LoginAccountInfo& AccountInfo() { return accountInfo_; }
  const DOs::UserLoginInfo& CurrentLoginInfo() const { return currentLoginInfo_; }
  // The profile page writes the user's saved edits back into the record.
  DOs::UserLoginInfo& CurrentLoginInfo() { return currentLoginInfo_; }
  const Platform::Platform& Services() const { return platform_; }

  void Launched();
  // With the user record the service returned for a sign-in.
  void Login(const DOs::UserLoginInfo& userLoginInfo);
  // The check every minute and whenever the app regains focus.
  void BeginDetectRemoteLogin();
  void SingleSignOn();
  void GetShareInfo();
  // Fetches the policy address, remembers it and opens it in the browser; `showError`
  // gets the text of a failure (for an error toast).
  void GetPolicyUrl(std::function<void(const std::string&)> showError);
  void EndDetectRemoteLogin();
  void Logout();
  void Logoff();
  void PushToLogin();

  // The "Authorization" default header of the request layer.
  void AddAuthorizationHeader() const;
  static void RemoveAuthorizationHeader();
  // Posts the sign-out of this device; failures are ignored.
  void SendLogoutRequest();

  // Subscriptions ended on sign-out (periodic check, focus watch, policy requests).
  size_t DetectionCount() const { return disposable_.Count(); }

 private:
  void SetStatus(LoginStatus status) { status_.OnNext(status); }
  void Track(Rx::Subscription request);

  const Platform::Platform platform_;
  Rx::BehaviorSubject<LoginStatus> status_{LoginStatus::Launching};
  Rx::BehaviorSubject<SingleLoginStatus> single_{SingleLoginStatus::Normal};
  Rx::Subject<ShareInfo> share_;
  DOs::LoginAccountInfo accountInfo_;
  DOs::UserLoginInfo currentLoginInfo_;
  Rx::CompositeSubscription disposable_;
  // Requests that complete regardless of sign-out; ended with the manager.
  std::vector<Rx::Subscription> requests_;
};

}  // namespace Orvanta
