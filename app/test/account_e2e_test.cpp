// The account pages end to end: the real app window under X, driven by synthesized
// mouse and key input, against the real service on loopback HTTPS, with the real
// credential store. Codes are read from the service's text-message outbox. Screenshots
// of every page go to ORVANTA_E2E_SHOTS.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>
#include <mutex>

#include "account/login_status_manager.h"
#include "account/page/feed_back.h"
#include "account/page/forget_pwd.h"
#include "account/page/login.h"
#include "account/page/login_root.h"
#include "account/page/manual.h"
#include "account/page/modify_pwd.h"
#include "account/page/password_setting.h"
#include "account/page/register.h"
#include "account/page/user_info.h"
#include "account/page/verification_code.h"
#include "account/string_extension.h"
#include "app/application.h"
#include "app/test/e2e_fixture.h"
#include "app/test/secret_scan.h"
#include "ui/alerts/alert_content.h"
#include "ui/alerts/toast_content.h"
#include "ui/bars/bottom_tab_bar_item.h"
#include "ui/nav/navigator.h"
#include "ui/nav/view_query.h"
#include "ui/text/interactable_text.h"

// gtest finds this overload through the namespace of QString, hence the Qt namespace macros around
// it. It makes a failed comparison print the text itself in quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace Orvanta::App {
namespace {

// Not a demo account: the first test registers this number itself, so it must be unknown to the
// service when that test starts.
constexpr const char* kPhone = "13900000077";
constexpr const char* kDemoPhone = "13800000001";  // a demo account that signed in before
// Passwords no file of the app may ever hold in clear: at registration, after the change,
// the demo account's, and after its recovery.
constexpr const char* kFirst = "Reg4Pass88x";
constexpr const char* kChanged = "Chg7Word22y";
constexpr const char* kDemoPassword = "Demo5Pass1x";
constexpr const char* kRecovered = "Rcv9Mode55z";

// Qt may call the message handler from whichever thread logs, so access to gLog goes through this
// mutex.
std::mutex gLogMutex;
// Not cleared between tests: when both run in one process, the second scan also covers the lines
// of the first.
QStringList gLog;
// An installed handler replaces Qt's own output, so each message is echoed to stderr as well as
// kept. It must not log through Qt itself, since the mutex is not recursive.
void CaptureLog(QtMsgType, const QMessageLogContext&, const QString& message) {
  std::lock_guard lock(gLogMutex);
  gLog << message;
  fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// Uses the app's own digest function, so the scan looks for the same text form the app would
// produce.
QByteArray Md5(const char* text) {
  return QByteArray::fromStdString(*Utilities::StringExtension::MD5(std::string(text)));
}

class AccountE2E : public Testing::AppE2EFixture {
 protected:
  void SetUp() override {
    Testing::EnsureGuiApp("orvanta_account_e2e");
    // Installed before the service and the app start, so messages from their start-up are part of
    // the later log scan.
    qInstallMessageHandler(CaptureLog);
    // A failure here makes gtest skip the test body, but TearDown still runs.
    ASSERT_TRUE(service.Start(ORVANTA_SERVER_BIN, kDemoPassword)) << "the service did not start";
    shots = QStringLiteral(ORVANTA_E2E_SHOTS) + "/" +
            QString::fromStdString(::testing::UnitTest::GetInstance()->current_test_info()->name());
    QDir(shots).removeRecursively();
    QDir().mkpath(shots);
  }
  void TearDown() override {
    // The app ends while the service is still up and the handler still installed, so its closing
    // messages are captured too.
    app.reset();
    service.Stop();
    qInstallMessageHandler(nullptr);
  }

  void Start() { StartApp(service.url, service.ca); }

  // Gives an empty string when no toast is visible, so callers can poll it and compare with the
  // exact text they expect.
  QString ToastText() const {
    auto* toast = Visible<UI::ToastContent>();
    return toast ? toast->ToastTitle()->property("text").toString() : QString();
  }

  // The first link of a text with links.
  void TapLink(QQuickItem* label) {
    auto* text = qobject_cast<Utilities::InteractableText*>(label);
    ASSERT_NE(text, nullptr);
    ASSERT_FALSE(text->HrefInfos().empty());
    ASSERT_FALSE(text->HrefInfos()[0].clickAreas.empty());
    const auto& area = text->HrefInfos()[0].clickAreas[0];
    // The click area is in the label's own coordinates, while the mouse event needs window ones.
    // An area from x 10 to 50 and y 0 to 20 is clicked at its middle (30, 10), mapped to the
    // scene.
    const QPointF c =
        text->mapToScene(QPointF((area.xMin + area.xMax) / 2, (area.yMin + area.yMax) / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, c.toPoint());
    QTest::qWait(60);
  }
  void Back() {
    auto* page = dynamic_cast<BasePanel*>(Nav().TopPanel());
    ASSERT_NE(page, nullptr);
    // A fatal assertion in a helper only returns from that helper. The wrapper makes the caller
    // stop too, which is why the helpers are called this way throughout.
    ASSERT_NO_FATAL_FAILURE(Tap(page->NavigationBar()->LeftNavigationItem()));
  }
  // The codes the outbox holds for the phone, oldest first.
  QStringList Codes(const char* phone) const {
    // The file is read afresh on each call, and one that cannot be opened counts as no codes yet,
    // so the function can be polled before the first message is sent.
    QFile outbox(service.data.path() + "/sms-outbox.log");
    if (!outbox.open(QIODevice::ReadOnly)) return {};
    QStringList codes;
    const QRegularExpression line(
        QStringLiteral("SMS to %1: verification code (\\d{6})").arg(phone));
    auto it = line.globalMatch(QString::fromUtf8(outbox.readAll()));
    while (it.hasNext()) codes << it.next().captured(1);
    return codes;
  }
  // The count starts at 1: asking for 1 returns codes[0], the oldest. On a timeout the result is
  // an empty string, which the callers' check for six digits turns into a fatal failure; ASSERT
  // cannot be used here because the function returns a value.
  QString WaitForCode(const char* phone, int count) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return Codes(phone).size() >= count; }, 10000));
    const QStringList codes = Codes(phone);
    return codes.size() >= count ? codes[count - 1] : QString();
  }

  // Needs LoginRoot on top and leaves the Login page there. The second tab holds the sign-out
  // button, and the alert must be confirmed before the session ends.
  void SignOut() {
    auto* root = Top<Panel::LoginRoot>();
    ASSERT_NE(root, nullptr);
    ASSERT_NO_FATAL_FAILURE(Tap(root->TabBar()->BottomItems()[1]->ItemButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Named("LogoutBtn") != nullptr; }, 2000));
    ASSERT_NO_FATAL_FAILURE(Tap(Named("LogoutBtn")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Visible<UI::AlertContent>() != nullptr; }, 2000));
    ASSERT_NO_FATAL_FAILURE(Tap(Visible<UI::AlertContent>()->ComfirmBtn()));
    ASSERT_TRUE(WaitForPage("Login"));
  }
  // Every file of the home and every log line, after the app ended.
  void ExpectNoSecretLeft(const QList<QByteArray>& secrets) {
    // Ending the app first brings whatever it writes on closing into the scan. Objects released
    // with deleteLater are then deleted by hand, as no event loop is running to do it. The app is
    // gone afterwards, so this has to be the last step of a test.
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The lower bound keeps a scan that found no files from passing; the check for a non-empty log
    // does the same for the messages.
    EXPECT_GE(Testing::ExpectNoSecretInFiles(QDir::homePath(), secrets), 2);  // prefs, keyring
    std::lock_guard lock(gLogMutex);
    EXPECT_FALSE(gLog.isEmpty());
    Testing::ExpectNoSecretInLog(gLog, secrets);
  }
  void AgreeToPolicy() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return Named("agree") != nullptr; }, 10000));
    QTest::qWait(100);
    Tap(Named("agree"));
    // The dialog must be gone before the test goes on, or it could take the taps meant for the
    // login page. This wait also catches a tap that missed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Named("agree") == nullptr; }, 2000));
  }
  // One key serves twice: "About" taps the item named "AboutBtn" and then waits for the page with
  // key "About". It works only from LoginRoot and for pages whose button follows that naming.
  void OpenFromMine(const char* key) {
    auto* root = Top<Panel::LoginRoot>();
    ASSERT_NE(root, nullptr);
    ASSERT_NO_FATAL_FAILURE(Tap(root->TabBar()->BottomItems()[1]->ItemButton()));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Named(QString::fromLatin1(key) + QStringLiteral("Btn")); }, 2000));
    ASSERT_NO_FATAL_FAILURE(Tap(Named(QString::fromLatin1(key) + QStringLiteral("Btn"))));
    ASSERT_TRUE(WaitForPage(QString::fromLatin1(key)));
  }

  Testing::DemoServiceProcess service;
};

TEST_F(AccountE2E, RegisterProfileChangePasswordSignOutSignInAndNoSecretLeft) {
  Start();
  // The launch page moves on by itself after about 5 s; the longer limit leaves room for a slow
  // machine.
  ASSERT_TRUE(WaitForPage("Login", 15000));  // after the launch page of the first start
  ASSERT_NO_FATAL_FAILURE(AgreeToPolicy());
  Shot("01-login");

  // ---- Registration with the code from the outbox.
  ASSERT_NO_FATAL_FAILURE(TapLink(Top<Panel::Login>()->registerInteractableText));
  ASSERT_TRUE(WaitForPage("Register"));
  // This pointer is used again after UnableReceiveSMS has been opened and closed, which relies on
  // the covered page staying alive on the stack.
  auto* reg = Top<Panel::Register>();
  ASSERT_NO_FATAL_FAILURE(TypeInto(reg->phoneIF, kPhone));
  ASSERT_NO_FATAL_FAILURE(Tap(reg->sendSMSBtn));
  const QString code = WaitForCode(kPhone, 1);
  ASSERT_EQ(code.size(), 6);
  ASSERT_TRUE(QTest::qWaitFor([&] { return reg->CountdownRunning(); }, 3000));
  QTest::qWait(1200);
  // Accepts 50 to 59 seconds, so the exact tick does not matter: 58 and 59 both pass. A label that
  // has not left 60, or has dropped below 50, fails.
  EXPECT_TRUE(QRegularExpression("^5\\d{1}s后重新发送$")
                  .match(reg->sendSMSText->property("text").toString())
                  .hasMatch())
      << reg->sendSMSText->property("text").toString().toStdString();
  EXPECT_FALSE(reg->phoneIF->isEnabled());
  ASSERT_NO_FATAL_FAILURE(TypeInto(reg->smsIF, code));
  ASSERT_NO_FATAL_FAILURE(Tap(reg->agreementToggle));
  ASSERT_TRUE(reg->agreementToggle->property("checked").toBool());
  Shot("02-register");
  // The detour happens with the form filled in. Next step is tapped afterwards without retyping,
  // so it also checks that the page keeps its input.
  ASSERT_NO_FATAL_FAILURE(Tap(reg->noVerficationBtn));
  ASSERT_TRUE(WaitForPage("UnableReceiveSMS"));
  Shot("03-unable-receive-sms");
  ASSERT_NO_FATAL_FAILURE(Back());
  ASSERT_TRUE(WaitForPage("Register"));
  ASSERT_NO_FATAL_FAILURE(Tap(reg->nextStepBtn));
  ASSERT_TRUE(WaitForPage("PasswordSetting"));
  auto* setting = Top<Panel::PasswordSetting>();
  EXPECT_EQ(setting->titleText->property("text").toString(), "设置账号密码");
  ASSERT_NO_FATAL_FAILURE(TypeInto(setting->passwordIF, kFirst));
  ASSERT_NO_FATAL_FAILURE(TypeInto(setting->pwdEnsureIF, kFirst));
  // Checked before tapping, because a tap on a disabled button would only show up later as a page
  // that never came.
  ASSERT_TRUE(setting->SubmitEnabled());
  Shot("04-password-setting");
  ASSERT_NO_FATAL_FAILURE(Tap(setting->submitBtn));

  // ---- The first-login profile step, over the password page.
  ASSERT_TRUE(WaitForPage("UserInfo"));
  EXPECT_EQ(LoginStatusManager::Shared().Status().Value(), LoginStatus::SetUserInfo);
  auto* first = Top<Panel::UserInfo>();
  EXPECT_TRUE(first->IsFirst());
  // The first three and last four digits stay visible: 13900000077 becomes 139****0077.
  EXPECT_EQ(first->PhoheText->property("text").toString(), "139****0077");
  EXPECT_FALSE(first->SaveEnabled());
  ASSERT_NO_FATAL_FAILURE(TypeInto(first->NameField, "Dr Zhao"));
  ASSERT_NO_FATAL_FAILURE(TypeInto(first->OrganizationField, "City Hospital"));
  EXPECT_TRUE(first->SaveEnabled());
  Shot("05-user-info-first");
  ASSERT_NO_FATAL_FAILURE(Tap(first->SaveBtn));
  ASSERT_TRUE(WaitForPage("LoginRoot"));
  // Only the root is left, so the login, password and profile pages cannot be reached by going
  // back.
  EXPECT_EQ(Nav().Stack().size(), 1u);
  Shot("06-root");

  // ---- The user's tab, the profile from there, the change of password.
  ASSERT_NO_FATAL_FAILURE(OpenFromMine("UserInfo"));
  auto* info = Top<Panel::UserInfo>();
  EXPECT_FALSE(info->IsFirst());
  EXPECT_EQ(info->NameField->property("text").toString(), "Dr Zhao");
  EXPECT_EQ(info->OrganizationField->property("text").toString(), "City Hospital");
  // One asterisk for each character of the password: 11 for kFirst.
  EXPECT_EQ(info->PasswordShowText->property("text").toString(), QString(int(strlen(kFirst)), '*'));
  Shot("08-user-info");
  ASSERT_NO_FATAL_FAILURE(Tap(info->PasswordItemBtn));
  ASSERT_TRUE(WaitForPage("ModifyPwd"));
  auto* modify = Top<Panel::ModifyPwd>();
  ASSERT_NO_FATAL_FAILURE(TypeInto(modify->PasswordIF, kChanged));
  ASSERT_NO_FATAL_FAILURE(TypeInto(modify->RetryPasswordIF, kChanged));
  ASSERT_TRUE(modify->ButtonEnabled());
  Shot("09-modify-pwd");
  ASSERT_NO_FATAL_FAILURE(Tap(modify->ModifyPwdBtn));
  ASSERT_TRUE(WaitForPage("UserInfo"));
  // The account in memory has to hold the new password, while the scan at the end checks that it
  // was not left in a file or the log.
  EXPECT_EQ(LoginStatusManager::Shared().AccountInfo().Password(), kChanged);
  ASSERT_NO_FATAL_FAILURE(Back());
  ASSERT_TRUE(WaitForPage("LoginRoot"));
  Shot("07-mine");

  // ---- Feedback, about, manual.
  ASSERT_NO_FATAL_FAILURE(OpenFromMine("FeedBack"));
  auto* feedback = Top<Panel::FeedBack>();
  ASSERT_NO_FATAL_FAILURE(TypeInto(feedback->FeedBackTextField, "Clip box works well"));
  Shot("10-feedback");
  ASSERT_NO_FATAL_FAILURE(Tap(feedback->SubmitBtn));
  ASSERT_TRUE(WaitForPage("LoginRoot"));
  ASSERT_NO_FATAL_FAILURE(OpenFromMine("About"));
  Shot("11-about");
  ASSERT_NO_FATAL_FAILURE(Back());
  ASSERT_TRUE(WaitForPage("LoginRoot"));
  ASSERT_NO_FATAL_FAILURE(OpenFromMine("Manual"));
  auto* manual = Top<Panel::Manual>();
  // A minimum zoom other than 1.0 is taken as the sign that the view has set its own zoom. Equal
  // limits then mean the zoom is fixed at that value.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return manual->PDFView->property("minimumZoom").toDouble() != 1.0; }, 5000));
  EXPECT_EQ(manual->PDFView->property("minimumZoom"), manual->PDFView->property("maximumZoom"));
  QTest::qWait(800);  // the pages render
  Shot("12-manual");
  ASSERT_NO_FATAL_FAILURE(Back());
  ASSERT_TRUE(WaitForPage("LoginRoot"));

  // ---- Sign out, sign in with the changed password.
  ASSERT_NO_FATAL_FAILURE(SignOut());
  // Signing in afresh shows that the service took the change, not just the account object in
  // memory.
  ASSERT_NO_FATAL_FAILURE(SubmitLogin(kPhone, kChanged));
  ASSERT_TRUE(WaitForPage("LoginRoot"));

  // ---- Passwords, their digests, the code and its digest: nowhere.
  QList<QByteArray> secrets;
  // Each password is searched for in clear and as its digest. With the code and its digest that
  // makes six entries.
  for (const char* password : {kFirst, kChanged}) secrets << password << Md5(password);
  secrets << code.toLatin1() << Md5(code.toLatin1().constData());
  ExpectNoSecretLeft(secrets);
}

TEST_F(AccountE2E, ForgottenPasswordWithANewCodeRetiresTheOldOne) {
  Start();
  ASSERT_TRUE(WaitForPage("Login", 15000));
  ASSERT_NO_FATAL_FAILURE(AgreeToPolicy());
  ASSERT_NO_FATAL_FAILURE(Tap(Top<Panel::Login>()->forgetPwdBtn));
  ASSERT_TRUE(WaitForPage("ForgetPwd"));
  auto* forget = Top<Panel::ForgetPwd>();
  // The field receives three numbers in turn, so the steps count on TypeInto replacing the earlier
  // text instead of adding to it.
  ASSERT_NO_FATAL_FAILURE(TypeInto(forget->phoneIF, kDemoPhone));
  Shot("13-forget-pwd");
  // A phone nobody registered is refused.
  ASSERT_NO_FATAL_FAILURE(TypeInto(forget->phoneIF, "13700000000"));
  ASSERT_NO_FATAL_FAILURE(Tap(forget->nextStepBtn));
  ASSERT_TRUE(QTest::qWaitFor([&] { return ToastText() == "该手机号未注册"; }, 10000));
  // The refusal must leave the user on the same page, where the number can be corrected.
  EXPECT_EQ(TopKey(), "ForgetPwd");
  ASSERT_NO_FATAL_FAILURE(TypeInto(forget->phoneIF, kDemoPhone));
  QTest::qWait(300);
  ASSERT_NO_FATAL_FAILURE(Tap(forget->nextStepBtn));
  ASSERT_TRUE(WaitForPage("VerificationCode"));
  const QString code = WaitForCode(kDemoPhone, 1);  // sent as the page starts
  ASSERT_EQ(code.size(), 6);
  auto* verify = Top<Panel::VerificationCode>();
  // Here the number is shown in full, unlike the masked one on the profile page.
  EXPECT_EQ(verify->phoneText->property("text").toString(),
            QStringLiteral("已向你的手机+86 %1 发送了验证码").arg(kDemoPhone));
  EXPECT_TRUE(verify->CountdownRunning());
  ASSERT_NO_FATAL_FAILURE(TypeInto(verify->verificationIF, code));
  Shot("14-verification-code");
  ASSERT_NO_FATAL_FAILURE(Tap(verify->nextStepBtn));
  ASSERT_TRUE(WaitForPage("PasswordSetting"));
  auto* recover = Top<Panel::PasswordSetting>();
  // The same page class serves registration and recovery; the title tells which of the two it was
  // opened for.
  EXPECT_EQ(recover->titleText->property("text").toString(), "输入新密码");
  ASSERT_NO_FATAL_FAILURE(TypeInto(recover->passwordIF, kRecovered));
  ASSERT_NO_FATAL_FAILURE(TypeInto(recover->pwdEnsureIF, kRecovered));
  Shot("15-password-recovery");
  ASSERT_NO_FATAL_FAILURE(Tap(recover->submitBtn));
  // Recovery signs the user in directly. This account has signed in before, so no profile step
  // comes in between as it does after registration.
  ASSERT_TRUE(WaitForPage("LoginRoot"));
  ASSERT_NO_FATAL_FAILURE(SignOut());

  // ---- The old password no longer works; the recovered one does.
  ASSERT_NO_FATAL_FAILURE(SubmitLogin(kDemoPhone, kDemoPassword));
  // Waits for the refusal itself, since the Login page being on top would prove nothing while the
  // request is still running.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ToastText() == "账号或密码错误"; }, 10000));
  Shot("16-old-password-refused");
  EXPECT_EQ(TopKey(), "Login");
  QTest::qWait(2200);
  ASSERT_NO_FATAL_FAILURE(SubmitLogin(kDemoPhone, kRecovered));
  ASSERT_TRUE(WaitForPage("LoginRoot"));
  // Both the replaced and the new password are searched for, because the old one was typed into
  // the app as well.
  ExpectNoSecretLeft({kDemoPassword, Md5(kDemoPassword), kRecovered, Md5(kRecovered),
                      code.toLatin1(), Md5(code.toLatin1().constData())});
}

}  // namespace
}  // namespace Orvanta::App
