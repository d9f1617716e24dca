// The session state machine with the launcher's rules, on virtual time with fake
// platform services and a fake HTTP client.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/login_request.h"
#include "account/session_router.h"
#include "account/string_extension.h"
#include "core/log/log.h"
#include "core/rx/virtual_scheduler.h"
#include "net/network_link.h"
#include "net/observable_web_request.h"
#include "platform/fake/fake_platform.h"

namespace Orvanta {
namespace {

using namespace std::chrono_literals;
using Panel::SessionPages;
using Panel::SessionRouter;
using Platform::FakeHttpClient;
using Platform::HttpMethod;
using Platform::HttpRequest;

constexpr const char* kHost = "https://svc.test/";
// Eleven characters with digits: within the 8 to 12 that CanLogin accepts, and distinctive enough
// to search the log for.
constexpr const char* kPassword = "Sentinel42x";
constexpr const char* kToken = "tok-3f9a77c1e2";
constexpr const char* kThisDevice = "02:00:00:00:00:01";
// The device identifier as it appears without colons in the log, the client list and the sign-out
// body.
constexpr const char* kThisId = "020000000001";

// Reads the header set shared by all requests of the process; "" means that no Authorization
// header is set.
std::string Header() {
  const auto& headers = Common::ObservableWebRequest::Headers();
  for (const auto& [name, value] : headers)
    if (name == "Authorization") return value;
  return "";
}

// Records what the launcher does to the pages, with the Authorization header as it was
// at that moment.
class RecordingPages final : public SessionPages {
 public:
  // The call is recorded even when the navigator is paused; the result then tells the caller that
  // it was refused.
  bool ReplaceWith(const std::string& key) override {
    calls.push_back("replace:" + key);
    // Each recorded call adds one entry here too, so headers[i] belongs to calls[i].
    headers.push_back(Header());
    return navigatorActive;
  }
  bool PushUserInfo() override {
    calls.push_back("push:UserInfo");
    headers.push_back(Header());
    // False in two cases: the navigator is paused, or the build has no profile page. The router
    // treats both alike.
    return navigatorActive && userInfoRegistered;
  }
  void SetNavigatorActive(bool active) override {
    navigatorActive = active;
    calls.push_back(active ? "nav:on" : "nav:off");
    headers.push_back(Header());
  }
  void ShowErrorToast(const std::string& text) override {
    calls.push_back("toast:" + text);
    headers.push_back(Header());
  }
  void ShowAlert(const std::string& title, const std::string& confirm, const std::string& cancel,
                 std::function<void()> onConfirm) override {
    calls.push_back("alert:" + title + "|" + confirm + "|" + cancel);
    headers.push_back(Header());
    // Kept and not run, so a test decides whether the user confirms.
    confirmAlert = std::move(onConfirm);
  }
  // Hands over the calls and starts afresh. The headers go as well, to keep both lists in step, so
  // a test that needs them has to read them before calling this.
  std::vector<std::string> Take() {
    auto out = std::move(calls);
    // A moved-from vector has an unspecified content, so it is emptied explicitly.
    calls.clear();
    headers.clear();
    return out;
  }

  std::vector<std::string> calls;
  std::vector<std::string> headers;
  bool navigatorActive = true;
  bool userInfoRegistered = true;
  std::function<void()> confirmAlert;
};

// The login count picks the path: 1 leads to the profile step (SetUserInfo), the higher counts
// used here straight to Login.
DOs::UserLoginInfo User(int loginCount, const char* id = "5") {
  DOs::UserLoginInfo info;
  info.id = id;
  info.phone = "13800000001";
  // The token travels in pwd; the tests look for it after "Bearer " in the header.
  info.pwd = kToken;
  info.loginCount = loginCount;
  return info;
}

// Builds the service's list of signed-in devices in the order given, so tests can pass it
// unsorted. No entries give a valid reply with an empty array.
std::string Clients(std::initializer_list<std::pair<const char*, const char*>> entries) {
  std::string json = R"({"code":200,"message":"ok","data":[)";
  bool first = true;
  for (const auto& [client, time] : entries) {
    if (!first) json += ",";
    first = false;
    json += std::string(R"({"ClientId":")") + client + R"(","LoginTime":")" + time + R"("})";
  }
  return json + "]}";
}

class SessionTest : public ::testing::Test {
 protected:
  SessionTest() {
    Log::SetDebugEnabled(true);
    // The sink captures the fixture, so the destructor has to unset it before logLines goes.
    Log::SetSink([this](Log::Level, std::string_view line) { logLines.emplace_back(line); });
    Define::NetworkLink::SetHost(kHost);
    Common::ObservableWebRequest::SetHttpClient(&fake.http);
    // The headers outlive a single test, so one left by an earlier test is removed first.
    Common::ObservableWebRequest::RemovePair("Authorization");
    // Scripted for every test, because signing out sends this request whichever way it comes
    // about.
    fake.http.Script(HttpMethod::Post, std::string(kHost) + "api/ARAuth/logout",
                     FakeHttpClient::Response(200, R"({"code":200,"message":"ok"})"));
  }
  ~SessionTest() override {
    // The router goes first: it refers to the session and holds subscriptions to it. The HTTP
    // client is taken away after both.
    router.reset();
    session.reset();
    Common::ObservableWebRequest::SetHttpClient(nullptr);
    Common::ObservableWebRequest::RemovePair("Authorization");
    // Nothing secret ever reached the log.
    const std::string digest = *Utilities::StringExtension::MD5(std::string(kPassword));
    for (const auto& line : logLines) {
      EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
      EXPECT_EQ(line.find(digest), std::string::npos) << line;
      EXPECT_EQ(line.find(kToken), std::string::npos) << line;
    }
    Log::SetSink(nullptr);
    Log::SetDebugEnabled(false);
  }

  // A process start: a new session over the same storage, and the launcher.
  void Start() {
    router.reset();
    session.reset();
    // The fake platform and the page recorder live on, so a second call acts as a restart with the
    // preferences and credentials of the previous run.
    session = std::make_unique<LoginStatusManager>(fake.Get());
    router = std::make_unique<SessionRouter>(*session, pages);
    router->Start();
    // Runs what is already due without moving the virtual clock.
    scheduler.AdvanceBy(0ms);  // the stored password arrives
  }

  // Typed credentials and a successful sign-in.
  void SignIn(int loginCount) {
    // The typed values are set before Login, which remembers them. The service's answer is handed
    // in directly, so no sign-in request shows up among the recorded ones.
    auto& account = session->AccountInfo();
    account.SetAccount("13800000001");
    account.SetPassword(kPassword);
    account.SetAgreementChecked(true);
    session->Login(User(loginCount));
    scheduler.AdvanceBy(0ms);
  }

  // Compares the start of the address, so calls with a query string are found by their path alone.
  std::vector<HttpRequest> RequestsTo(const std::string& path) const {
    std::vector<HttpRequest> out;
    for (const auto& r : fake.http.Requests())
      if (r.url.rfind(std::string(kHost) + path, 0) == 0) out.push_back(r);
    return out;
  }

  void ScriptClients(std::string json) {
    // The final 1 limits the script to one request; a test that expects another answer has to
    // script it again.
    fake.http.Script(
        [](const HttpRequest& r) { return r.url.find("api/ARAuth/clients") != std::string::npos; },
        FakeHttpClient::Response(200, std::move(json)), {}, 1);
  }

  std::vector<std::string> logLines;
  // Declared before the platform, which is built on it. Members go in reverse order, so the
  // scheduler and the platform outlive the session and the router.
  Rx::VirtualScheduler scheduler;
  Platform::FakePlatform fake{scheduler};
  RecordingPages pages;
  std::unique_ptr<LoginStatusManager> session;
  std::unique_ptr<SessionRouter> router;
};

TEST_F(SessionTest, FirstStartShowsTheLaunchPageSecondStartTheLoginPage) {
  Start();
  EXPECT_EQ(session->Status().Value(), LoginStatus::Launching);
  EXPECT_EQ(pages.Take(), std::vector<std::string>{"replace:LaunchPanel"});
  // The session moves to UnLogin, and the router answers with the login page within this call.
  Panel::CompleteFirstLaunch(*session);
  EXPECT_EQ(session->Status().Value(), LoginStatus::UnLogin);
  EXPECT_EQ(pages.Take(), std::vector<std::string>{"replace:Login"});
  EXPECT_EQ(fake.preferences.GetString("isFirstLaunch", ""), "1");

  // The same storage now holds the marker, so the launch page does not come back.
  Start();
  EXPECT_EQ(pages.Take(), std::vector<std::string>{"replace:Login"});
  EXPECT_TRUE(std::find(logLines.begin(), logLines.end(), "MacAddress: 020000000001") !=
              logLines.end());
}

TEST_F(SessionTest, StartForgetsThePolicyAddress) {
  fake.preferences.SetString("policyUrl", "https://old/p");
  fake.preferences.SetString("policyVersion", "3");
  Start();
  EXPECT_FALSE(fake.preferences.Contains("policyUrl"));
  // Just the address is forgotten at the start; the stored version has to survive it.
  EXPECT_EQ(fake.preferences.GetString("policyVersion", ""), "3");
}

TEST_F(SessionTest, FirstLoginAddsTheHeaderBeforeTheProfilePage) {
  // Marks the launch page as already shown, so the test begins at the login page.
  fake.preferences.SetString("isFirstLaunch", "1");
  Start();
  pages.Take();
  SignIn(1);
  EXPECT_EQ(session->Status().Value(), LoginStatus::SetUserInfo);
  // Read without Take, which would drop the headers needed on the next line.
  ASSERT_EQ(pages.calls, std::vector<std::string>{"push:UserInfo"});
  // The router adds no header for SetUserInfo, so the session itself must have set it before
  // announcing that state.
  EXPECT_EQ(pages.headers[0], std::string("Bearer ") + kToken);
  // Remembered: account and agreement in the preferences, the password only in the store.
  EXPECT_EQ(fake.preferences.GetString("AccountKey", ""), "13800000001");
  EXPECT_EQ(fake.preferences.GetInt("AgreementKey", 0), 1);
  EXPECT_FALSE(fake.preferences.Contains("LoginCodeKey"));
  EXPECT_EQ(fake.credentials.Entries().at("LoginCodeKey"), kPassword);
  EXPECT_GE(fake.preferences.FlushCount(), 1);
  pages.Take();
  // Stands for the end of the profile step: the state becomes Login and the root page replaces the
  // whole stack.
  session->PushToLogin();
  EXPECT_EQ(pages.Take(), std::vector<std::string>{"replace:LoginRoot"});
}

TEST_F(SessionTest, FirstLoginWithoutAProfilePageGoesOnToTheRootPage) {
  fake.preferences.SetString("isFirstLaunch", "1");
  Start();
  pages.Take();
  pages.userInfoRegistered = false;
  SignIn(1);
  EXPECT_EQ(session->Status().Value(), LoginStatus::Login);
  // A single sign-in causes both calls: the push is refused, and the router moves the session on
  // from inside its own status callback.
  EXPECT_EQ(pages.Take(), (std::vector<std::string>{"push:UserInfo", "replace:LoginRoot"}));
}

TEST_F(SessionTest, LaterLoginsGetTheHeaderFromTheLauncher) {
  fake.preferences.SetString("isFirstLaunch", "1");
  Start();
  pages.Take();
  // A subscriber that came before the launcher sees the state before the header.
  session.reset();
  router.reset();
  session = std::make_unique<LoginStatusManager>(fake.Get());
  std::vector<std::string> early;
  // Subscribed before the router exists, so this callback runs first when the state changes.
  auto sub = session->Status().Subscribe([&early](LoginStatus s) {
    if (s == LoginStatus::Login) early.push_back(Header());
  });
  router = std::make_unique<SessionRouter>(*session, pages);
  pages.Take();
  SignIn(2);
  sub.Unsubscribe();
  // Exactly one Login was seen, and at that moment there was no header yet; the router adds it in
  // its own callback, before the page changes.
  EXPECT_EQ(early, std::vector<std::string>{""});
  ASSERT_EQ(pages.calls, std::vector<std::string>{"replace:LoginRoot"});
  EXPECT_EQ(pages.headers[0], std::string("Bearer ") + kToken);
}

TEST_F(SessionTest, SingleDeviceCheckEveryMinuteKeepsTheSessionWhileThisDeviceIsLatest) {
  fake.preferences.SetString("isFirstLaunch", "1");
  Start();
  SignIn(2);
  pages.Take();
  // Unsorted; the latest LoginTime (as text) is this device's.
  ScriptClients(Clients({{"OTHER2", "2024-05-01 08:00:00"},
                         {kThisId, "2024-05-02 09:30:00"},
                         {"OTHER1", "2024-04-30 23:59:59"}}));
  // One second short of the interval nothing may go out; the next second brings the first check.
  scheduler.AdvanceBy(59s);
  EXPECT_TRUE(RequestsTo("api/ARAuth/clients").empty());
  scheduler.AdvanceBy(1s);
  const auto checks = RequestsTo("api/ARAuth/clients");
  ASSERT_EQ(checks.size(), 1u);
  // The loginId is the phone number from the sign-in, not the user id "5".
  EXPECT_EQ(
      checks[0].url,
      std::string(kHost) + "api/ARAuth/clients?loginId=13800000001&channel=0&softwareId=Orvanta");
  EXPECT_EQ(*Platform::FindHeader(checks[0].headers, "Authorization"),
            std::string("Bearer ") + kToken);
  EXPECT_EQ(session->Status().Value(), LoginStatus::Login);
  EXPECT_TRUE(pages.Take().empty());
  // Still checking.
  ScriptClients(Clients({}));
  scheduler.AdvanceBy(60s);
  EXPECT_EQ(RequestsTo("api/ARAuth/clients").size(), 2u);
  EXPECT_EQ(session->Status().Value(), LoginStatus::Login);
}

TEST_F(SessionTest, SingleDeviceCheckSignsOutWhenAnotherDeviceIsLatest) {
  fake.preferences.SetString("isFirstLaunch", "1");
  Start();
  SignIn(2);
  pages.Take();
  // The other device is one second ahead, the smallest difference that the time format can show.
  ScriptClients(Clients({{"OTHER", "2024-05-02 09:30:01"}, {kThisId, "2024-05-02 09:30:00"}}));
  scheduler.AdvanceBy(60s);
  EXPECT_EQ(session->Status().Value(), LoginStatus::RemoteLogin);
  // The login page comes before the pause; a paused navigator would refuse the replacement.
  EXPECT_EQ(pages.calls, (std::vector<std::string>{"replace:Login", "nav:off"}));
  EXPECT_EQ(pages.headers[0], "");  // removed before the login page came
  // This device's sign-out went out with the session's token.
  const auto logouts = RequestsTo("api/ARAuth/logout");
  ASSERT_EQ(logouts.size(), 1u);
  // The sign-out names the user by id, "5", while the check above uses the phone number.
  EXPECT_EQ(logouts[0].body, Panel::LogoutBody("5", kThisId));
  // The request was built before the header was removed, so it still carries the token although
  // the login page is shown without one.
  EXPECT_EQ(*Platform::FindHeader(logouts[0].headers, "Authorization"),
            std::string("Bearer ") + kToken);
  // No automatic login next time; the credentials stay remembered.
  EXPECT_FALSE(fake.preferences.Contains("AgreementKey"));
  EXPECT_EQ(fake.preferences.GetString("AccountKey", ""), "13800000001");
  EXPECT_EQ(fake.credentials.Entries().count("LoginCodeKey"), 1u);
  pages.Take();
  // The two steps add up to NavigatorPause, 500 ms: still paused at 499, active again at 500.
  scheduler.AdvanceBy(499ms);
  EXPECT_FALSE(pages.navigatorActive);
  scheduler.AdvanceBy(1ms);
  EXPECT_EQ(pages.Take(), std::vector<std::string>{"nav:on"});
  // No further checks until the next login.
  scheduler.AdvanceBy(5min);
  EXPECT_EQ(RequestsTo("api/ARAuth/clients").size(), 1u);
  EXPECT_EQ(session->DetectionCount(), 0u);
  scheduler.AdvanceBy(0ms);
  EXPECT_TRUE(std::find(logLines.begin(), logLines.end(), "退出登录成功") != logLines.end());
}

TEST_F(SessionTest, RegainingFocusChecksAtOnceAndReadsTheClipboard) {
  fake.preferences.SetString("isFirstLaunch", "1");
  Start();
  SignIn(2);
  pages.Take();
  // The sharer "77" differs from the signed-in user "5", so the text counts as an offer.
  fake.clipboard.SetText(WriteShareMessage({"12", "13"}, "77"));
  ScriptClients(Clients({{kThisId, "2024-05-02 09:30:00"}}));
  // Losing the focus must not trigger a check; gaining it does.
  fake.appState.SetFocused(false);
  EXPECT_TRUE(RequestsTo("api/ARAuth/clients").empty());
  fake.appState.SetFocused(true);
  // The clock has not moved since the sign-in, so this request comes from the focus change and not
  // from the minute timer.
  EXPECT_EQ(RequestsTo("api/ARAuth/clients").size(), 1u);
  EXPECT_EQ(pages.Take(), std::vector<std::string>{"alert:77给你分享了2例检查数据|查看详情|取消"});
  EXPECT_TRUE(std::find(logLines.begin(), logLines.end(), "应用回到前台") != logLines.end());
}

TEST_F(SessionTest, FailedChecksToastEachTimeAndKeepTheSession) {
  fake.preferences.SetString("isFirstLaunch", "1");
  Start();
  SignIn(2);
  pages.Take();
  // A service error, a transport failure, then no answer at all (15 s time-out).
  fake.http.Script([](const HttpRequest& r) { return r.url.find("clients") != std::string::npos; },
                   FakeHttpClient::Response(200, R"({"code":401,"message":"x"})"), {}, 1);
  fake.http.Script([](const HttpRequest& r) { return r.url.find("clients") != std::string::npos; },
                   FakeHttpClient::Failure(Platform::HttpErrorKind::Transport, "down"), {}, 1);
  const std::string toast = "toast:当前网络不通畅,请检查你的网络";
  scheduler.AdvanceBy(60s);
  EXPECT_EQ(pages.Take(), std::vector<std::string>{toast});
  // The result was already NetError, and the toast still has to come again: equal results are
  // reported each time.
  scheduler.AdvanceBy(60s);
  EXPECT_EQ(pages.Take(), std::vector<std::string>{toast});
  // The third request goes out at 60 s without a scripted answer; 14 s later it is still pending,
  // and the next second reaches the time-out.
  scheduler.AdvanceBy(60s + 14s);
  EXPECT_TRUE(pages.Take().empty());
  scheduler.AdvanceBy(1s);
  EXPECT_EQ(pages.Take(), std::vector<std::string>{toast});
  EXPECT_EQ(session->Single().Value(), SingleLoginStatus::NetError);
  // Being unable to check does not count as being signed in elsewhere, so the user stays signed
  // in.
  EXPECT_EQ(session->Status().Value(), LoginStatus::Login);
}

TEST_F(SessionTest, LogoutKeepsTheCredentialsLogoffForgetsThem) {
  fake.preferences.SetString("isFirstLaunch", "1");
  Start();
  SignIn(2);
  pages.Take();
  session->Logout();
  scheduler.AdvanceBy(0ms);
  EXPECT_EQ(session->Status().Value(), LoginStatus::Logout);
  EXPECT_EQ(pages.calls, std::vector<std::string>{"replace:Login"});
  EXPECT_EQ(pages.headers[0], "");
  // Sent once, although both the session and the router take part in the sign-out.
  EXPECT_EQ(RequestsTo("api/ARAuth/logout").size(), 1u);
  EXPECT_EQ(session->DetectionCount(), 0u);
  // Ten intervals without a request show that the minute timer ended with the session.
  scheduler.AdvanceBy(10min);
  EXPECT_TRUE(RequestsTo("api/ARAuth/clients").empty());

  Start();  // next start: remembered, but no automatic login
  EXPECT_EQ(session->AccountInfo().Account(), "13800000001");
  EXPECT_EQ(session->AccountInfo().Password(), kPassword);
  // The agreement is the one part that Logout forgets, and it is what keeps CanLogin false here.
  EXPECT_FALSE(session->AccountInfo().AgreementChecked());
  EXPECT_FALSE(session->AccountInfo().CanLogin());

  SignIn(3);
  // Ends in the same state as Logout but also clears the account and the stored password, so the
  // next start finds empty fields.
  session->Logoff();
  scheduler.AdvanceBy(0ms);
  EXPECT_EQ(session->Status().Value(), LoginStatus::Logout);
  EXPECT_FALSE(fake.preferences.Contains("AccountKey"));
  EXPECT_FALSE(fake.preferences.Contains("AgreementKey"));
  EXPECT_EQ(fake.credentials.Entries().count("LoginCodeKey"), 0u);
  Start();
  EXPECT_EQ(session->AccountInfo().Account(), "");
  EXPECT_EQ(session->AccountInfo().Password(), "");
}

TEST_F(SessionTest, ShareOffersOfOthersAreShownOwnMessagesStay) {
  fake.preferences.SetString("isFirstLaunch", "1");
  Start();
  SignIn(2);
  pages.Take();
  std::vector<ShareInfo> shared;
  auto sub = session->Share().Subscribe([&shared](const ShareInfo& s) { shared.push_back(s); });

  // "5" is the id that User() gives the signed-in user, which makes this the reader's own message.
  const std::string own = WriteShareMessage({"12", "13"}, "5");
  fake.clipboard.SetText(own);
  session->GetShareInfo();
  EXPECT_EQ(fake.clipboard.GetText(), own);
  // Subscribing delivered nothing either, so the share stream does not replay an earlier offer.
  EXPECT_TRUE(shared.empty());

  fake.clipboard.SetText(WriteShareMessage({"12", "13"}, "77"));
  session->GetShareInfo();
  // A shown offer is taken off the clipboard, so regaining the focus does not offer it again.
  EXPECT_EQ(fake.clipboard.GetText(), "");
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(shared[0], (ShareInfo{{"77", {"12", "13"}}}));
  EXPECT_EQ(pages.Take(), std::vector<std::string>{"alert:77给你分享了2例检查数据|查看详情|取消"});
  // Confirming hands the ids and the sharer on as an acceptance, which the launcher
  // leaves alone.
  ASSERT_TRUE(pages.confirmAlert);
  pages.confirmAlert();
  ASSERT_EQ(shared.size(), 2u);
  // The key "" sorts before "$u", which is how OnShare recognises the acceptance and shows no
  // second alert.
  EXPECT_EQ(shared[1], (ShareInfo{{"", {"12", "13"}}, {"$u", {"77"}}}));
  EXPECT_TRUE(pages.Take().empty());

  // Ten ids are one more than kMaxShareIds: nothing is published, and the text stays on the
  // clipboard.
  fake.clipboard.SetText(
      WriteShareMessage({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, "77"));
  session->GetShareInfo();
  EXPECT_EQ(shared.size(), 2u);
  EXPECT_NE(fake.clipboard.GetText(), "");
  sub.Unsubscribe();
}

TEST_F(SessionTest, PasswordStorage) {
  // An older version kept the password in the plain preferences: it moves.
  fake.preferences.SetString("LoginCodeKey", kPassword);
  fake.preferences.SetString("AccountKey", "abc");
  fake.preferences.SetInt("AgreementKey", 1);
  Start();
  EXPECT_TRUE(session->AccountInfo().IsLoaded());
  EXPECT_EQ(session->AccountInfo().Password(), kPassword);
  EXPECT_FALSE(fake.preferences.Contains("LoginCodeKey"));
  EXPECT_EQ(fake.credentials.Entries().at("LoginCodeKey"), kPassword);
  // All three parts hold: "abc" is long enough, the password has 11 characters and the stored
  // agreement is 1.
  EXPECT_TRUE(session->AccountInfo().CanLogin());

  // The agreement counts only as 1.
  fake.preferences.SetInt("AgreementKey", 2);
  Start();
  EXPECT_FALSE(session->AccountInfo().AgreementChecked());

  // The stored password arrives later than the session; typing first wins.
  session.reset();
  router.reset();
  // Built without Start, which would advance the scheduler and deliver the stored password at
  // once.
  session = std::make_unique<LoginStatusManager>(fake.Get());
  EXPECT_FALSE(session->AccountInfo().IsLoaded());
  int loaded = 0;
  session->AccountInfo().WhenLoaded().Subscribe([&loaded] { ++loaded; });
  // Typed while the store has not answered yet, so the late value must not overwrite it.
  session->AccountInfo().SetPassword("typed123");
  scheduler.AdvanceBy(0ms);
  // Loading is still reported once, although the loaded password was not used.
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(session->AccountInfo().Password(), "typed123");
  // A subscriber that comes after loading is called at once, without the clock moving.
  session->AccountInfo().WhenLoaded().Subscribe([&loaded] { ++loaded; });
  EXPECT_EQ(loaded, 2);
}

TEST_F(SessionTest, AStoreWithoutSecretServiceKeepsNothingInThePlainPreferences) {
  // From here on the credential store fails, both for the read at the start and for the write
  // after the sign-in.
  fake.credentials.SetFailure("no secret service");
  fake.preferences.SetString("isFirstLaunch", "1");
  Start();
  // A failing store still ends the loading, with an empty password, so whoever waits for it goes
  // on.
  EXPECT_TRUE(session->AccountInfo().IsLoaded());
  EXPECT_EQ(session->AccountInfo().Password(), "");
  SignIn(2);
  EXPECT_FALSE(fake.preferences.Contains("LoginCodeKey"));
  EXPECT_TRUE(fake.credentials.Entries().empty());
  const bool reported = std::any_of(logLines.begin(), logLines.end(), [](const std::string& l) {
    // Finding the text at position 0 means that the line starts with it; more may follow.
    return l.find("credential store: remembering the password failed: no secret service") == 0;
  });
  EXPECT_TRUE(reported);
}

TEST_F(SessionTest, RememberedCredentialRules) {
  Start();
  auto& a = session->AccountInfo();
  // These limits are narrower than those in RegexUtilTest: an account that is not a phone number
  // has a letter first and 3 to 8 characters, a password 8 to 12. On the other hand the password
  // needs no digit.
  const struct {
    const char* account;
    const char* password;
    bool agreement;
    bool canLogin;
  } cases[] = {
      {"13800000001", "demo1234", true, true},
      {"13800000001", "demo1234", false, false},
      {"abc", "abcdefgh", true, true},  // no digit needed here
      {"ab", "demo1234", true, false},
      {"abcdefgh", "demo1234", true, true},  // letter + 7
      {"abcdefghi", "demo1234", true, false},
      {"1abc", "demo1234", true, false},      // ids start with a letter here
      {"abc", "demo12345678", true, true},    // 12
      {"abc", "demo123456789", true, false},  // 13
      {"abc", "demo123", true, false},
  };
  // The rows share one session, so every row sets all three values and depends on nothing from the
  // row before.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.account) + " " + c.password);
    a.SetAccount(c.account);
    a.SetPassword(c.password);
    a.SetAgreementChecked(c.agreement);
    EXPECT_EQ(a.CanLogin(), c.canLogin);
  }
  // The last row left "demo123" behind, so the password is set again before its digest is
  // compared.
  a.SetPassword("demo1234");
  EXPECT_EQ(a.pwdMd5(), "6e9bece1914809fb8493146417e722f6");
}

TEST_F(SessionTest, PolicyLink) {
  Start();
  std::vector<std::string> errors;
  auto show = [&errors](const std::string& e) { errors.push_back(e); };
  const std::string url = std::string(kHost) + "api/PrivacyPolicy";
  fake.http.Script(
      HttpMethod::Get, url,
      FakeHttpClient::Response(
          200, R"({"code":200,"message":"ok","data":{"version":"2","url":"https://h/p.html"}})"),
      {}, 1);
  session->GetPolicyUrl(show);
  scheduler.AdvanceBy(0ms);
  EXPECT_TRUE(errors.empty());
  // The address is stored as well as opened; Start removes it again in the next run.
  EXPECT_EQ(fake.preferences.GetString("policyUrl", ""), "https://h/p.html");
  EXPECT_EQ(fake.browser.Opened(), std::vector<std::string>{"https://h/p.html"});

  fake.http.Script(HttpMethod::Get, url,
                   FakeHttpClient::Response(200, R"({"code":403,"message":"不可用"})"), {}, 1);
  // This reply carries the service's own message, which is shown as it stands. The next two, a
  // file address and a missing address, give the general text instead.
  session->GetPolicyUrl(show);
  fake.http.Script(HttpMethod::Get, url,
                   FakeHttpClient::Response(
                       200, R"({"code":200,"message":"ok","data":{"url":"file:///etc/passwd"}})"),
                   {}, 1);
  session->GetPolicyUrl(show);
  fake.http.Script(
      HttpMethod::Get, url,
      FakeHttpClient::Response(200, R"({"code":200,"message":"ok","data":{"version":"2"}})"), {},
      1);
  session->GetPolicyUrl(show);
  scheduler.AdvanceBy(0ms);
  EXPECT_EQ(errors, (std::vector<std::string>{"不可用", "获取隐私协议失败", "获取隐私协议失败"}));
  // None of the three failures opened a page; the one entry is from the first request.
  EXPECT_EQ(fake.browser.Opened().size(), 1u);

  // No browser starts: the address is on the clipboard, and the user is told so.
  fake.browser.SetFailOpen(true);
  fake.http.Script(
      HttpMethod::Get, url,
      FakeHttpClient::Response(
          200, R"({"code":200,"message":"ok","data":{"version":"2","url":"https://h/p.html"}})"),
      {}, 1);
  session->GetPolicyUrl(show);
  scheduler.AdvanceBy(0ms);
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors.back(), "无法打开页面，网址已复制到剪贴板");
  EXPECT_EQ(fake.clipboard.GetText(), "https://h/p.html");

  // Pending policy requests end with the sign-out.
  SignIn(2);
  // No reply is scripted, so the request is still waiting when the user signs out.
  session->GetPolicyUrl(show);
  session->Logout();
  // Longer than the 15 s time-out seen in the device checks, so a request still alive would have
  // reported a fifth error by now.
  scheduler.AdvanceBy(20s);
  EXPECT_EQ(errors.size(), 4u);
}

}  // namespace
}  // namespace Orvanta
