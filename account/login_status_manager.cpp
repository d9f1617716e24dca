/*
 * Runs the session: it takes the signed-in user's record, publishes state changes through status_,
 * and watches for a sign-in on another device. Login() stores the record, remembers the
 * credentials, publishes the state and starts a timer and a focus watch. Both lead to
 * SingleSignOn(), which may end the session with RemoteLogin. What must stop at sign-out lives in
 * disposable_, while requests that may outlast it live in requests_.
 */
#include "account/login_status_manager.h"

#include <algorithm>
#include <stdexcept>

#include "account/login_request.h"
#include "account/policy_check.h"
#include "core/log/log.h"
#include "core/record/json.h"
#include "core/rx/observable.h"
#include "core/text/text.h"
#include "net/network_link.h"
#include "net/observable_web_request.h"
#include "net/service_call.h"
#include "net/url_encode.h"
#include "platform/link_opener.h"

namespace Orvanta {
namespace {

std::optional<Platform::Platform>& SharedPlatform() {
  static std::optional<Platform::Platform> platform;
  return platform;
}

std::unique_ptr<LoginStatusManager>& SharedInstance() {
  static std::unique_ptr<LoginStatusManager> instance;
  return instance;
}

const Platform::Platform& Complete(const Platform::Platform& platform) {
  if (!platform.IsComplete())
    throw std::invalid_argument("LoginStatusManager: incomplete platform");
  return platform;
}

}  // namespace

const char* ToString(LoginStatus status) {
  switch (status) {
    case LoginStatus::Launching:
      return "Launching";
    case LoginStatus::UnLogin:
      return "UnLogin";
    case LoginStatus::Login:
      return "Login";
    case LoginStatus::Logout:
      return "Logout";
    case LoginStatus::RemoteLogin:
      return "RemoteLogin";
    case LoginStatus::SetUserInfo:
      return "SetUserInfo";
  }
  // Reached only by a value outside the enum, such as one cast from an integer.
  return "?";
}

// platform_ is declared before accountInfo_, so Complete() throws on an incomplete platform before
// its preferences and credentials pointers are dereferenced.
LoginStatusManager::LoginStatusManager(const Platform::Platform& platform)
    : platform_(Complete(platform)), accountInfo_(*platform.preferences, *platform.credentials) {}

// The callbacks capture this, so both groups of subscriptions are ended before the members go
// away.
LoginStatusManager::~LoginStatusManager() {
  disposable_.Unsubscribe();
  for (auto& request : requests_) request.Unsubscribe();
}

// An instance that already exists keeps its own copy of the earlier platform. A new one takes
// effect after ResetShared().
void LoginStatusManager::Configure(const Platform::Platform& platform) {
  SharedPlatform() = platform;
}

LoginStatusManager& LoginStatusManager::Shared() {
  auto& instance = SharedInstance();
  if (!instance) {
    if (!SharedPlatform()) throw std::logic_error("LoginStatusManager: Configure() first");
    instance = std::make_unique<LoginStatusManager>(*SharedPlatform());
  }
  return *instance;
}

void LoginStatusManager::ResetShared() {
  SharedInstance().reset();
}

// Ended requests are dropped first, so the list does not grow by one entry with each periodic
// check. A request that has already completed is not stored.
void LoginStatusManager::Track(Rx::Subscription request) {
  std::erase_if(requests_, [](const Rx::Subscription& s) { return s.IsUnsubscribed(); });
  if (!request.IsUnsubscribed()) requests_.push_back(std::move(request));
}

void LoginStatusManager::Launched() {
  SetStatus(LoginStatus::UnLogin);
}

// The record is stored before anything else because the authorization header takes its token from
// it. A loginCount of 1 leads to SetUserInfo, any other count to Login, and detection starts in
// both cases.
void LoginStatusManager::Login(const DOs::UserLoginInfo& userLoginInfo) {
  currentLoginInfo_ = userLoginInfo;
  accountInfo_.Login();
  LoginStatus next = LoginStatus::Login;
  if (userLoginInfo.loginCount == 1) {
    // The profile step comes first and already talks to the service.
    AddAuthorizationHeader();
    next = LoginStatus::SetUserInfo;
  }
  SetStatus(next);
  BeginDetectRemoteLogin();
}

// Each call adds two more subscriptions without replacing earlier ones, so end the previous
// detection before starting another.
void LoginStatusManager::BeginDetectRemoteLogin() {
  disposable_.Add(Rx::Interval(SingleSignOnInterval, *platform_.scheduler).Subscribe([this] {
    SingleSignOn();
  }));
  disposable_.Add(platform_.appState->OnFocusChanged([this](bool focused) {
    // Losing focus is reported too, and only the return to the foreground matters here.
    if (!focused) return;
    Log::Debug("应用回到前台");
    GetShareInfo();
    SingleSignOn();
  }));
}

void LoginStatusManager::SingleSignOn() {
  const std::string url = Define::NetworkLink::SingleSignOn() +
                          Common::QueryString({{"loginId", accountInfo_.Account()},
                                               {"channel", std::string(Panel::kChannel)},
                                               {"softwareId", std::string(Panel::kSoftwareId)}});
  // Tracked outside disposable_, so clearing the detection does not cancel a check already sent.
  Track(Define::ServiceGet<std::vector<DOs::SSOInfo>>(url, *platform_.scheduler)
            .Subscribe([this](const Define::ObservableResponse<std::vector<DOs::SSOInfo>>& r) {
              if (r.code != 200) {
                single_.OnNext(SingleLoginStatus::NetError);
                return;
              }
              // No list or an empty one gives no verdict, and the session goes on.
              if (!r.data || r.data->empty()) return;
              std::vector<DOs::SSOInfo> list = *r.data;
              // Times are compared as text, so their format must sort chronologically. With device
              // A at "08:00" and B at "09:30", B ends up last and A is signed out. A missing time
              // sorts first, and equal times keep the order of the reply.
              std::stable_sort(list.begin(), list.end(),
                               [](const DOs::SSOInfo& a, const DOs::SSOInfo& b) {
                                 return Text::OrEmpty(a.LoginTime) < Text::OrEmpty(b.LoginTime);
                               });
              if (Text::OrEmpty(list.back().ClientId) == platform_.device->MacAddress()) return;
              // The agreement flag is cleared before the state goes out, so whoever reacts to
              // RemoteLogin already finds it off.
              accountInfo_.Logout();
              SetStatus(LoginStatus::RemoteLogin);
              disposable_.Clear();
            }));
}

void LoginStatusManager::GetShareInfo() {
  const ShareMessage message =
      ReadShareMessage(platform_.clipboard->GetText(), Text::OrEmpty(currentLoginInfo_.id));
  if (message.kind != ShareMessageKind::Offer) return;
  // The offer is removed from the clipboard so that the next return to the foreground does not
  // deliver it again. Other clipboard text is left untouched.
  platform_.clipboard->SetText("");
  share_.OnNext(ShareInfo{{message.sharer, message.ids}});
}

void LoginStatusManager::GetPolicyUrl(std::function<void(const std::string&)> showError) {
  // Wraps the callback so that callers may pass an empty function.
  auto fail = [showError](const std::string& text) {
    if (showError) showError(text);
  };
  disposable_.Add(
      Define::ServiceGet<Json::Value>(Define::NetworkLink::GetPolicyVersion(), *platform_.scheduler)
          .Subscribe(
              [this, fail](const Define::ObservableResponse<Json::Value>& r) {
                if (r.code != 200) {
                  fail(r.message);
                  return;
                }
                // A successful reply without data ends quietly, whereas data without a "url"
                // member is reported as a failure.
                if (!r.data) return;
                const Json::Value* url =
                    r.data->is_object() ? Json::FindMember(*r.data, "url") : nullptr;
                if (!url) {
                  fail(std::string(PolicyUrlFailure));
                  return;
                }
                const std::string address = Panel::JsonText(*url);
                // Stored before opening, so the address is remembered even when the browser does
                // not open it.
                platform_.preferences->SetString(PolicyUrlKey, address);
                const Platform::LinkOutcome outcome =
                    Platform::OpenOrCopy(*platform_.browser, *platform_.clipboard, address);
                // A copied link is also reported through showError, since the user has to be told
                // that it is on the clipboard.
                if (outcome == Platform::LinkOutcome::Copied)
                  fail(std::string(Platform::LinkOutcomeText(outcome)));
                else if (outcome == Platform::LinkOutcome::Refused)
                  fail(std::string(PolicyUrlFailure));
              },
              [fail](std::exception_ptr) { fail(std::string(PolicyUrlFailure)); }));
}

void LoginStatusManager::EndDetectRemoteLogin() {
  disposable_.Clear();
}

// Keeps currentLoginInfo_ and the authorization header. Removing the header and telling the
// service are separate calls.
void LoginStatusManager::Logout() {
  accountInfo_.Logout();
  SetStatus(LoginStatus::Logout);
  disposable_.Clear();
}

void LoginStatusManager::Logoff() {
  accountInfo_.Logoff();
  SetStatus(LoginStatus::Logout);
  // Clear rather than Unsubscribe, because the next Login() adds to the same group.
  disposable_.Clear();
}

// Publishes the state only. Detection started by Login() keeps running, so a session held at
// SetUserInfo can move on without a second timer.
void LoginStatusManager::PushToLogin() {
  SetStatus(LoginStatus::Login);
}

// Reads the token at the time of the call, so the record of the new sign-in must already be in
// place.
void LoginStatusManager::AddAuthorizationHeader() const {
  Common::ObservableWebRequest::AddPair(
      {std::string(AuthorizationHeader), currentLoginInfo_.token()});
}

void LoginStatusManager::RemoveAuthorizationHeader() {
  Common::ObservableWebRequest::RemovePair(AuthorizationHeader);
}

void LoginStatusManager::SendLogoutRequest() {
  const std::string body =
      Panel::LogoutBody(Text::OrEmpty(currentLoginInfo_.id), platform_.device->MacAddress());
  // Tracked rather than added to disposable_, so that the Clear() in Logout() or Logoff() does not
  // cancel the sign-out post.
  Track(Define::ServicePostJson<Json::Value>(Define::NetworkLink::logout(), body,
                                             *platform_.scheduler)
            .Subscribe([](const Define::ObservableResponse<Json::Value>& r) {
              if (r.code == 200) Log::Debug("退出登录成功");
            }));
}

}  // namespace Orvanta
