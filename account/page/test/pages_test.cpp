// The launcher, the launch page, the login page, the policy dialog and the root page
// with their real templates: offscreen, on virtual time, fake platform and HTTP.
#include <gtest/gtest.h>

#include <QPointer>
#include <functional>

#include "account/login_request.h"
#include "account/page/account_qml.h"
#include "account/page/launcher.h"
#include "account/page/login.h"
#include "account/page/login_root.h"
#include "account/page/policy_update.h"
#include "app/route_table.h"
#include "core/record/json.h"
#include "library/page/home_page.h"
#include "library/page/library_qml.h"
#include "library/page/model_list.h"
#include "net/network_link.h"
#include "net/observable_web_request.h"
#include "platform/fake/fake_platform.h"
#include "ui/alerts/alert_content.h"
#include "ui/alerts/toast_content.h"
#include "ui/bars/bottom_tab_bar_item.h"
#include "ui/nav/route_manager.h"
#include "ui/nav/view_query.h"
#include "ui/test/page_test_support.h"
#include "ui/test/ui_test_support.h"
#include "ui/text/interactable_text.h"
#include "ui/widgets/color_util.h"
#include "ui/widgets/round_rect_graphic.h"

namespace Orvanta::Panel {
namespace {

using namespace std::chrono_literals;
using Platform::FakeHttpClient;
using Platform::HttpMethod;
using Platform::HttpRequest;
using UI::Testing::Click;
using UI::Testing::Envelope;
using UI::Testing::FindAll;

constexpr const char* kHost = "https://svc.test/";

// The login count steers the flow after sign-in: the tests pass 1 to land on the profile step and
// 5 or 6 to land on the root page. The "pwd" value is what later appears in the Authorization
// header as "Bearer tok-abc".
std::string UserJson(int loginCount) {
  return R"({"id":"demo01","phone":"13800000001","name":"李医生","pwd":"tok-abc","loginCount":)" +
         std::to_string(loginCount) + "}";
}

// Each test drives a real Launcher against fake services. LoginStatusManager, NetworkLink and
// ObservableWebRequest hold process-wide state, so the constructor points them at this fixture's
// fakes and the destructor detaches them again.
class AccountPagesTest : public ::testing::Test {
 protected:
  // Runs once for the suite, since type and route registration is process-wide, and before a
  // fixture instantiates a template that needs those types.
  static void SetUpTestSuite() {
    UI::Testing::EnsureApp();
    RegisterAccountQmlTypes();
    App::RegisterRoutes();
    // The root page's tabs are the study library's.
    RegisterLibraryQmlTypes();
  }

  // The members are already built when this body runs, so the shared client can point at
  // fake.http. The shared manager is reset before it is configured, so nothing from a previous
  // test leaks in. The overlay is a child of the root with z 10, which stacks it above the sibling
  // pages.
  AccountPagesTest() {
    Define::NetworkLink::SetHost(kHost);
    Common::ObservableWebRequest::SetHttpClient(&fake.http);
    LoginStatusManager::ResetShared();
    LoginStatusManager::Configure(fake.Get());
    overlay = new QQuickItem(f.root.get());
    overlay->setSize(f.root->size());
    overlay->setZ(10);
  }
  // The order matters. The pages go first, while the scheduler, the fakes and the shared manager
  // they use still exist; then pending deletes are flushed, and only then are the shared objects
  // reset. The HTTP client pointer is cleared because fake dies right after this body, and the
  // Authorization header because a login in one test would otherwise show up in the next.
  ~AccountPagesTest() override {
    launcher.reset();
    UI::Testing::UiFixture::FlushDeletes();
    LoginStatusManager::ResetShared();
    Common::ObservableWebRequest::SetHttpClient(nullptr);
    Common::ObservableWebRequest::RemovePair("Authorization");
  }

  // Writes the same keys the app reads back at start, so a test can begin as if an earlier session
  // had stored them. The password goes to the credential store, the rest to preferences; the final
  // zero advance lets the write finish before a launch reads it.
  void Remember(const char* account, const char* password, bool agreement) {
    fake.preferences.SetString("AccountKey", account);
    fake.preferences.SetInt("AgreementKey", agreement ? 1 : 0);
    fake.credentials.Write("LoginCodeKey", password, nullptr);
    f.Advance(0ms);
  }

  // make_unique builds the new launcher before the assignment destroys the old one. A test that
  // launches twice therefore calls launcher.reset() first, so that two page stacks never share the
  // root.
  void Launch() {
    launcher = std::make_unique<Launcher>(f.root.get(), overlay, LoginStatusManager::Shared());
    launcher->Start();
    f.Advance(0ms);  // the stored password arrives
  }

  // A start after the first: the launch page was seen, the policy version `agreed` was
  // agreed to (none when null), the service's policy is `current`; with `account`, its
  // password and the agreement remembered; with `loginCount` the service signs in.
  struct Restart {
    // With both versions at "2" there is no policy change, so the default restart shows no policy
    // dialog.
    const char* agreed = "2";
    const char* current = "2";
    // A delay above zero keeps the login page observable before the policy answer, since the
    // automatic login waits for that answer.
    Rx::Duration policyDelay{};
    const char* account = nullptr;
    const char* password = "demo1234";
    // Zero leaves the login address without a scripted answer.
    int loginCount = 0;
  };
  // Preferences, credentials and scripts must all be in place before Launch(), because starting
  // the launcher already reads the stored state and advances the scheduler.
  void LaunchAgain(const Restart& r) {
    fake.preferences.SetString("isFirstLaunch", "1");
    // Null leaves the key absent, which is a different case from an older version: absent gives
    // the "please read" dialog, "1" against "2" gives the "we updated" one.
    if (r.agreed) fake.preferences.SetString("policyVersion", r.agreed);
    if (r.account) Remember(r.account, r.password, true);
    ScriptPolicy(r.current, r.policyDelay);
    if (r.loginCount > 0) ScriptLogin(Envelope(200, "ok", UserJson(r.loginCount)));
    Launch();
  }

  // An empty stack gives a null string, so a comparison fails as an ordinary expectation instead
  // of dereferencing a null panel.
  QString TopKey() {
    auto* top = launcher->navigator().TopPanel();
    return top ? top->key() : QString();
  }
  // Null when another page is on top, so callers that expect the login page check the result
  // before using it.
  Login* LoginPage() { return dynamic_cast<Login*>(launcher->navigator().TopPanel()); }

  void ScriptPolicy(const char* version, Rx::Duration delay = {}) {
    fake.http.Script(
        HttpMethod::Get, std::string(kHost) + "api/PrivacyPolicy",
        FakeHttpClient::Response(200, Envelope(200, "ok",
                                               std::string(R"({"version":")") + version +
                                                   R"(","url":"https://svc.test/privacy.html"})")),
        delay);
  }
  // The HTTP status is 200 whatever the outcome: success or refusal is told by the code inside the
  // envelope, as in the 400 envelope of the wrong-password test.
  void ScriptLogin(std::string body) {
    fake.http.Script(HttpMethod::Post, std::string(kHost) + "api/ARAuth/login",
                     FakeHttpClient::Response(200, std::move(body)), {}, 1);
  }
  // Filters by the exact address, so policy and client-check requests do not count. It returns
  // copies in the order the requests were recorded.
  std::vector<HttpRequest> Logins() const {
    std::vector<HttpRequest> out;
    for (const auto& r : fake.http.Requests())
      if (r.url == std::string(kHost) + "api/ARAuth/login") out.push_back(r);
    return out;
  }
  QStringList Toasts() {
    QStringList out;
    for (auto* t : FindAll<UI::ToastContent>(f.root.get()))
      out << t->ToastTitle()->property("text").toString();
    return out;
  }
  // Replaces the whole text through the property rather than appending keystrokes, so the page
  // sees one change per call.
  void Type(QQuickItem* field, const QString& text) { field->setProperty("text", text); }
  // The enabled flag is read from the first button found within loginButton, not from loginButton
  // itself.
  bool ButtonEnabled(Login* page) {
    return UI::FirstButton(page->loginButton)->property("enabled").toBool();
  }

  // Members are destroyed in reverse order, so their declaration order is part of the setup: the
  // trap outlives the others and launcher goes before the fixture and the fakes it uses.
  UI::Testing::MessageTrap trap;
  UI::Testing::UiFixture f;
  // Takes the fixture's scheduler, so fake answers and page timers run on one virtual clock. It
  // must stay declared after f.
  Platform::FakePlatform fake{f.scheduler};
  // Not owned here: its Qt parent, the root item, deletes it.
  QQuickItem* overlay = nullptr;
  std::unique_ptr<Launcher> launcher;
};

TEST_F(AccountPagesTest, EveryTemplateLoadsWithItsController) {
  UI::UiContext& context = *f.context;
  for (const char* path : {"Prefab/Launch", "Prefab/Login", "Prefab/LoginRoot"}) {
    SCOPED_TRACE(path);
    QQuickItem* view = context.Instantiate(QString::fromLatin1(path), f.root.get());
    ASSERT_NE(view, nullptr);
    auto* config = UI::PanelConfiguration::Find(view);
    ASSERT_NE(config, nullptr);
    EXPECT_NE(config->Panel(), nullptr);
    // Deleted at once, so the next template starts under a root without the previous view.
    delete view;
  }
  QQuickItem* dialog = Utilities::CreatePolicyUpadteAlert(f.root.get(), nullptr);
  ASSERT_NE(dialog, nullptr);
  auto* policy = qobject_cast<Utilities::PolicyUpdate*>(dialog);
  EXPECT_NE(policy->AgreeBtn(), nullptr);
  EXPECT_NE(policy->UnAgreeBtn(), nullptr);
  EXPECT_NE(qobject_cast<Utilities::InteractableText*>(policy->PolicyInteractableText()), nullptr);
  EXPECT_EQ(dialog->size(), f.root->size());
}

TEST_F(AccountPagesTest, FirstStartShowsTheLaunchPageForFiveSecondsSecondStartTheLoginPage) {
  Launch();
  EXPECT_EQ(TopKey(), "LaunchPanel");
  EXPECT_EQ(launcher->navigator().Stack().size(), 1u);
  // Checks the exact limit: after 4999 ms the launch page still stands, and the next millisecond
  // completes the 5 s.
  f.Advance(4999ms);
  EXPECT_EQ(TopKey(), "LaunchPanel");
  f.Advance(1ms);
  EXPECT_EQ(TopKey(), "Login");
  EXPECT_EQ(fake.preferences.GetString("isFirstLaunch", ""), "1");
  EXPECT_EQ(LoginStatusManager::Shared().Status().Value(), LoginStatus::UnLogin);
  f.Advance(10s);  // the replaced launch pages leave nothing running
  EXPECT_EQ(TopKey(), "Login");

  // The launcher goes before the manager it was given. The "isFirstLaunch" flag lives in
  // fake.preferences and survives both resets, which is why the second start goes straight to the
  // login page.
  launcher.reset();
  LoginStatusManager::ResetShared();
  Launch();
  EXPECT_EQ(TopKey(), "Login");
}

TEST_F(AccountPagesTest, TheLaunchPageButtonsLeadToLoginAndRegistrationAtOnce) {
  for (const char* button : {"launchLogin", "launchRegister"}) {
    SCOPED_TRACE(button);
    // The first round stores this flag, so without removing it the second round would skip the
    // launch page.
    fake.preferences.Remove("isFirstLaunch");
    LoginStatusManager::ResetShared();
    LoginStatusManager::Configure(fake.Get());
    Launch();
    ASSERT_EQ(TopKey(), "LaunchPanel");
    f.Advance(1s);
    QQuickItem* item = launcher->navigator().TopPanel()->gameNode()->findChild<QQuickItem*>(button);
    ASSERT_NE(item, nullptr);
    Click(item);
    const bool toRegister = std::string(button) == "launchRegister";
    // Both buttons replace the launch page with the login page. Registration is then pushed on
    // top, so going back from it leads to the login page: two entries instead of one.
    ASSERT_EQ(launcher->navigator().Stack().size(), toRegister ? 2u : 1u);
    EXPECT_EQ(launcher->navigator().Stack()[0]->key(), "Login");
    EXPECT_EQ(TopKey(), toRegister ? "Register" : "Login");
    EXPECT_EQ(fake.preferences.GetString("isFirstLaunch", ""), "1");
    f.Advance(10s);  // the launch page's own timer is gone with it
    EXPECT_EQ(TopKey(), toRegister ? "Register" : "Login");
    launcher.reset();
    f.FlushDeletes();
  }
}

TEST_F(AccountPagesTest, ALinkWhoseBrowserCannotStartSaysSoAndCopiesTheAddress) {
  fake.preferences.SetString("policyUrl", "https://svc.test/privacy.html");
  LaunchAgain({});
  f.Advance(0ms);
  Login* page = LoginPage();
  ASSERT_NE(page, nullptr);
  fake.browser.SetFailOpen(true);
  // Emits the link signal directly with its name, so the test does not depend on where the link
  // text is laid out.
  emit qobject_cast<Utilities::InteractableText*>(page->agreementInteractableText)
      ->clickInteractableText("policy");
  EXPECT_EQ(Toasts(), QStringList{"无法打开页面，网址已复制到剪贴板"});
  EXPECT_EQ(fake.clipboard.GetText(), "https://svc.test/privacy.html");
  EXPECT_TRUE(fake.browser.Opened().empty());
  EXPECT_EQ(TopKey(), "Login");
}

TEST_F(AccountPagesTest, RememberedCredentialsSignInAutomaticallyToTheRootPage) {
  // The 10 ms delay opens a window in which the filled-in page can be checked before a login is
  // sent.
  LaunchAgain({.policyDelay = 10ms, .account = "13800000001", .loginCount = 5});
  ASSERT_EQ(TopKey(), "Login");
  Login* page = LoginPage();
  EXPECT_EQ(page->accountIF->property("text").toString(), "13800000001");
  EXPECT_EQ(page->passwordIF->property("text").toString(), "demo1234");
  EXPECT_TRUE(page->agreementToggle->property("checked").toBool());
  EXPECT_TRUE(ButtonEnabled(page));
  // The form is complete and the button enabled, yet nothing is sent until the policy answer
  // confirms that the agreement still holds.
  EXPECT_TRUE(Logins().empty());
  f.Advance(10ms);  // the policy answer, then the login and its answer
  const auto logins = Logins();
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].body, LoginBody("13800000001", "demo1234", "020000000001"));
  EXPECT_EQ(TopKey(), "LoginRoot");
  EXPECT_EQ(*Platform::FindHeader(logins[0].headers, "Content-Type"), "application/json");
  // The root page's two tabs: the study list and the user's page.
  auto* root = dynamic_cast<LoginRoot*>(launcher->navigator().TopPanel());
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->TabBar(), nullptr);
  const auto& items = root->TabBar()->BottomItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->Title(), "检查");
  EXPECT_EQ(items[1]->Title(), "我的");
  EXPECT_EQ(root->TabBar()->SelectedIndex(), 0);
  EXPECT_NE(dynamic_cast<ModelList*>(items[0]->panelConfiguration()->Panel()), nullptr);
  EXPECT_NE(dynamic_cast<HomePage*>(items[1]->panelConfiguration()->Panel()), nullptr);
  // The tabs must share the launcher's navigator, so that a page opened from a tab lands on the
  // main stack above the root page.
  for (auto* item : items) {
    auto* tab = dynamic_cast<BasePanel*>(item->panelConfiguration()->Panel());
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->navigator(), &launcher->navigator());
  }
  // The token comes from the "pwd" field of the login answer, not from the password the user
  // entered.
  bool header = false;
  for (const auto& [name, value] : Common::ObservableWebRequest::Headers())
    header = header || (name == "Authorization" && value == "Bearer tok-abc");
  EXPECT_TRUE(header);
}

TEST_F(AccountPagesTest, ChangedPolicyAsksFirstAndDisagreeingSignsNobodyIn) {
  // "policyVersion" absent: the first start with a policy.
  LaunchAgain({.agreed = nullptr, .current = "1", .account = "13800000001"});
  f.Advance(0ms);
  Login* page = LoginPage();
  ASSERT_NE(page, nullptr);
  auto dialogs = FindAll<Utilities::PolicyUpdate>(f.root.get());
  ASSERT_EQ(dialogs.size(), 1u);
  // Nothing was agreed to before: the dialog asks to read the policy, not that it changed.
  EXPECT_TRUE(dialogs[0]->FirstRead());
  const QString text = dialogs[0]->PolicyInteractableText()->property("text").toString();
  EXPECT_TRUE(text.contains(QStringLiteral("请您阅读"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("更新"))) << text.toStdString();
  // LaunchAgain stored the agreement as given. The changed policy withdraws it in three places:
  // the toggle, the account info and the stored key.
  EXPECT_FALSE(page->agreementToggle->property("checked").toBool());
  EXPECT_FALSE(LoginStatusManager::Shared().AccountInfo().AgreementChecked());
  EXPECT_FALSE(fake.preferences.Contains("AgreementKey"));
  // The new version and address are stored as soon as the dialog is shown, before the user has
  // answered it.
  EXPECT_EQ(fake.preferences.GetString("policyVersion", ""), "1");
  EXPECT_EQ(fake.preferences.GetString("policyUrl", ""), "https://svc.test/privacy.html");
  EXPECT_TRUE(Logins().empty());
  // The link opens the remembered policy address and keeps the dialog.
  emit qobject_cast<Utilities::InteractableText*>(dialogs[0]->PolicyInteractableText())
      ->clickInteractableText("policy");
  EXPECT_EQ(fake.browser.Opened(), std::vector<std::string>{"https://svc.test/privacy.html"});
  Click(dialogs[0]->UnAgreeBtn());
  f.FlushDeletes();
  // Leaves a second for a delayed login to appear, so the empty list below means that none was
  // started.
  f.Advance(1s);
  EXPECT_TRUE(FindAll<Utilities::PolicyUpdate>(f.root.get()).empty());
  EXPECT_FALSE(page->agreementToggle->property("checked").toBool());
  EXPECT_TRUE(Logins().empty());
  EXPECT_FALSE(ButtonEnabled(page));
}

TEST_F(AccountPagesTest, AgreeingToTheChangedPolicySwitchesTheAgreementOn) {
  // Only the agreed version is set. The service still answers "2", so "1" against "2" counts as a
  // change.
  LaunchAgain({.agreed = "1", .account = "13800000001"});
  f.Advance(0ms);
  auto dialogs = FindAll<Utilities::PolicyUpdate>(f.root.get());
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_FALSE(dialogs[0]->FirstRead());  // version 1 was agreed to: it says it changed
  EXPECT_TRUE(dialogs[0]->PolicyInteractableText()->property("text").toString().contains(
      QStringLiteral("我们更新了")));
  Click(dialogs[0]->AgreeBtn());
  f.FlushDeletes();
  Login* page = LoginPage();
  EXPECT_TRUE(FindAll<Utilities::PolicyUpdate>(f.root.get()).empty());
  EXPECT_TRUE(page->agreementToggle->property("checked").toBool());
  EXPECT_TRUE(LoginStatusManager::Shared().AccountInfo().AgreementChecked());
  EXPECT_TRUE(ButtonEnabled(page));
  EXPECT_TRUE(Logins().empty());  // the user taps login now
}

TEST_F(AccountPagesTest, TypingFiltersEmojiAndTheButtonFollowsTheLiveRules) {
  // 14 characters with a digit: allowed live, not by the remembered rule.
  LaunchAgain({.account = "13800000001", .password = "abcdefghij1234"});
  f.Advance(0ms);
  Login* page = LoginPage();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(Logins().empty());  // CanLogin is false: no automatic login
  EXPECT_FALSE(ButtonEnabled(page));
  // The disabled state is also drawn: the button's background has alpha 0.5 while disabled and 1.0
  // while enabled, so the graphic is checked along with the flag.
  auto* graphic = qobject_cast<Utilities::RoundRectGraphic*>(UI::FindFirstItem(
      page->loginButton,
      [](QQuickItem* i) { return qobject_cast<Utilities::RoundRectGraphic*>(i) != nullptr; }));
  ASSERT_NE(graphic, nullptr);
  EXPECT_NEAR(graphic->Color().alphaF(), 0.5, 0.01);
  EXPECT_EQ(page->accountIF->property("maximumLength").toInt(), 11);
  EXPECT_EQ(page->passwordIF->property("maximumLength").toInt(), 24);

  Type(page->passwordIF, "abcdefghij12345");  // the next change decides live
  EXPECT_TRUE(ButtonEnabled(page));
  EXPECT_NEAR(graphic->Color().alphaF(), 1.0, 0.01);
  EXPECT_EQ(graphic->Color().rgb(), Utilities::ColorUtil::GetColorWithHeaxStr(u"#04856F").rgb());

  // Long enough but without a digit, so the live rule refuses it; "abcdefg1" below has the same
  // length and passes.
  Type(page->passwordIF, "abcdefgh");  // eight letters, no digit
  EXPECT_FALSE(ButtonEnabled(page));
  // This emoji takes two UTF-16 units and the heart further down takes one, so the filter is tried
  // on both forms. What remains is "abcdefg1", eight characters with a digit, and the account info
  // holds the filtered text too.
  Type(page->passwordIF, QString::fromUtf8("abcd\U0001F600efg1"));
  EXPECT_EQ(page->passwordIF->property("text").toString(), "abcdefg1");
  EXPECT_EQ(LoginStatusManager::Shared().AccountInfo().Password(), "abcdefg1");
  EXPECT_TRUE(ButtonEnabled(page));

  Type(page->accountIF, QString::fromUtf8("ab\u2764c"));
  EXPECT_EQ(page->accountIF->property("text").toString(), "abc");
  EXPECT_EQ(LoginStatusManager::Shared().AccountInfo().Account(), "abc");
  // A three-letter account is enough live: the button does not demand a phone number.
  EXPECT_TRUE(ButtonEnabled(page));

  QMetaObject::invokeMethod(page->agreementToggle, "toggle");
  EXPECT_FALSE(LoginStatusManager::Shared().AccountInfo().AgreementChecked());
  EXPECT_FALSE(ButtonEnabled(page));

  // The visibility button flips the password between hidden and shown.
  EXPECT_EQ(page->passwordIF->property("echoMode").toInt(), 2);
  Click(page->visiableButton);
  EXPECT_TRUE(page->PasswordShown());
  EXPECT_EQ(page->passwordIF->property("echoMode").toInt(), 0);
  // Showing the password leaves the cursor at the end of the eight characters.
  EXPECT_EQ(page->passwordIF->property("cursorPosition").toInt(), 8);
  EXPECT_EQ(UI::FirstImage(page->visiableButton)->property("source").toString(), "Sprite/eye_open");
  Click(page->visiableButton);
  EXPECT_EQ(page->passwordIF->property("echoMode").toInt(), 2);
  EXPECT_EQ(UI::FirstImage(page->visiableButton)->property("source").toString(),
            "Sprite/eye_closed");
}

TEST_F(AccountPagesTest, ThreeQuickTapsSendOneRequestAndAWrongPasswordShowsTheMessage) {
  LaunchAgain({});
  f.Advance(0ms);
  Login* page = LoginPage();
  ASSERT_NE(page, nullptr);
  Type(page->accountIF, "abc");
  Type(page->passwordIF, "wrong123");
  QMetaObject::invokeMethod(page->agreementToggle, "toggle");
  ASSERT_TRUE(ButtonEnabled(page));
  ScriptLogin(Envelope(200, "账号或密码错误"));
  // With the scripts gone the login request stays pending, so the page can be observed waiting
  // before the test supplies the answer by hand.
  fake.http.ClearScripts();
  // Each tap restarts a 250 ms wait. The taps fall at 0, 100 and 200 ms, so the single request
  // leaves at 450 ms: nothing at 449, one request a millisecond later.
  Click(page->loginButton);
  f.Advance(100ms);
  Click(page->loginButton);
  f.Advance(100ms);
  Click(page->loginButton);
  f.Advance(249ms);
  EXPECT_TRUE(Logins().empty());
  f.Advance(1ms);
  ASSERT_EQ(Logins().size(), 1u);
  EXPECT_NE(Logins()[0].body.find(R"("id":"abc")"), std::string::npos);
  EXPECT_FALSE(page->IsActive());  // until the answer
  // The last pending request is the newest one, here the login.
  fake.http.CompletePending(fake.http.PendingRequests().size() - 1,
                            FakeHttpClient::Response(200, Envelope(400, "账号或密码错误")));
  EXPECT_TRUE(page->IsActive());
  EXPECT_EQ(Toasts(), QStringList{"账号或密码错误"});
  EXPECT_EQ(TopKey(), "Login");
  // The message is gone after two seconds, which also empties the list for the timeout check that
  // follows.
  f.Advance(2s);
  f.FlushDeletes();
  EXPECT_TRUE(Toasts().isEmpty());

  // No answer within 15 s: the network message.
  Click(page->loginButton);
  // Passes the tap delay first, so that the 15 s are counted from the moment the request is sent.
  f.Advance(250ms);
  f.Advance(15s);
  EXPECT_EQ(Toasts(), QStringList{"当前网络不通畅,请检查你的网络"});
  EXPECT_TRUE(page->IsActive());
}

TEST_F(AccountPagesTest, FirstLoginPushesTheProfileStepOverTheLoginPage) {
  LaunchAgain({.account = "13800000002", .loginCount = 1});
  f.Advance(0ms);
  f.Advance(0ms);
  EXPECT_EQ(LoginStatusManager::Shared().Status().Value(), LoginStatus::SetUserInfo);
  ASSERT_EQ(launcher->navigator().Stack().size(), 2u);
  EXPECT_EQ(launcher->navigator().Stack()[0]->key(), "Login");
  auto* top = launcher->navigator().TopPanel();
  // The pushed page is told through its info map that it is completing a first login.
  ASSERT_TRUE(top->Info().has_value());
  EXPECT_EQ(top->Info()->value("isSetUserInfo"), QVariant(true));
  EXPECT_EQ(top->key(), "UserInfo");
  // Leaving the profile step leads on to the root page, not back to the login page beneath it.
  LoginStatusManager::Shared().PushToLogin();
  EXPECT_EQ(TopKey(), "LoginRoot");
}

TEST_F(AccountPagesTest, SignInElsewhereOffersTheReLogin) {
  LaunchAgain({.account = "13800000001", .loginCount = 5});
  f.Advance(0ms);
  f.Advance(0ms);
  ASSERT_EQ(TopKey(), "LoginRoot");
  // The check for other sign-ins is timed from here. Frames() below moves the clock, so the test
  // advances to an absolute time instead of adding 60 s to the current one.
  const Rx::Duration signedIn = f.scheduler.Now();
  f.Frames(30);  // the login page slides out and is gone
  // Matched by a part of the address, so the rest of the URL does not matter. The answer lists a
  // different client with a login time far ahead of this session's.
  fake.http.Script(
      [](const HttpRequest& r) { return r.url.find("api/ARAuth/clients") != std::string::npos; },
      FakeHttpClient::Response(
          200, Envelope(200, "ok", R"([{"ClientId":"OTHER","LoginTime":"2099-01-01 00:00:00"}])")),
      {}, 1);
  f.scheduler.AdvanceTo(signedIn + 60s);
  EXPECT_EQ(LoginStatusManager::Shared().Status().Value(), LoginStatus::RemoteLogin);
  EXPECT_EQ(TopKey(), "Login");
  // For 0.5 s no page can be pushed by key.
  EXPECT_FALSE(launcher->navigator().PushNamed("Login"));
  f.Advance(500ms);
  EXPECT_TRUE(launcher->navigator().Avtive());
  f.FlushDeletes();
  auto alerts = FindAll<UI::AlertContent>(f.root.get());
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->AlertTitle()->property("text").toString(),
            "您已在其他设备登录，是否要重新登录");
  Login* page = LoginPage();
  // Being signed out remotely clears the agreement, so the login page does not sign in again by
  // itself; confirming the alert sets it back.
  EXPECT_FALSE(page->agreementToggle->property("checked").toBool());
  // The automatic login at the start is already recorded, so the new one is measured as a
  // difference.
  const size_t before = Logins().size();
  ScriptLogin(Envelope(200, "ok", UserJson(6)));
  Click(alerts[0]->ComfirmBtn());
  EXPECT_TRUE(page->agreementToggle->property("checked").toBool());
  // Confirming goes through the same 250 ms wait as a tap on the login button.
  f.Advance(249ms);
  EXPECT_EQ(Logins().size(), before);
  f.Advance(1ms);
  EXPECT_EQ(Logins().size(), before + 1);
  f.Advance(0ms);
  EXPECT_EQ(TopKey(), "LoginRoot");
}

TEST_F(AccountPagesTest, TheRootPageForwardsPauseAndResumeAndSignsOut) {
  LaunchAgain({.account = "13800000001", .loginCount = 5});
  f.Advance(0ms);
  f.Advance(0ms);
  auto* root = dynamic_cast<LoginRoot*>(launcher->navigator().TopPanel());
  ASSERT_NE(root, nullptr);
  auto* models = root->TabBar()->BottomItems()[0];
  auto* mine = root->TabBar()->BottomItems()[1];
  auto* modelsPage = dynamic_cast<ModelList*>(models->panelConfiguration()->Panel());
  ASSERT_NE(modelsPage, nullptr);
  int resumed = 0;
  QString value;
  // Listens on the tab's page rather than the root, so a count of one shows that the root passed
  // the resume on, together with the value given to Pop().
  QObject::connect(modelsPage, &BasePanel::resumed, [&](const QString& v, bool) {
    ++resumed;
    value = v;
  });
  launcher->navigator().PushNamed("Login");  // any page over the root
  EXPECT_FALSE(modelsPage->IsActive());
  launcher->navigator().Pop(true, QStringLiteral("reload"));
  EXPECT_EQ(resumed, 1);
  EXPECT_EQ(value, "reload");
  EXPECT_TRUE(modelsPage->IsActive());

  QMetaObject::invokeMethod(mine->ItemButton(), "clicked");
  auto* minePage = dynamic_cast<HomePage*>(mine->panelConfiguration()->Panel());
  ASSERT_NE(minePage, nullptr);
  minePage->SignOut();
  auto alerts = FindAll<UI::AlertContent>(f.root.get());
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->AlertTitle()->property("text").toString(), "确定退出登录？");
  Click(alerts[0]->ComfirmBtn());
  // Status and page are checked before the clock moves: signing out locally does not wait for the
  // server, and the logout request is looked for only after the advance.
  EXPECT_EQ(LoginStatusManager::Shared().Status().Value(), LoginStatus::Logout);
  EXPECT_EQ(TopKey(), "Login");
  f.Advance(0ms);
  bool loggedOut = false;
  for (const auto& r : fake.http.Requests())
    loggedOut = loggedOut || r.url == std::string(kHost) + "api/ARAuth/logout";
  EXPECT_TRUE(loggedOut);
  // Remembered, without the agreement: the login page offers but does not sign in.
  Login* page = LoginPage();
  f.Advance(0ms);
  EXPECT_EQ(page->accountIF->property("text").toString(), "13800000001");
  EXPECT_FALSE(page->agreementToggle->property("checked").toBool());
}

TEST_F(AccountPagesTest, ShareOffersAreAskedAboutAboveThePages) {
  fake.preferences.SetString("isFirstLaunch", "1");
  Launch();
  // One sharer, "77", with two entries: the 2 in the alert title is the number of entries.
  LoginStatusManager::Shared().Share().OnNext(ShareInfo{{"77", {"12", "13"}}});
  // Searches the overlay instead of the root, which proves that the alert is placed above the
  // pages and not inside one of them.
  auto alerts = FindAll<UI::AlertContent>(overlay);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->AlertTitle()->property("text").toString(), "77给你分享了2例检查数据");
  EXPECT_EQ(UI::FirstText(alerts[0]->ComfirmBtn())->property("text").toString(), "查看详情");
  // A network error on this stream shows the same text as a login timeout, and its toast also
  // belongs to the overlay.
  LoginStatusManager::Shared().Single().OnNext(SingleLoginStatus::NetError);
  QStringList toasts;
  for (auto* t : FindAll<UI::ToastContent>(overlay))
    toasts << t->ToastTitle()->property("text").toString();
  EXPECT_EQ(toasts, QStringList{"当前网络不通畅,请检查你的网络"});
}

}  // namespace
}  // namespace Orvanta::Panel
