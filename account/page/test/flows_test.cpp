// The registration, recovery, password and profile pages with their real templates,
// pushed over a plain root page: offscreen, on virtual time, fake platform and HTTP.
#include <gtest/gtest.h>

#include <QMetaProperty>
#include <functional>

#include "account/login_status_manager.h"
#include "account/page/about.h"
#include "account/page/account_qml.h"
#include "account/page/feed_back.h"
#include "account/page/forget_pwd.h"
#include "account/page/manual.h"
#include "account/page/modify_pwd.h"
#include "account/page/password_setting.h"
#include "account/page/register.h"
#include "account/page/user_info.h"
#include "account/page/verification_code.h"
#include "account/string_extension.h"
#include "app/route_table.h"
#include "net/network_link.h"
#include "net/observable_web_request.h"
#include "platform/fake/fake_platform.h"
#include "ui/alerts/toast_content.h"
#include "ui/nav/navigator.h"
#include "ui/nav/panel_configuration.h"
#include "ui/nav/route_manager.h"
#include "ui/nav/view_query.h"
#include "ui/test/page_test_support.h"
#include "ui/test/ui_test_support.h"
#include "ui/text/interactable_text.h"
#include "ui/widgets/theme_color.h"

namespace Orvanta::Panel {
namespace {

using namespace std::chrono_literals;
using Platform::FakeHttpClient;
using Platform::HttpMethod;
using Platform::HttpRequest;
using UI::Testing::Click;
using UI::Testing::Envelope;

// The .test top-level name is reserved for testing, and the requests go to the fake client. The
// trailing slash matters, because the expected addresses are built by appending a path directly.
constexpr const char* kHost = "https://svc.test/";
// Eleven digits, the full length the phone field takes, so putting it in the field makes the
// number valid at once.
constexpr const char* kPhone = "13900000009";

// Lets the expected addresses and bodies be built from the readable input instead of from digests
// written out by hand.
std::string Md5(const std::string& text) {
  return *Utilities::StringExtension::MD5(text);
}

// A missing button reads as disabled. isEnabled also counts the item's ancestors in Qt Quick, so a
// button inside a disabled parent gives false too.
bool Enabled(QQuickItem* item) {
  QQuickItem* button = UI::FirstButton(item);
  return button && button->isEnabled();
}
// A null item gives an empty string, so a comparison with "" does not prove that the item exists.
QString TextOf(QQuickItem* item) {
  return item ? item->property("text").toString() : QString();
}

class AccountFlowsTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. The application comes first, since the type and
  // route registration is for pages that need it.
  static void SetUpTestSuite() {
    UI::Testing::EnsureApp();
    RegisterAccountQmlTypes();
    App::RegisterRoutes();
    Utilities::RouteManager::Shared().Register("RootStub", "Test/RootStub");
  }

  // Each test gets a fresh session. The old shared one is dropped before the fake platform is
  // configured, and the navigator comes last, when pages it opens can already reach the session
  // and the client.
  AccountFlowsTest() {
    Define::NetworkLink::SetHost(kHost);
    Common::ObservableWebRequest::SetHttpClient(&fake.http);
    LoginStatusManager::ResetShared();
    LoginStatusManager::Configure(fake.Get());
    nav = std::make_unique<UI::Navigator>("RootStub", f.root.get());
  }
  // The pages go first, with frames for their closing and a flush of deferred deletes, while the
  // session and the client they use still exist. Then the global state is undone: the client
  // pointer would otherwise point into a fake that dies with this fixture, and the authorization
  // header would carry over into the next test.
  ~AccountFlowsTest() override {
    nav->Clear();
    f.Frames(30);
    nav.reset();
    UI::Testing::UiFixture::FlushDeletes();
    LoginStatusManager::ResetShared();
    Common::ObservableWebRequest::SetHttpClient(nullptr);
    Common::ObservableWebRequest::RemovePair("Authorization");
  }

  // Returns null when the top panel is of another type, for example when the page has already
  // popped itself. Callers therefore test the result before they use it.
  template <class T>
  T* Push(const char* key, UI::RouteInfo info = std::nullopt) {
    EXPECT_TRUE(nav->PushNamed(QString::fromLatin1(key), std::move(info), true));
    f.Frames(30);  // the slide
    return dynamic_cast<T*>(nav->TopPanel());
  }
  // The root panel is named by a fixed string here, so a test can compare against "RootStub"
  // whatever key the root itself holds.
  QString TopKey() const {
    if (nav->TopPanel() && nav->TopPanel() == nav->RootPanel()) return "RootStub";
    return nav->TopPanel() ? nav->TopPanel()->key() : QString();
  }

  // Matches any address that contains `path`. A count of 1 answers a single request; with nothing
  // else scripted, the next one stays unanswered, which the tests use to reach a time-out.
  void Reply(const std::string& path, std::string body, int times = -1) {
    fake.http.Script([path](const HttpRequest& r) { return r.url.find(path) != std::string::npos; },
                     FakeHttpClient::Response(200, std::move(body)), {}, times);
  }
  // Copies the matching requests in the order they were recorded. The search covers the whole
  // address, so a phone number in the path can be part of the filter.
  std::vector<HttpRequest> Sent(const std::string& path) const {
    std::vector<HttpRequest> out;
    for (const auto& r : fake.http.Requests())
      if (r.url.find(path) != std::string::npos) out.push_back(r);
    return out;
  }
  QStringList Toasts() {
    QStringList out;
    // A std::function, because the lambda has to call itself for the children. The walk goes
    // through the whole tree under the root and skips toasts that are present but hidden.
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
      if (auto* t = qobject_cast<UI::ToastContent*>(item); t && item->isVisible())
        out << t->ToastTitle()->property("text").toString();
      for (QQuickItem* child : item->childItems()) walk(child);
    };
    walk(f.root.get());
    return out;
  }
  // Virtual time moves past the toasts' display time and deferred deletes are carried out, so the
  // next Toasts() holds only messages that came later.
  void ClearToasts() {
    f.Advance(2s);
    f.FlushDeletes();
  }
  // Writes the session's state directly, without a sign-in request, so tests can still expect that
  // no request was sent. The password is kept beside the login info, which holds a different value
  // in `pwd`.
  void SignedIn(const char* phone = kPhone) {
    DOs::UserLoginInfo user;
    user.id = "u9";
    user.phone = phone;
    user.name = "王医生";
    user.email = "w@h.cn";
    user.companyName = "市一院";
    user.companyAddress = "中山路1号";
    user.pwd = "tok";
    user.loginCount = 3;
    LoginStatusManager::Shared().AccountInfo().SetAccount(phone);
    LoginStatusManager::Shared().AccountInfo().SetPassword("abcdefg123");
    LoginStatusManager::Shared().CurrentLoginInfo() = user;
  }

  // Qt 6.4's PDF document warns once per source it is given (it deletes a file it never
  // made); that one warning is expected of every manual page, nothing else.
  void TakePdfWarning() {
    // Taking the messages empties the trap. None at all passes as well, so this can follow
    // templates that load no document.
    for (const QString& message : trap.Take())
      EXPECT_EQ(message, "QCoreApplication::postEvent: Unexpected null receiver");
  }

  // The order of these members counts: `fake` takes f.scheduler in its initializer and must come
  // after `f`. Destruction runs backwards, so the navigator would go first and the trap last.
  UI::Testing::MessageTrap trap;
  UI::Testing::UiFixture f;
  Platform::FakePlatform fake{f.scheduler};
  std::unique_ptr<UI::Navigator> nav;
};

// Goes through the properties by reflection instead of naming them, so an item property added to a
// page later is covered without a change here.
TEST_F(AccountFlowsTest, EveryTemplateHandsItsControllerEveryPart) {
  for (const char* path : {"Prefab/Register", "Prefab/ForgetPwd", "Prefab/VerificationCode",
                           "Prefab/PasswordSetting", "Prefab/ModifyPwd", "Prefab/UnableReceiveSMS",
                           "Prefab/UserInfo", "Prefab/About", "Prefab/Manual", "Prefab/FeedBack"}) {
    // Names the template in a failure message, since the assertions in the loop are the same for
    // all ten.
    SCOPED_TRACE(path);
    QQuickItem* view = f.context->Instantiate(QString::fromLatin1(path), f.root.get());
    ASSERT_NE(view, nullptr);
    TakePdfWarning();
    auto* config = UI::PanelConfiguration::Find(view);
    ASSERT_NE(config, nullptr);
    auto* page = dynamic_cast<BasePanel*>(config->Panel());
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page->NavigationBar(), nullptr);
    const QMetaObject* meta = page->metaObject();
    // Starts at propertyOffset, which skips the inherited properties; only those the page's own
    // class declares are checked.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
      const QMetaProperty property = meta->property(i);
      // Sprites, shaders and other plain values are passed over; only references to items must be
      // filled by the template.
      if (property.metaType() != QMetaType::fromType<QQuickItem*>()) continue;
      EXPECT_NE(property.read(page).value<QQuickItem*>(), nullptr) << property.name();
    }
    // Deletes the view before the next template is made, so the pages do not pile up under the
    // root.
    delete view;
  }
}

// Samples the label on virtual time, from the page's first send through the end of the wait and
// into a resend.
TEST_F(AccountFlowsTest, TheCountdownRunsFrom59To1ThenOffersToResend) {
  Reply("api/SmsMessage/sendSms/", Envelope(200, "ok", R"({"phone":null,"code":null})"));
  QVariantMap info{{"phone", kPhone}, {"pwdModifyType", 2}};
  f.scheduler.AdvanceBy(5s);  // the countdown counts from its own start
  auto* page = Push<VerificationCode>("VerificationCode", info);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(Sent("sendSms/13900000009").size(), 1u);
  EXPECT_EQ(TextOf(page->phoneText), "已向你的手机+86 13900000009 发送了验证码");
  EXPECT_FALSE(Enabled(page->sendSMSBtn));
  QStringList labels;
  // 280 frames of 250 ms make 70 s, which is past the 60 s wait, so the final label is sure to be
  // seen.
  for (int i = 0; i < 70 * 4; ++i) {
    f.scheduler.RunFrames(1, 250ms);
    const QString text = TextOf(page->sendSMSText);
    // About four samples fall within each second. Repeats are dropped, so the list holds one entry
    // for each change.
    if (labels.isEmpty() || labels.back() != text) labels << text;
  }
  QStringList expected;
  for (int s = 59; s >= 1; --s) expected << QString::number(s) + "s后重新发送";
  // The full list has 60 entries: 59 numbers and the final offer. With 59 labels seen, mid(1)
  // begins at "58s"; the later size check keeps a very short tail from passing.
  expected << "重新发送";
  // The slide's frames came first: the label already counted down those.
  EXPECT_EQ(labels, expected.mid(expected.size() - labels.size()));
  EXPECT_EQ(labels.back(), "重新发送");
  EXPECT_GE(labels.size(), 58);
  EXPECT_TRUE(Enabled(page->sendSMSBtn));
  EXPECT_EQ(UI::ColorOf(page->sendSMSText).name(), Define::ThemeColor::PrimaryColor().name());
  EXPECT_FALSE(page->CountdownRunning());

  // Resending is debounced: three taps, one code, a new countdown.
  Click(page->sendSMSBtn);
  f.Advance(100ms);
  Click(page->sendSMSBtn);
  // The second click restarts the wait. 249 ms after it there is still only the code sent when the
  // page opened.
  f.Advance(249ms);
  EXPECT_EQ(Sent("sendSms/").size(), 1u);
  // 250 ms have now passed since the second click, and one new request covers both clicks.
  f.Advance(1ms);
  EXPECT_EQ(Sent("sendSms/").size(), 2u);
  // The label is written by a frame, so one has to run first. After 16 ms, 59.984 s are left,
  // which rounds down to 59.
  f.scheduler.RunFrames(1, 16ms);
  EXPECT_EQ(TextOf(page->sendSMSText), "59s后重新发送");
  EXPECT_FALSE(Enabled(page->sendSMSBtn));
}

// Covers missing, empty and unknown values as well as values of the wrong type. The string "2" and
// a numeric phone are refused although they could be converted.
TEST_F(AccountFlowsTest, PagesWithoutTheirParametersPopThemselvesAndSendNothing) {
  const std::vector<std::pair<const char*, QVariantMap>> cases = {
      {"VerificationCode", {}},
      {"VerificationCode", {{"phone", kPhone}}},
      {"VerificationCode", {{"pwdModifyType", 2}}},
      {"VerificationCode", {{"phone", ""}, {"pwdModifyType", 2}}},
      {"VerificationCode", {{"phone", kPhone}, {"pwdModifyType", 0}}},
      {"VerificationCode", {{"phone", kPhone}, {"pwdModifyType", "2"}}},
      {"VerificationCode", {{"phone", 13900000009LL}, {"pwdModifyType", 2}}},
      {"PasswordSetting", {{"phone", kPhone}, {"pwdModifyType", 1}}},
      {"PasswordSetting", {{"phone", kPhone}, {"smsCode", "123456"}}},
      {"PasswordSetting", {{"phone", kPhone}, {"pwdModifyType", 0}, {"smsCode", "123456"}}},
      {"PasswordSetting", {{"phone", kPhone}, {"pwdModifyType", 7}, {"smsCode", "123456"}}},
  };
  // The trace lists only the keys of a case; cases with the same keys are told apart by their
  // place in the table.
  for (const auto& [key, info] : cases) {
    SCOPED_TRACE(std::string(key) + " " + QStringList(info.keys()).join(",").toStdString());
    ASSERT_TRUE(nav->PushNamed(QString::fromLatin1(key), info, true));
    // Runs the work already due at the current time, in which the page may leave. The frames after
    // it let the transition finish.
    f.Advance(0ms);
    f.Frames(30);
    EXPECT_EQ(TopKey(), "RootStub");
    // Checking the size as well as the top key shows that no refused page is left on the stack.
    EXPECT_EQ(nav->Stack().size(), 1u);
  }
  f.FlushDeletes();
  EXPECT_TRUE(fake.http.Requests().empty());
  // With everything it stays.
  EXPECT_NE(Push<PasswordSetting>(
                "PasswordSetting",
                QVariantMap{{"phone", kPhone}, {"pwdModifyType", 2}, {"smsCode", "123456"}}),
            nullptr);
  // The same zero step after which the refused pages were gone, so staying on top here means the
  // parameters were accepted.
  f.Advance(0ms);
  EXPECT_EQ(TopKey(), "PasswordSetting");
}

// Follows one page through each outcome of sending and of the next step. The replies are scripted
// just before the click that needs them, so their order is part of the test.
TEST_F(AccountFlowsTest, RegisteringChecksThePhoneTheAgreementAndTheCodeDigest) {
  auto* page = Push<Register>("Register");
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(Enabled(page->sendSMSBtn));
  EXPECT_EQ(TextOf(page->sendSMSText), "发送验证码");
  page->phoneIF->setProperty("text", kPhone);
  EXPECT_TRUE(Enabled(page->sendSMSBtn));

  // A registered phone: the message, no code, no countdown.
  Reply("api/ARAuth/checkPhone/", R"({"ret":1})", 1);
  // The scripted answer serves this click only. The next click finds none and runs into the
  // time-out.
  Click(page->sendSMSBtn);
  f.Advance(0ms);
  EXPECT_EQ(Toasts(), QStringList{"手机号已注册"});
  EXPECT_TRUE(Sent("sendSms").empty());
  EXPECT_FALSE(page->CountdownRunning());
  EXPECT_TRUE(page->phoneIF->isEnabled());
  ClearToasts();

  // No answer: the network message.
  Click(page->sendSMSBtn);
  // Virtual time, so the whole 15 s network time-out passes without a real wait.
  f.Advance(15s);
  EXPECT_EQ(Toasts(), QStringList{"当前网络不通畅,请检查你的网络"});
  EXPECT_TRUE(Sent("sendSms").empty());
  ClearToasts();

  // A new phone: the code goes out, the phone is locked while the countdown runs.
  Reply("api/ARAuth/checkPhone/", R"({"ret":0})");
  Reply("api/SmsMessage/sendSms/", Envelope(200, "ok", R"({"phone":null,"code":null})"));
  Click(page->sendSMSBtn);
  f.Advance(0ms);
  ASSERT_EQ(Sent("sendSms/13900000009").size(), 1u);
  EXPECT_TRUE(page->CountdownRunning());
  EXPECT_FALSE(page->phoneIF->isEnabled());

  // Next is enabled with the agreement off, and then only warns.
  page->smsIF->setProperty("text", "123456");
  // Both fields have now been edited, which UpdateNextButton needs before it enables the button.
  EXPECT_EQ(page->SmsCode(), "123456");
  EXPECT_TRUE(Enabled(page->nextStepBtn));
  // Earlier steps have already sent requests, so the test compares the count before and after
  // instead of expecting none.
  const size_t before = fake.http.Requests().size();
  Click(page->nextStepBtn);
  f.Advance(0ms);
  EXPECT_EQ(Toasts(), QStringList{"请先勾选隐私协议"});
  EXPECT_EQ(fake.http.Requests().size(), before);
  ClearToasts();

  // A wrong code: the service's message.
  QMetaObject::invokeMethod(page->agreementToggle, "toggle");
  // Answers only the first code check; the second is scripted after the message has been seen.
  Reply("api/SmsMessage/checkSmCode", Envelope(400, "验证码错误"), 1);
  Click(page->nextStepBtn);
  f.Advance(0ms);
  EXPECT_EQ(Toasts(), QStringList{"验证码错误"});
  ClearToasts();

  // The right one: the check carries its digest, the password page the code as typed.
  Reply("api/SmsMessage/checkSmCode", Envelope(200, "验证成功", R"("验证成功")"));
  Click(page->nextStepBtn);
  f.Advance(0ms);
  const auto checks = Sent("checkSmCode");
  // The refused check and the accepted one. Both carry a digest, and the last is compared in full
  // below.
  ASSERT_EQ(checks.size(), 2u);
  EXPECT_EQ(
      checks.back().url,
      std::string(kHost) + "api/SmsMessage/checkSmCode?phone=13900000009&smsCode=" + Md5("123456"));
  // Looks at all requests so far, not only the code checks: the code as typed must not appear in
  // any address.
  for (const auto& r : fake.http.Requests()) EXPECT_EQ(r.url.find("123456"), std::string::npos);
  ASSERT_EQ(TopKey(), "PasswordSetting");
  const auto& info = *nav->TopPanel()->Info();
  EXPECT_EQ(info.value("phone"), QVariant(QString(kPhone)));
  // 1 is the registration mode; the recovery and refused-parameter tests use other values.
  EXPECT_EQ(info.value("pwdModifyType"), QVariant(1));
  EXPECT_EQ(info.value("smsCode"), QVariant(QString("123456")));
  auto* setting = dynamic_cast<PasswordSetting*>(nav->TopPanel());
  EXPECT_EQ(TextOf(setting->titleText), "设置账号密码");
  EXPECT_EQ(TextOf(setting->tipText), "请输入你的密码");
  EXPECT_EQ(TextOf(setting->buttonText), "注册并登录");

  // The countdown of the page below ends with it, and gives the phone back.
  f.scheduler.RunFrames(1, 61s);
  // A single frame that jumps 61 s is enough, because the countdown compares the clock with its
  // expiry instead of counting frames.
  EXPECT_FALSE(page->CountdownRunning());
  // The end callback ran although the password page lies on top, since the page below is still
  // alive.
  EXPECT_TRUE(page->phoneIF->isEnabled());
}

// Works upwards on one page: the rules for each field, the comparison of the two, a lost answer
// and finally a successful registration.
TEST_F(AccountFlowsTest, PasswordRulesAndTheRegistrationSignIn) {
  auto* page = Push<PasswordSetting>(
      "PasswordSetting",
      QVariantMap{{"phone", kPhone}, {"pwdModifyType", 1}, {"smsCode", "123456"}});
  ASSERT_NE(page, nullptr);
  // 2 is TextInput.Password in Qt Quick, so the characters are masked from the start.
  EXPECT_EQ(page->passwordIF->property("echoMode").toInt(), 2);
  struct Case {
    const char* first;
    const char* second;
    bool enabled;
  };
  const Case cases[] = {
      {"abc12345", "abc12345", true},
      {"abcdefgh", "abcdefgh", false},                 // no digit
      {"abc1234", "abc1234", false},                   // 7
      {"12345678", "12345678", true},                  // digits only
      {"abcdefghijklmnopqrstuvw1", "x1234567", true},  // 24, and a different valid one
      {"abc 12345", "abc 12345", false},               // a space
      {"abc_12345", "abc_12345", false},
      {"abc12345", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " / " + c.second);
    page->passwordIF->setProperty("text", c.first);
    page->pwdEnsureIF->setProperty("text", c.second);
    // Asks the page instead of the button, and after both texts are set, so a result left from the
    // previous case would show up as a failure.
    EXPECT_EQ(page->SubmitEnabled(), c.enabled);
  }
  // Longer than 24 is cut by the field.
  page->passwordIF->setProperty("text", "abcdefghijklmnopqrstuvwxyz12");
  EXPECT_EQ(TextOf(page->passwordIF).size(), 24);
  // Emoji go.
  page->passwordIF->setProperty("text", QString::fromUtf8("abc\U0001F600123456"));
  // The emoji is a surrogate pair in a QString; both halves must go and the characters around it
  // stay.
  EXPECT_EQ(TextOf(page->passwordIF), "abc123456");

  // Different texts: the message, nothing sent.
  page->pwdEnsureIF->setProperty("text", "abc123457");
  // Both texts are valid by themselves, so the button is on although they differ in the last
  // digit.
  ASSERT_TRUE(page->SubmitEnabled());
  Click(page->submitBtn);
  f.Advance(0ms);
  EXPECT_EQ(Toasts(), QStringList{"密码不一致"});
  EXPECT_TRUE(fake.http.Requests().empty());
  ClearToasts();

  // No answer: after 15 s the network message, and the page takes touches again.
  page->pwdEnsureIF->setProperty("text", "abc123456");
  Click(page->submitBtn);
  f.Advance(0ms);
  // The page takes no input while the request is open, which keeps a second submit out.
  EXPECT_FALSE(page->IsActive());
  f.Advance(15s);
  EXPECT_EQ(Toasts(), QStringList{"当前网络不通畅,请检查你的网络"});
  EXPECT_TRUE(page->IsActive());
  ClearToasts();

  // The account is made: the digests on the wire, the session signs in with it.
  Reply("api/ARAuth/Register",
        Envelope(200, "ok", R"({"id":"u9","phone":"13900000009","pwd":"tok9","loginCount":1})"));
  f.Advance(250ms);
  Click(page->submitBtn);
  f.Advance(0ms);
  const auto posts = Sent("api/ARAuth/Register");
  // The first is the request that timed out above, the second the one answered now. The mismatch
  // sent none.
  ASSERT_EQ(posts.size(), 2u);
  // The body is compared as text, so the order and the letter case of the keys are checked along
  // with the values.
  EXPECT_EQ(posts.back().body, R"({"Phone":"13900000009","Pwd":")" + Md5("abc123456") +
                                   R"(","SmsCode":")" + Md5("123456") +
                                   R"(","ClientId":"020000000001"})");
  LoginStatusManager& session = LoginStatusManager::Shared();
  // Registration leads to the profile step, while the recovery test below ends at Login.
  EXPECT_EQ(session.Status().Value(), LoginStatus::SetUserInfo);
  EXPECT_EQ(session.CurrentLoginInfo().id, "u9");
  EXPECT_EQ(session.AccountInfo().Account(), kPhone);
  // The session remembers the password as typed; only the request carries its digest.
  EXPECT_EQ(session.AccountInfo().Password(), "abc123456");
  EXPECT_TRUE(session.AccountInfo().AgreementChecked());
  // The credential store is read only after another scheduler step, as the write need not be done
  // when the status changes.
  f.Advance(0ms);
  EXPECT_EQ(fake.credentials.Entries().at("LoginCodeKey"), "abc123456");
}

TEST_F(AccountFlowsTest, RecoveryStartsWithARegisteredPhoneAndPostsTheUpdate) {
  auto* page = Push<ForgetPwd>("ForgetPwd");
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(Enabled(page->nextStepBtn));
  // Ten digits, one short of a valid number.
  page->phoneIF->setProperty("text", "1390000000");
  EXPECT_FALSE(Enabled(page->nextStepBtn));
  page->phoneIF->setProperty("text", kPhone);
  ASSERT_TRUE(Enabled(page->nextStepBtn));
  // The meaning is the reverse of registration: 0, a phone without an account, is the refusal
  // here, and 1 lets the user go on.
  Reply("api/ARAuth/checkPhone/", R"({"ret":0})", 1);
  Click(page->nextStepBtn);
  // Checked before time advances, so it shows the page blocked from the click itself until the
  // answer arrives.
  EXPECT_FALSE(page->IsActive());
  f.Advance(0ms);
  EXPECT_TRUE(page->IsActive());
  EXPECT_EQ(Toasts(), QStringList{"该手机号未注册"});
  ClearToasts();

  Reply("api/ARAuth/checkPhone/", R"({"ret":1})");
  Reply("api/SmsMessage/sendSms/", Envelope(200, "ok", R"({"phone":null,"code":null})"));
  f.Advance(250ms);
  Click(page->nextStepBtn);
  f.Advance(0ms);
  f.Frames(30);
  auto* code = dynamic_cast<VerificationCode*>(nav->TopPanel());
  ASSERT_NE(code, nullptr);
  // The code page sends the code by itself on opening; the test clicks no send button.
  EXPECT_EQ(Sent("sendSms/13900000009").size(), 1u);
  // Five digits leave the button off and six turn it on.
  code->verificationIF->setProperty("text", "12345");
  EXPECT_FALSE(Enabled(code->nextStepBtn));
  code->verificationIF->setProperty("text", "654321");
  ASSERT_TRUE(Enabled(code->nextStepBtn));
  Reply("api/SmsMessage/checkSmCode", Envelope(200, "验证成功", R"("验证成功")"));
  Click(code->nextStepBtn);
  f.Advance(0ms);
  f.Frames(30);
  auto* setting = dynamic_cast<PasswordSetting*>(nav->TopPanel());
  ASSERT_NE(setting, nullptr);
  EXPECT_EQ(TextOf(setting->titleText), "输入新密码");
  // Recovery shows no tip, unlike registration. The item's presence is proved by the template
  // test, not by this line.
  EXPECT_EQ(TextOf(setting->tipText), "");
  EXPECT_EQ(TextOf(setting->buttonText), "确定");
  setting->passwordIF->setProperty("text", "newpass99");
  setting->pwdEnsureIF->setProperty("text", "newpass99");
  Reply("api/ARAuth/update", Envelope(200, "ok", R"({"id":"u9","pwd":"tok","loginCount":4})"));
  Click(setting->submitBtn);
  f.Advance(0ms);
  ASSERT_EQ(Sent("api/ARAuth/update").size(), 1u);
  // Same shape as the registration body but sent to the update address, again with digests of the
  // password and the code.
  EXPECT_EQ(Sent("api/ARAuth/update")[0].body,
            R"({"Phone":"13900000009","Pwd":")" + Md5("newpass99") + R"(","SmsCode":")" +
                Md5("654321") + R"(","ClientId":"020000000001"})");
  EXPECT_EQ(LoginStatusManager::Shared().Status().Value(), LoginStatus::Login);
}

TEST_F(AccountFlowsTest, ChangingThePasswordRemembersTheNewOne) {
  SignedIn();
  auto* page = Push<ModifyPwd>("ModifyPwd");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(TextOf(page->NavigationBar()->MiddleNavigationItem()), "修改密码");
  EXPECT_FALSE(page->ButtonEnabled());
  page->PasswordIF->setProperty("text", "changed123");
  page->RetryPasswordIF->setProperty("text", "changed124");
  // As on the password page, two valid but different entries enable the button, and the click
  // reports the mismatch.
  ASSERT_TRUE(page->ButtonEnabled());
  Click(page->ModifyPwdBtn);
  // The click is acted on within 250 ms of virtual time, so the toast is looked for only after
  // that.
  f.Advance(250ms);
  EXPECT_EQ(Toasts(), QStringList{"密码不一致"});
  EXPECT_TRUE(page->IsActive());
  EXPECT_TRUE(fake.http.Requests().empty());
  ClearToasts();

  page->RetryPasswordIF->setProperty("text", "changed123");
  Reply("api/ARUser/update", Envelope(500, "服务器内部错误"), 1);
  Click(page->ModifyPwdBtn);
  f.Advance(250ms);
  EXPECT_EQ(Toasts(), QStringList{"服务器内部错误"});
  // A refused change must leave the remembered password alone, or the next sign-in would use one
  // the service does not have.
  EXPECT_EQ(LoginStatusManager::Shared().AccountInfo().Password(), "abcdefg123");
  ClearToasts();

  Reply("api/ARUser/update", Envelope(200, "操作成功"));
  Click(page->ModifyPwdBtn);
  f.Advance(250ms);
  // The refused request and the accepted one; the mismatch never reached the network.
  ASSERT_EQ(Sent("api/ARUser/update").size(), 2u);
  EXPECT_EQ(Sent("api/ARUser/update")[1].body,
            R"({"phone":"13900000009","Pwd":")" + Md5("changed123") + R"("})");
  EXPECT_EQ(LoginStatusManager::Shared().AccountInfo().Password(), "changed123");
  f.Advance(0ms);
  // The password is kept in the credential store and the account name in the ordinary preferences.
  EXPECT_EQ(fake.credentials.Entries().at("LoginCodeKey"), "changed123");
  EXPECT_EQ(fake.preferences.GetString("AccountKey", ""), kPhone);
  f.Frames(30);
  EXPECT_EQ(TopKey(), "RootStub");
}

TEST_F(AccountFlowsTest, TheProfileStepSavesOrSkipsToTheRootPage) {
  SignedIn("13812345678");
  LoginStatusManager& session = LoginStatusManager::Shared();
  auto* page = Push<UserInfo>("UserInfo", QVariantMap{{"isSetUserInfo", true}});
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->IsFirst());
  // The first three and last four digits stay and the four between become asterisks: 138, ****,
  // 5678.
  EXPECT_EQ(TextOf(page->PhoheText), "138****5678");
  EXPECT_FALSE(page->PasswordItem->isVisible());
  // Passes when the item is absent as well as when it is hidden; either way there is no back
  // button.
  EXPECT_FALSE(page->NavigationBar()->LeftNavigationItem() &&
               page->NavigationBar()->LeftNavigationItem()->isVisible());
  ASSERT_NE(page->SkipItem(), nullptr);
  EXPECT_EQ(page->NavigationBar()->RightAreaWidth(), 100);
  EXPECT_EQ(TextOf(page->NameField), "");  // nothing filled in this mode
  EXPECT_FALSE(page->SaveEnabled());
  // One character in any one field is enough here, and clearing it turns saving off again.
  page->AddressField->setProperty("text", "x");
  EXPECT_TRUE(page->SaveEnabled());
  page->AddressField->setProperty("text", "");
  EXPECT_FALSE(page->SaveEnabled());
  // No way back: neither the back key nor the edge swipe.
  EXPECT_FALSE(page->EdgeGesture());
  page->OnBackKey();
  f.Frames(30);
  EXPECT_EQ(TopKey(), "UserInfo");

  // Skipping brings up the root page and sends nothing.
  Click(page->SkipItem());
  // Only the session status changes on the skip; the test does not wait for frames or for a reply.
  EXPECT_EQ(session.Status().Value(), LoginStatus::Login);
  EXPECT_TRUE(fake.http.Requests().empty());
}

TEST_F(AccountFlowsTest, EditingTheProfileFromTheUsersPage) {
  SignedIn();
  auto* page = Push<UserInfo>("UserInfo", QVariantMap{{"isSetUserInfo", false}});
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->IsFirst());
  EXPECT_EQ(TextOf(page->PasswordShowText), "**********");
  EXPECT_EQ(TextOf(page->NameField), "王医生");
  EXPECT_EQ(TextOf(page->EMailField), "w@h.cn");
  EXPECT_EQ(TextOf(page->OrganizationField), "市一院");
  EXPECT_EQ(TextOf(page->AddressField), "中山路1号");
  EXPECT_TRUE(page->SaveEnabled());
  // This heart is a single UTF-16 unit, so the filter must catch more than surrogate pairs.
  page->NameField->setProperty("text", QString::fromUtf8("李\u2764医生"));
  EXPECT_EQ(TextOf(page->NameField), "李医生");

  // Collects the value handed to the root page when the profile page closes, which tells it why it
  // was resumed.
  QString resumed;
  auto* root = dynamic_cast<BasePanel*>(nav->RootPanel());
  QObject::connect(root, &BasePanel::resumed, [&](const QString& v, bool) { resumed = v; });
  Reply("api/ARUser/update", Envelope(200, "操作成功"));
  // Two quick taps: one request.
  Click(page->SaveBtn);
  Click(page->SaveBtn);
  f.Advance(0ms);
  const auto posts = Sent("api/ARUser/update");
  // Both taps come before any time passes, so the second must be dropped without help from the
  // clock.
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].body, R"({"phone":"13900000009","name":"李医生","Email":"w@h.cn",)"
                           R"("CompanyName":"市一院","CompanyAddress":"中山路1号"})");
  EXPECT_EQ(resumed, "setUserInfo");
  // The session's copy is updated too, so pages opened later show the new name without fetching
  // it.
  EXPECT_EQ(LoginStatusManager::Shared().CurrentLoginInfo().name, "李医生");

  // The password row leads to the change of password.
  page = Push<UserInfo>("UserInfo", QVariantMap{{"isSetUserInfo", false}});
  Click(page->PasswordItemBtn);
  f.Frames(30);
  EXPECT_EQ(TopKey(), "ModifyPwd");
}

TEST_F(AccountFlowsTest, FeedbackIsCutToWhatTheServiceTakesAndSentOnce) {
  SignedIn();
  auto* page = Push<FeedBack>("FeedBack");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(TextOf(page->NavigationBar()->MiddleNavigationItem()), "建议与反馈");
  Click(page->SubmitBtn);  // empty: nothing
  f.Advance(0ms);
  EXPECT_TRUE(fake.http.Requests().empty());

  // 1334 three-byte characters are 4002 bytes: the last one goes whole.
  page->FeedBackTextField->setProperty("text", QString(1334, QChar(0x4E2D)));
  EXPECT_EQ(TextOf(page->FeedBackTextField).size(), 1333);
  // 1333 × 3 = 3999: a further character would need 4002 bytes, so one byte of the limit stays
  // unused.
  EXPECT_EQ(page->TextBytes(), 3999);
  page->FeedBackTextField->setProperty("text", QString(4000, 'a'));
  EXPECT_EQ(page->TextBytes(), 4000);
  // One byte over with single-byte characters, so exactly one is cut and the limit is reached in
  // full.
  page->FeedBackTextField->setProperty("text", QString(4001, 'a'));
  EXPECT_EQ(TextOf(page->FeedBackTextField).size(), 4000);
  // The second character takes two bytes. A limit of 2 would split it, so it is dropped whole and
  // one byte remains.
  EXPECT_EQ(CutUtf8("a\xC3\xA9", 2), "a");

  page->FeedBackTextField->setProperty("text", "很好用");
  Click(page->SubmitBtn);
  EXPECT_FALSE(Enabled(page->SubmitBtn));
  // No reply is scripted yet, so the request stays open and the disabled button can be observed
  // before the test answers by hand.
  ASSERT_EQ(fake.http.PendingRequests().size(), 1u);
  EXPECT_EQ(fake.http.PendingRequests()[0].body, R"({"userId":"u9","Reason":"很好用"})");
  fake.http.CompletePending(0, FakeHttpClient::Response(200, Envelope(400, "请求参数错误")));
  EXPECT_EQ(Toasts(), QStringList{"请求参数错误"});
  // A refusal gives the button back so the text can be sent again, while success closes the page.
  EXPECT_TRUE(Enabled(page->SubmitBtn));

  QString resumed;
  auto* root = dynamic_cast<BasePanel*>(nav->RootPanel());
  QObject::connect(root, &BasePanel::resumed, [&](const QString& v, bool) { resumed = v; });
  Reply("api/ARUserSuggest", Envelope(200, "操作成功"));
  Click(page->SubmitBtn);
  f.Advance(0ms);
  EXPECT_EQ(resumed, "feedBack");
}

TEST_F(AccountFlowsTest, AboutOpensThePolicyAndTheManualFixesItsFirstZoom) {
  // Stores a policy address beforehand, so the click can open it without a request.
  fake.preferences.SetString("policyUrl", "https://svc.test/privacy.html");
  auto* about = Push<About>("About");
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(TextOf(about->NavigationBar()->MiddleNavigationItem()), "关于");
  UI::Testing::LogCapture log;
  Click(about->ServerProtocolBtn);
  // This button only writes a debug line; the browser's list further down holds nothing but the
  // privacy address.
  EXPECT_EQ(log.debug, std::vector<std::string>{"软件许可及服务协议"});
  f.Advance(250ms);
  Click(about->PrivacyProtocolBtn);
  EXPECT_EQ(fake.browser.Opened(), std::vector<std::string>{"https://svc.test/privacy.html"});
  about->POPBack();
  f.Frames(30);

  auto* manual = Push<Manual>("Manual");
  TakePdfWarning();
  ASSERT_NE(manual, nullptr);
  EXPECT_EQ(TextOf(manual->NavigationBar()->MiddleNavigationItem()), "用户手册");
  QQuickItem* viewer = manual->PDFView;
  ASSERT_NE(viewer, nullptr);
  // The manual's PDF is in the resources and loads.
  QObject* document = viewer->property("document").value<QObject*>();
  ASSERT_NE(document, nullptr);
  EXPECT_GT(document->property("pageCount").toInt(), 1);
  const double target = viewer->property("zoomTarget").toDouble();
  // Were the target 1.0, the equalities below could hold without the zoom ever having been set.
  EXPECT_NE(target, 1.0);
  // Minimum and maximum are both set to the target, which leaves no range for zooming.
  EXPECT_DOUBLE_EQ(viewer->property("minimumZoom").toDouble(), target);
  EXPECT_DOUBLE_EQ(viewer->property("maximumZoom").toDouble(), target);
  EXPECT_DOUBLE_EQ(viewer->property("renderScale").toDouble(), target);
  // A zoom by the user is taken back; a later target changes nothing.
  viewer->setProperty("renderScale", target * 2);
  EXPECT_DOUBLE_EQ(viewer->property("renderScale").toDouble(), target);
  // A new target after the first must not move the limits, so the test gives it two frames to take
  // effect before looking.
  viewer->setProperty("zoomTarget", 2.5);
  f.Frames(2);
  EXPECT_DOUBLE_EQ(viewer->property("minimumZoom").toDouble(), target);
}

}  // namespace
}  // namespace Orvanta::Panel
